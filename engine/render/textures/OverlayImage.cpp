/*
 * Uploads the pixels once into a GL texture that the object owns, and hands its name out as an
 * opaque pointer.
 */
#include "engine/render/textures/OverlayImage.hpp"

#include "engine/render/gl/GlObjects.hpp"

#include <cstdint>

namespace render {

struct OverlayImage::Impl {
    gl::TextureName name;
};

OverlayImage::OverlayImage(int width, int height, int channels, const std::uint8_t* pixels)
    : impl_(std::make_unique<Impl>()), width_(width), height_(height) {
    impl_->name = gl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, impl_->name.get());
    // Rows are tightly packed: 5 RGB texels take 15 bytes, which an alignment of 4 would read as
    // 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum layout = channels == 3 ? GL_RGB : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, layout, GL_UNSIGNED_BYTE, pixels);
    // Only level 0 exists, so a mipmapping filter, GL's default, would leave the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
OverlayImage::~OverlayImage() = default;

void* OverlayImage::id() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(impl_->name.get())); }

} // namespace render
