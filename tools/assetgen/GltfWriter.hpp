#pragma once
// Writes one mesh as a glTF 2.0 text file: a single node, no materials, the geometry compressed
// with KHR_draco_mesh_compression (required) and the buffer embedded as a base64 data address.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct MeshData {
    std::string nodeName;
    std::vector<float> positions;  // xyz per vertex
    std::vector<float> normals;    // empty, or xyz per vertex
    std::vector<float> texcoords;  // empty, or uv per vertex
    std::vector<std::uint32_t> indices;
    // Edgebreaker compresses connected grids far better; the sequential coder keeps triangle soups
    // exactly as they are (every corner its own vertex).
    bool edgebreaker = false;
    int positionBits = 16;
};

// Returns the glTF text.
std::string encodeGltf(const MeshData& mesh);

} // namespace assetgen
