#pragma once
// An image the interface overlay draws (ImGui's texture id), uploaded once with repeat wrapping and
// linear filtering so that it can be tiled. Needs a current GL context to make and to destroy.
#include <cstdint>
#include <memory>

namespace render {

class OverlayImage {
public:
    // `pixels`: width * height * channels bytes (3 or 4 channels), first row at the top.
    OverlayImage(int width, int height, int channels, const std::uint8_t* pixels);
    ~OverlayImage();
    OverlayImage(const OverlayImage&) = delete;
    OverlayImage& operator=(const OverlayImage&) = delete;

    // The texture id the overlay's draw lists take.
    void* id() const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int width_, height_;
};

} // namespace render
