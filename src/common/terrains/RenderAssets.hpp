#pragma once
// Turns decoded assets into what the renderer draws. Geometry of a model node is converted once per
// run and shared (with its ray-cast tree) by every user; a texture is made per use, so that each
// material sets its own sampling on it.
#include "engine/assets/AssetLoader.hpp"
#include "engine/render/Geometry.hpp"
#include "engine/render/Texture.hpp"

#include <memory>
#include <string_view>

namespace game {

// The geometry of node `nodeName` of `model` (its primitives joined), cached under `modelKey` and
// the node's name. Null when the node has no mesh.
std::shared_ptr<render::Geometry> nodeGeometry(std::string_view modelKey, const assets::Model& model,
                                               std::string_view nodeName);

// A renderer texture sampling the pixels of `image` (shared, not copied) with `desc`'s sampling.
std::shared_ptr<render::Texture> makeTexture(const std::shared_ptr<const assets::Image>& image, render::TextureDesc desc = {});

// An opaque black 1 x 1 texture: what an image that is not there samples as.
std::shared_ptr<render::Texture> makeEmptyTexture();

} // namespace game
