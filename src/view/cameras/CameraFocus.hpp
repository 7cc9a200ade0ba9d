#pragma once
// The process-wide focus point: the ground point under the centre of the view, written by the
// RTS camera every frame, and the node (a terrain) that focus and placement rays are cast against.
// The target is kept alive by the holder: it keeps pointing at the last terrain that registered,
// also after that terrain left its scene.
#include "engine/render/scene/Node.hpp"

#include <glm/vec3.hpp>

#include <memory>

namespace game {

class CameraFocus {
public:
    CameraFocus() = delete;
    static glm::dvec3 position() { return position_; }
    static void setPosition(glm::dvec3 p) { position_ = p; }
    static const std::shared_ptr<render::Node>& target() { return target_; }
    static void setTarget(std::shared_ptr<render::Node> node) { target_ = std::move(node); }

private:
    static inline glm::dvec3 position_{0.0};
    static inline std::shared_ptr<render::Node> target_;
};

// The close-up camera's zoom as last published by the close-up controls, and their bounds.
class CameraZoom {
public:
    CameraZoom() = delete;
    static double zoom() { return zoom_; }
    static void setZoom(double z) { zoom_ = z; }
    static double minZoom() { return minZoom_; }
    static void setMinZoom(double z) { minZoom_ = z; }
    static double maxZoom() { return maxZoom_; }
    static void setMaxZoom(double z) { maxZoom_ = z; }

private:
    static inline double zoom_ = 80;
    static inline double minZoom_ = 25;
    static inline double maxZoom_ = 160;
};

} // namespace game
