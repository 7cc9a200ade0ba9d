#include "src/packages/TextureCache.hpp"

#include "engine/assets/Image.hpp"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <variant>

namespace game {

namespace {

// Decoded pixels as the renderer takes them: RGBA8, top row first, default sampling (the
// material that uses the texture sets colour space and wrapping on it).
std::variant<render::TextureDesc, std::string> decodeToRgba(const std::vector<std::uint8_t>& bytes) {
    auto decoded = assets::decodeImage(bytes);
    if (auto* e = std::get_if<assets::DecodeError>(&decoded)) return e->message;
    const assets::Image& img = std::get<assets::Image>(decoded);
    render::TextureDesc desc;
    desc.width = img.width;
    desc.height = img.height;
    const std::size_t texels = std::size_t(img.width) * std::size_t(img.height);
    if (img.channels == 4) {
        desc.rgba = img.pixels;
    } else {
        desc.rgba.resize(texels * 4);
        for (std::size_t i = 0; i < texels; ++i) {
            desc.rgba[i * 4 + 0] = img.pixels[i * 3 + 0];
            desc.rgba[i * 4 + 1] = img.pixels[i * 3 + 1];
            desc.rgba[i * 4 + 2] = img.pixels[i * 3 + 2];
            desc.rgba[i * 4 + 3] = 255;
        }
    }
    return desc;
}

} // namespace

TextureCache::TextureCache(core::EventLoop& loop, MemoryResources& resources, assets::WorkerPool& workers,
                           const assets::AssetSource* embedded)
    : loop_(loop), resources_(resources), workers_(workers), embedded_(embedded),
      self_(std::make_shared<TextureCache*>(this)) {
    // A released resource's URL can never be asked for again (URLs are not reused), so its entry
    // only kept the texture alive; the materials that still use it hold their own reference.
    released_ = resources_.released().connect([this](const std::string& url) { entries_.erase(url); });
}

TextureLookup TextureCache::peek(std::string_view url) const {
    auto it = entries_.find(std::string(url));
    if (it == entries_.end()) return {};
    return {it->second.status, it->second.texture};
}

TextureLookup TextureCache::request(std::string_view url) {
    if (url.empty()) return {};
    if (auto it = entries_.find(std::string(url)); it != entries_.end()) return {it->second.status, it->second.texture};

    ResourceBytes bytes;
    if (MemoryResources::isMemoryUrl(url)) {
        auto resource = resources_.find(url);
        if (!resource) return {};  // released: nothing can be read from it any more
        bytes = resource->bytes();
    }
    entries_.emplace(std::string(url), Entry{});
    ++loadsStarted_;
    std::weak_ptr<TextureCache*> self = self_;
    workers_.submit([loop = &loop_, self, url = std::string(url), bytes, embedded = embedded_] {
        std::shared_ptr<render::TextureDesc> desc;
        std::string error;
        try {
            std::vector<std::uint8_t> fromTable;
            if (!bytes && embedded) {
                if (auto file = embedded->read(url)) fromTable = std::move(file->bytes);
                else error = "no such asset";
            }
            if (error.empty()) {
                auto decoded = decodeToRgba(bytes ? *bytes : fromTable);
                if (auto* d = std::get_if<render::TextureDesc>(&decoded)) desc = std::make_shared<render::TextureDesc>(std::move(*d));
                else error = std::get<std::string>(decoded);
            }
        } catch (const std::exception& e) {  // out of memory and the like: fail this load, not the game
            error = e.what();
        }
        loop->post([self, url, desc, error] {
            auto cache = self.lock();
            if (cache) (*cache)->finish(url, desc, error);
        });
    });
    return {TextureStatus::Pending, nullptr};
}

void TextureCache::finish(const std::string& url, std::shared_ptr<render::TextureDesc> desc, const std::string& error) {
    auto it = entries_.find(url);
    if (it == entries_.end()) return;  // released while it decoded: nobody can ask for it any more
    if (desc) {
        it->second.texture = std::make_shared<render::Texture>(std::move(*desc));
        it->second.status = TextureStatus::Ready;
    } else {
        it->second.status = TextureStatus::Failed;
        spdlog::error("Error loading asset: {}", nlohmann::ordered_json{{"url", url}, {"error", error}}.dump());
    }
    settled_.emit(url);
}

} // namespace game
