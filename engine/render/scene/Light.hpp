#pragma once
// Lights. Colours are linear; intensities follow the physically based convention (no pi factor).
#include "engine/render/scene/Camera.hpp"
#include "engine/render/scene/Node.hpp"

#include <memory>

namespace render {

class Light : public Node {
public:
    glm::vec3 color{1.0f};
    float intensity = 1;

protected:
    bool looksAlongNegativeZ() const override { return true; }
};

struct DirectionalShadow {
    OrthographicCamera camera{{-5, 5, 5, -5, 0.5f, 500, 1}};
    int mapWidth = 512, mapHeight = 512;
    float bias = 0;
    float normalBias = 0;
    // The map is redrawn every frame while true (otherwise only when needsUpdate is set).
    bool autoUpdate = true;
    bool needsUpdate = false;
};

// Shines from its world position toward its target's world position. The target defaults to the
// world origin; set `target` to follow a node instead.
class DirectionalLight : public Light {
public:
    DirectionalLight() { position = {0, 1, 0}; }
    NodeKind kind() const override { return NodeKind::DirectionalLight; }
    glm::vec3 targetPosition{0.0f};
    std::weak_ptr<Node> target;
    DirectionalShadow shadow;
    glm::vec3 targetWorldPosition() const;
    // Places the shadow camera at the light, looking at the target (call after world matrices are up to date).
    void updateShadowCamera();
};

// Sky colour from the direction of its world position (default straight up), ground colour opposite.
class HemisphereLight : public Light {
public:
    HemisphereLight() { position = {0, 1, 0}; }
    NodeKind kind() const override { return NodeKind::HemisphereLight; }
    glm::vec3 groundColor{1.0f};
};

// Falls off with the inverse square of the distance; `distance` > 0 adds a smooth cut-off.
class PointLight : public Light {
public:
    NodeKind kind() const override { return NodeKind::PointLight; }
    float distance = 0;
    float decay = 2;
};

} // namespace render
