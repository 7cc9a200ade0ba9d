#pragma once
// Holds a unit back from "ready" until its view has the unit's textures on the GPU. A big texture
// (the world's 8192 x 8192 albedo) takes about a second to upload and make mipmaps for on the
// software renderer; sent whole on the first frame that draws it, that frame would stall. Instead
// the view's renderer sends it on its upload thread, or in bands over the next redraws
// (render::Renderer::prepare), and the loading scene keeps turning until all of it is there.
//
//   TextureUploads uploads(view, [this] { return terrain.textures(); });
//   bool ready() const { return terrain.ready() && uploads.done(); }
#include "engine/render/textures/Texture.hpp"
#include "src/view/SceneView.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace game {

class TextureUploads {
public:
    using TextureList = std::function<std::vector<std::shared_ptr<render::Texture>>()>;

    // `textures` is asked each redraw until done; an empty list means "not built yet". Meanwhile
    // the textures `early` lists (those the unit can name before it is built) are started, so
    // that a big one goes up while the rest still loads.
    TextureUploads(SceneView& view, TextureList textures, TextureList early = {});
    TextureUploads(const TextureUploads&) = delete;
    TextureUploads& operator=(const TextureUploads&) = delete;

    bool done() const { return done_; }

private:
    void update();

    SceneView& view_;
    TextureList textures_, early_;
    bool done_ = false;
    core::Connection tick_;
};

} // namespace game
