#pragma once
// An image for materials: RGBA8 pixels, first row at the top of the image. The renderer uploads it
// on first use and again after markChanged().
#include <cstdint>
#include <memory>
#include <vector>

namespace render {

enum class Filter { Nearest, Linear, LinearMipmapLinear };
enum class Wrap { Repeat, ClampToEdge, MirroredRepeat };

struct TextureDesc {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
    bool srgb = false;               // colour data (colour and emissive maps); data maps stay linear
    bool flipY = true;               // upload flipped, so v = 0 is the image's bottom row
    Filter minFilter = Filter::LinearMipmapLinear;
    Filter magFilter = Filter::Linear;
    Wrap wrapS = Wrap::ClampToEdge, wrapT = Wrap::ClampToEdge;
};

class Texture {
public:
    explicit Texture(TextureDesc d);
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
