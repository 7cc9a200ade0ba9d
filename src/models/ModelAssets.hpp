#pragma once
// Turning loaded assets into scene pieces.
//
// Textures: a decoded image is cached once per key by the loader; how it is sampled belongs to
// each use (a material's map), so the same image can be sRGB colour for one material and linear
// data for another. textureFor() gives the render texture of one use; uses with equal sampling
// share one texture (and so one GPU copy) while any material holds it.
//
// Geometry: geometryFor() turns a model node's mesh into a render geometry once per model and node
// and keeps it for the run, like the loader keeps the model. The model's vertex arrays are handed
// over to the geometry (the loader's model keeps its nodes but no longer its vertices), so a
// 2 M-triangle terrain is held once and its ray-cast tree, built on the shared geometry, is built
// once.
#include "engine/assets/AssetLoader.hpp"
#include "engine/render/picking/MeshBvh.hpp"
#include "engine/render/scene/ChunkLayout.hpp"
#include "engine/render/scene/Geometry.hpp"
#include "engine/render/textures/Texture.hpp"

#include <cstdint>
#include <memory>
#include <string_view>

namespace game {

struct TextureSampling {
    bool srgb = false;
    bool flipY = true;  // v = 0 is the image's bottom row; glTF models want false
    render::Filter magFilter = render::Filter::Linear;
    render::Filter minFilter = render::Filter::LinearMipmapLinear;
    render::Wrap wrapS = render::Wrap::ClampToEdge, wrapT = render::Wrap::ClampToEdge;
    bool operator==(const TextureSampling&) const = default;
};

// The texture of one use of `image`; null when the image is absent.
std::shared_ptr<render::Texture> textureFor(const assets::Texture& image, const TextureSampling& sampling);

// `rgb`'s colour with `alpha`'s first channel as alpha, for a material that reads both maps at
// the same coordinates with the same sampling (StandardMaterial::aoInNormalAlpha): null when the
// two images differ in size or either is absent.
std::shared_ptr<const assets::Image> packAlpha(const assets::Image* rgb, const assets::Image* alpha);

// The geometry of the mesh of node `node` of the loaded `model` (all its primitives joined); null
// when the model is not ready or has no such node. May be called on a worker (a big mesh takes a
// tenth of a second or more to join).
std::shared_ptr<render::Geometry> geometryFor(const assets::ModelHandle& model, std::string_view node);

// A big model node made ready to draw and to ray-cast without freezing the game thread: make() runs
// on a loader worker and builds the geometry, its ray-cast tree and, for a mesh the renderer splits
// into chunks, its drawing layout (a geometry made before keeps its own); adopt() runs on the game
// thread and hands the tree and the layout to the geometry, which owns them from then on.
struct DrawableGeometry {
    std::shared_ptr<render::Geometry> geometry;  // null when the model has no such node
    std::uint64_t version = 0;
    std::unique_ptr<render::MeshBvh> tree;
    std::shared_ptr<const render::ChunkLayout> layout;
    ~DrawableGeometry() { tree.reset(); }  // an unadopted tree goes before the geometry it reads

    void make(const assets::ModelHandle& model, std::string_view node);
    void adopt();
};

} // namespace game
