#pragma once
// Draws a colour texture over the current viewport, stretched, blended over what is there with
// premultiplied alpha: where the texture is transparent, what lies behind shows through.
#include <cstdint>
#include <memory>

namespace render {

class ScreenBlit {
public:
    ScreenBlit();
    ~ScreenBlit();
    ScreenBlit(const ScreenBlit&) = delete;
    ScreenBlit& operator=(const ScreenBlit&) = delete;
    void draw(std::uint32_t texture);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace render
