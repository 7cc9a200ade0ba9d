#pragma once
// Many copies of one geometry and material drawn in one call: each copy has its own transform
// (relative to this node) and colour (multiplying the material's). Fill the copies for a frame
// with clear() and add(), or resize the arrays directly and call markChanged(); the renderer
// uploads the arrays once when their version changes and draws only the first count() copies.
#include "engine/render/scene/Mesh.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace render {

class InstancedMesh : public Mesh {
public:
    using Mesh::Mesh;

    void clear() {
        matrices_.clear();
        colors_.clear();
        ++version_;
    }
    void add(const glm::mat4& matrix, glm::vec3 color = glm::vec3(1.0f)) {
        matrices_.push_back(matrix);
        colors_.push_back(color);
        ++version_;
    }
    void reserve(std::size_t n) {
        matrices_.reserve(n);
        colors_.reserve(n);
    }
    std::size_t count() const { return matrices_.size(); }
    const std::vector<glm::mat4>& matrices() const { return matrices_; }
    const std::vector<glm::vec3>& colors() const { return colors_; }
    std::uint64_t version() const { return version_; }

    const InstancedMesh* instanced() const override { return this; }
    // The geometry's bounds around every copy, in this node's frame.
    Box3 localBox() const override;
    Sphere localSphere() const override;

private:
    void refreshBounds() const;

    std::vector<glm::mat4> matrices_;
    std::vector<glm::vec3> colors_;
    std::uint64_t version_ = 1;
    mutable std::uint64_t boundsVersion_ = 0;
    mutable std::uint64_t geometryVersion_ = 0;
    mutable Box3 box_;
    mutable Sphere sphere_;
};

} // namespace render
