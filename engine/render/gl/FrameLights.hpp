#pragma once
// The lights of the frame being drawn and their shadow maps, shared by the shadow pass, the
// material programs and the frame's draw.
#include "engine/render/gl/GlObjects.hpp"
#include "engine/render/gl/PendingUpload.hpp"
#include "engine/render/scene/Light.hpp"
#include "engine/render/scene/Material.hpp"

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace render::gl {

// Texel rectangle [x0, x1) x [y0, y1); empty when x0 >= x1.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    void unite(const TexelRect& o) {
        if (o.empty()) return;
        if (empty()) {
            *this = o;
            return;
        }
        x0 = std::min(x0, o.x0);
        y0 = std::min(y0, o.y0);
        x1 = std::max(x1, o.x1);
        y1 = std::max(y1, o.y1);
    }
};

// A light's depth map. Its storage (64 MB for 4096 x 4096) is made and cleared on the upload
// thread when there is one, else on the game thread; until `depth` is set the light draws no
// shadow, which is only allowed while nothing casts one.
struct ShadowMap {
    int width = 0, height = 0;
    TextureName depth;
    Framebuffer fbo;
    PendingUpload pending;  // the storage on its way from the upload thread
    // Where the previous frame drew casters: everything else still holds the cleared depth, so
    // only this and the new casters' area need clearing (a full 4096 x 4096 clear is costly).
    TexelRect dirty;
    std::uint64_t lastUsed = 0;  // frame number
};

struct FrameLights {
    struct Dir {
        DirectionalLight* light;
        ShadowMap* shadow;
        glm::mat4 shadowMatrix;
    };
    std::vector<Dir> directional;  // shadow casters first
    std::vector<PointLight*> point;
    std::vector<HemisphereLight*> hemisphere;
    int shadows = 0;
};

// Face culling for a material side; the shadow pass draws the faces turned away from the light.
inline void setCulling(Side side, bool shadowPass) {
    if (side == Side::Double) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    const bool cullBack = (side == Side::Front) != shadowPass;
    glCullFace(cullBack ? GL_BACK : GL_FRONT);
}

} // namespace render::gl
