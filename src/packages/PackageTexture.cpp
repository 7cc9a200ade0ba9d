/*
 * Follows one package entry to its texture: the loader turns the entry into a URL, the cache turns
 * the URL into a texture, and changed_ fires after either step so that callers ask get() again. An
 * empty URL and a failed load both end in the black texel, reported as ready.
 */
#include "src/packages/PackageTexture.hpp"

namespace game {

// asset_ is declared before loader_, so it is already set when the loader's parameters copy the
// name from it.
PackageTexture::PackageTexture(PackageContext& context, std::string asset)
    : context_(context), asset_(std::move(asset)), loader_(context, {.packageName = kPackageName, .assets = {asset_}}) {
    loaded_ = loader_.changed().connect([this] { changed_.emit(); });
    settled_ = context_.textures.settled().connect([this](const std::string& url) {
        // The cache is shared, so the signal also names URLs of other textures.
        if (!url.empty() && url == this->url()) changed_.emit();
    });
}

std::string PackageTexture::url() const {
    for (const auto& record : loader_.result())
        if (record.asset == asset_) return record.url;
    return {};
}

PackageTextureResult PackageTexture::get() {
    const std::string u = url();
    if (u.empty()) return {true, empty_};
    const TextureLookup got = context_.textures.request(u);
    switch (got.status) {
    case TextureStatus::Ready: return {true, got.texture};
    case TextureStatus::Pending: return {false, nullptr};
    // The cache logged why; a picture without its far colour beats a loading scene that never ends.
    case TextureStatus::Failed:
    case TextureStatus::None: break;
    }
    return {true, empty_};
}

std::shared_ptr<render::Texture> PackageTexture::makeEmptyTexture() {
    render::TextureDesc desc;
    desc.width = desc.height = 1;
    desc.rgba = {0, 0, 0, 255};
    desc.minFilter = render::Filter::Nearest;
    desc.magFilter = render::Filter::Nearest;
    return std::make_shared<render::Texture>(std::move(desc));
}

} // namespace game
