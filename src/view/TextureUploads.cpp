#include "src/view/TextureUploads.hpp"

namespace game {

TextureUploads::TextureUploads(SceneView& view, TextureList textures, TextureList early)
    : view_(view), textures_(std::move(textures)), early_(std::move(early)) {
    tick_ = view_.onUpdate([this](double) { update(); });
}

void TextureUploads::update() {
    if (done_ || !view_.renderer()) return;
    const auto textures = textures_();
    if (textures.empty()) {
        if (early_)
            for (const auto& t : early_())
                if (!view_.renderer()->prepare(t)) return;
        return;
    }
    // One texture at a time: starting one allocates all its storage in that frame (hundreds of
    // MB for the world's albedo), and two of those in one frame would add up.
    for (const auto& t : textures)
        if (!view_.renderer()->prepare(t)) return;
    done_ = true;
}

} // namespace game
