/*
 * Keeps an instanced mesh's bounds cached: both getters go through refreshBounds(), which rebuilds
 * box and sphere only when the copies or the geometry report a new version.
 */
#include "engine/render/scene/InstancedMesh.hpp"

#include <glm/geometric.hpp>

#include <algorithm>

namespace render {

void InstancedMesh::refreshBounds() const {
    if (!geometry) {
        box_ = {};
        sphere_ = {};
        return;
    }
    // version_ starts at 1 and boundsVersion_ at 0, so the first call with a geometry computes.
    if (boundsVersion_ == version_ && geometryVersion_ == geometry->version()) return;
    boundsVersion_ = version_;
    geometryVersion_ = geometry->version();
    box_ = {};
    sphere_ = {};
    const Box3& g = geometry->boundingBox();
    if (g.empty) return;
    // The corners of each copy's box: exact for the box, and cheap next to drawing the copy.
    for (const glm::mat4& m : matrices_)
        for (int i = 0; i < 8; ++i)
            box_.expand(glm::vec3(m * glm::vec4((i & 1) ? g.max.x : g.min.x, (i & 2) ? g.max.y : g.min.y,
                                                (i & 4) ? g.max.z : g.min.z, 1.0f)));
    if (box_.empty) return;
    sphere_.center = box_.center();
    // Half the box's diagonal: a 2 x 2 x 1 box has diagonal 3, so the radius is 1.5.
    sphere_.radius = glm::length(box_.max - box_.min) * 0.5f;
}

Box3 InstancedMesh::localBox() const {
    refreshBounds();
    return box_;
}

Sphere InstancedMesh::localSphere() const {
    refreshBounds();
    return sphere_;
}

} // namespace render
