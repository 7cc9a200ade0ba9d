#pragma once
// Drawable nodes: a geometry with a material.
#include "engine/render/scene/Geometry.hpp"
#include "engine/render/scene/Material.hpp"
#include "engine/render/scene/Node.hpp"

#include <memory>

namespace render {

class InstancedMesh;

class Mesh : public Node {
public:
    Mesh() = default;
    Mesh(std::shared_ptr<Geometry> g, std::shared_ptr<Material> m) : geometry(std::move(g)), material(std::move(m)) {}
    NodeKind kind() const override { return NodeKind::Mesh; }
    std::shared_ptr<Geometry> geometry;
    std::shared_ptr<Material> material;
    // Drawn after nodes with a lower order (within opaque and within transparent nodes).
    int renderOrder = 0;

    // Non-null for a mesh that draws many copies of its geometry.
    virtual const InstancedMesh* instanced() const { return nullptr; }
    // What the mesh covers in its own frame (the geometry's bounds, or all the copies').
    virtual Box3 localBox() const { return geometry ? geometry->boundingBox() : Box3{}; }
    virtual Sphere localSphere() const { return geometry ? geometry->boundingSphere() : Sphere{}; }
};

} // namespace render
