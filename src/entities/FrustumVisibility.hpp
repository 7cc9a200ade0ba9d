#pragma once
// The per-frame visibility of an entity's node: its origin tested against the camera's view,
// widened by drawing the projection's x and y scale down to 0.64 (so an entity stays drawn while
// its origin lies up to 0.28125 of the view beyond an edge). Only the origin counts, never the
// entity's extent. The flag starts false: every entity node is hidden on its first frame.
#include "engine/render/scene/Camera.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace game {

class FrustumVisibility {
public:
    static constexpr float kScale = 0.64f;

    // The camera's widened view-projection matrix (computed once per frame and camera).
    static glm::mat4 widenedViewProjection(const render::Camera& camera);
    // Whether `position` lies in the widened view, boundaries included.
    static bool inView(const glm::mat4& widened, glm::vec3 position);

    // Tests `position`; true when the flag changed.
    bool update(const glm::mat4& widened, glm::vec3 position) {
        const bool v = inView(widened, position);
        if (v == visible_) return false;
        visible_ = v;
        return true;
    }
    bool visible() const { return visible_; }

private:
    bool visible_ = false;
};

} // namespace game
