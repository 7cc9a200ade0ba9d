#pragma once
// A decoded glTF model: its nodes (by name) and their meshes as flat vertex arrays.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <span>
#include <vector>

namespace assets {

struct Primitive {
    std::vector<float> positions;   // xyz per vertex
    std::vector<float> normals;     // xyz per vertex, or empty
    std::vector<float> texcoords;   // uv per vertex (first set), or empty
    std::vector<std::uint32_t> indices;  // three per triangle
    std::array<float, 3> min{}, max{};   // bounds of the positions
    std::size_t vertexCount() const { return positions.size() / 3; }
    std::size_t triangleCount() const { return indices.size() / 3; }
};

struct Mesh {
    std::string name;
    std::vector<Primitive> primitives;
};

struct Node {
    std::string name;
    int mesh = -1;  // index into Model::meshes, or -1
    std::vector<int> children;
    std::array<float, 3> translation{0, 0, 0};
    std::array<float, 4> rotation{0, 0, 0, 1};  // quaternion xyzw
    std::array<float, 3> scale{1, 1, 1};
};

struct Model {
    std::vector<Node> nodes;
    std::vector<Mesh> meshes;
    const Node* findNode(std::string_view name) const;
    // The mesh of the named node, or null when there is no such node or it has no mesh.
    const Mesh* meshOf(std::string_view nodeName) const;
};

struct ModelError {
    std::string message;
};

// glTF 2.0 text with embedded buffers; primitives may be Draco-compressed (KHR_draco_mesh_compression).
std::variant<Model, ModelError> decodeGltf(std::span<const std::uint8_t> bytes);

} // namespace assets
