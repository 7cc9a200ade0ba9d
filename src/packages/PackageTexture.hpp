#pragma once
// One texture by entry name from the package "terrain_1024", for materials that take their maps
// from it:
//
//   PackageTexture albedo(packages, "DefaultMaterial_Albedo.jpg");
//   auto c = albedo.changed().connect([&] { evaluateAgain(); });
//   auto got = albedo.get();
//   if (!got.ready) return notReady();      // the entry's image is decoding: loading scene
//   material->map = got.texture;            // the entry's texture, or the empty one
//
// Until the package has been read, when it or the entry is missing, or when the entry's image
// cannot be decoded, get() gives the empty texture: one opaque black texel, so the material draws
// black there and the game goes on. Each PackageTexture reads the package itself.
#include "src/packages/PackageLoader.hpp"
#include "src/packages/TextureCache.hpp"

#include <memory>
#include <string>

namespace game {

struct PackageTextureResult {
    bool ready = false;                        // false while the entry's image decodes
    std::shared_ptr<render::Texture> texture;  // set when ready
};

class PackageTexture {
public:
    static constexpr const char* kPackageName = "terrain_1024";

    PackageTexture(PackageContext& context, std::string asset);
    PackageTexture(const PackageTexture&) = delete;
    PackageTexture& operator=(const PackageTexture&) = delete;

    PackageTextureResult get();
    // Fires when the package was read or the entry's texture finished loading: call get() again.
    core::Signal<>& changed() { return changed_; }
    const std::string& asset() const { return asset_; }
    // The entry's URL once the package was read and holds the entry; empty otherwise.
    std::string url() const;
    const std::shared_ptr<render::Texture>& emptyTexture() const { return empty_; }

    // One opaque black texel, sampled without mipmaps.
    static std::shared_ptr<render::Texture> makeEmptyTexture();

private:
    PackageContext& context_;
    std::string asset_;
    PackageLoader loader_;
    std::shared_ptr<render::Texture> empty_ = makeEmptyTexture();
    core::Signal<> changed_;
    core::Connection loaded_, settled_;
};

} // namespace game
