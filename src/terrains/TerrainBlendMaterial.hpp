#pragma once
// Blends a terrain's far look (the standard material's colour and normal maps) with close-up grass
// by the close-up camera's zoom. The close colour is hex-tiled (rotation 1, gain 0.8) at
// st = uv x terrainSize, about once per world unit on a 1024-unit terrain; its weight stays within
// 0.64..0.8. The close normal texel replaces the normal by up to the full blend factor, taken as
// stored (not unpacked to -1..1, not renormalised): that is the look the terrain was tuned with.
//
// The zoom input starts as CameraZoom's raw zoom (80 by default, which saturates the blend) and
// becomes the normalised zoom from the first change of CameraZoom on. It is recomputed only in
// frames where the zoom changed.
#include "engine/core/Signal.hpp"
#include "engine/render/scene/Material.hpp"
#include "engine/render/textures/Texture.hpp"
#include "src/view/SceneView.hpp"

#include <memory>

namespace game {

struct TerrainBlendMaterialParams {
    std::shared_ptr<render::StandardMaterial> material;
    double terrainSize = 1024;
    std::shared_ptr<render::Texture> closeMap, closeNormalMap, farMap, farNormalMap;
};

class TerrainBlendMaterial {
public:
    // Changes `material` once (its hooks, and the sampling of the four maps); afterwards only the
    // zoom input changes, in `view`'s per-frame updates.
    TerrainBlendMaterial(SceneView* view, const TerrainBlendMaterialParams& params);
    TerrainBlendMaterial(const TerrainBlendMaterial&) = delete;
    TerrainBlendMaterial& operator=(const TerrainBlendMaterial&) = delete;

    // The per-frame step: follows CameraZoom when its zoom differs from the one last applied.
    void update();
    double zoomInput() const { return state_->zoomInput; }

    // min(|(zoom - min) / (max - min)|, 1).
    static double normalisedZoom(double zoom, double minZoom, double maxZoom);
    // smoothstep(-0.8, 1, input).
    static double blendFactor(double zoomInput);
    static double colorWeight(double zoomInput);
    static double normalWeight(double zoomInput);

private:
    struct State {
        double zoomInput = 0;
        double lastZoom = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    core::Connection update_;
};

} // namespace game
