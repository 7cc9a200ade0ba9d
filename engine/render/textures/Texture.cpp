#include "engine/render/textures/Texture.hpp"

#include <atomic>

namespace render {

Texture::Texture(TextureDesc d) : desc_(std::move(d)) {
    static std::atomic<std::uint64_t> next{1};
    id_ = next++;
}

} // namespace render
