#pragma once
// An image for materials as one use samples it: 8-bit pixels, first row at the top of the image,
// and the sampling of this use (colour space, flip, filters, wrap). The pixels are either the
// texture's own `rgba` or `shared` ones, so that one decoded image can be sampled as sRGB by one
// material and as linear data by another without a copy. The renderer uploads it on first use and
// again after markChanged().
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace render {

enum class Filter { Nearest, Linear, LinearMipmapLinear };
enum class Wrap { Repeat, ClampToEdge, MirroredRepeat };

struct TextureDesc {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes (when `shared` is null)
    // Pixels owned elsewhere (a cached decoded image), width * height * channels bytes; the pointer
    // keeps their owner alive.
    std::shared_ptr<const std::uint8_t> shared;
    int channels = 4;  // of `shared`: 3 (RGB) or 4 (RGBA)
    bool srgb = false;               // colour data (colour and emissive maps); data maps stay linear
    bool flipY = true;               // upload flipped, so v = 0 is the image's bottom row
    Filter minFilter = Filter::LinearMipmapLinear;
    Filter magFilter = Filter::Linear;
    Wrap wrapS = Wrap::ClampToEdge, wrapT = Wrap::ClampToEdge;
};

class Texture {
public:
    explicit Texture(TextureDesc d);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    // Visits every texture alive now, on any thread (memory accounts; not for drawing).
    static void forEachLive(const std::function<void(const Texture&)>& visit);
    const TextureDesc& desc() const { return desc_; }
    TextureDesc& edit() { ++version_; return desc_; }
    void markChanged() { ++version_; }
    std::uint64_t version() const { return version_; }
    std::uint64_t id() const { return id_; }

private:
    TextureDesc desc_;
    std::uint64_t version_ = 1;
    std::uint64_t id_;
};

} // namespace render
