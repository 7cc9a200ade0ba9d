/*
 * Patches a standard material once with shader snippets that mix close-up grass into its colour
 * and normal, then steers the mix through one number, the zoom input. The per-frame update()
 * writes that number into state_, and the material's bind hook reads it back as the blendZoom
 * uniform. The static functions compute the same weights on the CPU, so they and the shader text
 * must change together.
 */
#include "src/terrains/TerrainBlendMaterial.hpp"

#include "src/terrains/HexTiling.hpp"
#include "src/view/cameras/CameraFocus.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

TerrainBlendMaterial::TerrainBlendMaterial(SceneView* view, const TerrainBlendMaterialParams& params) {
    // Both fields take the same raw zoom, so update() returns early and the raw value stays in use
    // until the zoom moves.
    state_->zoomInput = CameraZoom::zoom();
    state_->lastZoom = CameraZoom::zoom();
    auto sampling = [](const std::shared_ptr<render::Texture>& t, auto change) {
        if (t) change(t->edit());
    };
    sampling(params.closeMap, [](render::TextureDesc& d) {
        d.srgb = true;
        d.wrapS = d.wrapT = render::Wrap::Repeat;
    });
    sampling(params.closeNormalMap, [](render::TextureDesc& d) { d.wrapS = d.wrapT = render::Wrap::Repeat; });
    sampling(params.farMap, [](render::TextureDesc& d) {
        d.srgb = true;
        d.flipY = false;
        d.magFilter = render::Filter::Linear;
        d.minFilter = render::Filter::LinearMipmapLinear;
    });
    sampling(params.farNormalMap, [](render::TextureDesc& d) { d.flipY = false; });

    if (auto& m = params.material) {
        m->hooks.key = "terrainBlend";
        m->hooks.declarations = std::string(hexTilingGlsl()) + R"(
uniform sampler2D blendCloseMap;
uniform sampler2D blendCloseNormalMap;
uniform float blendTerrainSize;
uniform float blendZoom;
)";
        m->hooks.diffuseColor = R"(
    vec2 blendSt = vUv * blendTerrainSize;
    float blendF = smoothstep(-0.8, 1.0, blendZoom);
    diffuseColor = mix(diffuseColor, hexTileSample(blendCloseMap, blendSt, 1.0, 0.8), clamp(blendF, 0.64, 0.8));
)";
        // blendSt and blendF are declared by the diffuseColor snippet, so this one works only
        // after it in the same scope.
        m->hooks.normal = R"(
    normal = mix(normal, texture(blendCloseNormalMap, blendSt).xyz, clamp(blendF, 0.0, 1.0));
)";
        const float size = float(params.terrainSize);
        // Captures the shared state and not this, so the material can go on drawing after this
        // object is gone.
        m->hooks.bind = [state = state_, close = params.closeMap, closeNormal = params.closeNormalMap,
                         size](render::UniformSetter& u) {
            u.texture("blendCloseMap", close);
            u.texture("blendCloseNormalMap", closeNormal);
            u.set("blendTerrainSize", size);
            u.set("blendZoom", float(state->zoomInput));
        };
    }
    if (view) update_ = view->onUpdate([this](double) { update(); });
}

void TerrainBlendMaterial::update() {
    const double zoom = CameraZoom::zoom();
    if (zoom == state_->lastZoom) return;
    state_->zoomInput = normalisedZoom(zoom, CameraZoom::minZoom(), CameraZoom::maxZoom());
    state_->lastZoom = zoom;
}

double TerrainBlendMaterial::normalisedZoom(double zoom, double minZoom, double maxZoom) {
    // For a range of 20 to 100, zoom 60 gives 0.5; zoom 10, below the range, gives 0.125 because
    // of the absolute value.
    return std::min(std::abs((zoom - minZoom) / (maxZoom - minZoom)), 1.0);
}

double TerrainBlendMaterial::blendFactor(double zoomInput) {
    const double t = std::clamp((zoomInput + 0.8) / 1.8, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Input 0 gives a blend factor of about 0.42, raised to 0.64; input 0.4 gives about 0.74, kept;
// input 1 gives 1, cut to 0.8.
double TerrainBlendMaterial::colorWeight(double zoomInput) { return std::clamp(blendFactor(zoomInput), 0.64, 0.8); }

double TerrainBlendMaterial::normalWeight(double zoomInput) { return std::clamp(blendFactor(zoomInput), 0.0, 1.0); }

} // namespace game
