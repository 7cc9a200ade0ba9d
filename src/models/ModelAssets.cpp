#include "src/models/ModelAssets.hpp"

#include "engine/render/RendererDesc.hpp"

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

namespace game {
namespace {

using SamplingKey = std::tuple<const void*, bool, bool, int, int, int, int>;

SamplingKey keyOf(const assets::Image& image, const TextureSampling& s) {
    return {&image, s.srgb, s.flipY, int(s.magFilter), int(s.minFilter), int(s.wrapS), int(s.wrapT)};
}

} // namespace

std::shared_ptr<const assets::Image> packAlpha(const assets::Image* rgb, const assets::Image* alpha) {
    if (!rgb || !alpha || rgb->width != alpha->width || rgb->height != alpha->height || rgb->width <= 0 ||
        rgb->height <= 0)
        return nullptr;
    const std::size_t pixels = std::size_t(rgb->width) * std::size_t(rgb->height);
    if (rgb->pixels.size() < pixels * std::size_t(rgb->channels) || alpha->pixels.size() < pixels * std::size_t(alpha->channels))
        return nullptr;
    auto out = std::make_shared<assets::Image>();
    out->width = rgb->width;
    out->height = rgb->height;
    out->channels = 4;
    out->pixels.resize(pixels * 4);
    const std::uint8_t* c = rgb->pixels.data();
    const std::uint8_t* a = alpha->pixels.data();
    std::uint8_t* o = out->pixels.data();
    const std::size_t cs = std::size_t(rgb->channels), as = std::size_t(alpha->channels);
    for (std::size_t i = 0; i < pixels; ++i, c += cs, a += as, o += 4) {
        o[0] = c[0];
        o[1] = c[1];
        o[2] = c[2];
        o[3] = a[0];
    }
    return out;
}

std::shared_ptr<render::Texture> textureFor(const assets::Texture& image, const TextureSampling& sampling) {
    if (!image.image) return nullptr;
    // Weak entries: a use's GPU copy goes once no material holds it; the image stays with the loader.
    static std::map<SamplingKey, std::weak_ptr<render::Texture>> uses;
    auto& slot = uses[keyOf(*image.image, sampling)];
    if (auto existing = slot.lock()) return existing;
    render::TextureDesc d;
    d.width = image.image->width;
    d.height = image.image->height;
    d.channels = image.image->channels;
    d.shared = std::shared_ptr<const std::uint8_t>(image.image, image.image->pixels.data());
    d.srgb = sampling.srgb;
    d.flipY = sampling.flipY;
    d.magFilter = sampling.magFilter;
    d.minFilter = sampling.minFilter;
    d.wrapS = sampling.wrapS;
    d.wrapT = sampling.wrapT;
    auto texture = std::make_shared<render::Texture>(std::move(d));
    slot = texture;
    return texture;
}

std::shared_ptr<render::Geometry> geometryFor(const assets::ModelHandle& model, std::string_view node) {
    if (!model || !model->ready()) return nullptr;
    // One conversion at a time: a worker may be making a geometry while the game thread asks for
    // one (the same one then waits for it rather than reading arrays being handed over).
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    static std::map<std::pair<std::string, std::string>, std::shared_ptr<render::Geometry>, std::less<>> built;
    auto key = std::pair(model->key(), std::string(node));
    if (auto it = built.find(key); it != built.end()) return it->second;
    assets::Model& m = *model->value();
    const assets::Node* n = m.findNode(node);
    if (!n || n->mesh < 0 || std::size_t(n->mesh) >= m.meshes.size()) return nullptr;
    auto g = std::make_shared<render::Geometry>();
    std::size_t vertices = 0, indices = 0;
    for (const assets::Primitive& p : m.meshes[std::size_t(n->mesh)].primitives) {
        vertices += p.vertexCount();
        indices += p.indices.size();
    }
    // Padded for the ray-cast tree, which then reads these arrays in place: a terrain's 2 M
    // triangles are held once for the run, not once more inside the tree.
    g->reserveForRayTree(vertices);
    g->normals.reserve(vertices);
    g->uvs.reserve(vertices);
    g->indices.reserve(indices);
    for (assets::Primitive& p : m.meshes[std::size_t(n->mesh)].primitives) {
        const auto base = std::uint32_t(g->positions.size());
        const std::size_t count = p.vertexCount();
        const bool normals = p.normals.size() == count * 3, uvs = p.texcoords.size() == count * 2;
        for (std::size_t i = 0; i < count; ++i) {
            g->positions.emplace_back(p.positions[3 * i], p.positions[3 * i + 1], p.positions[3 * i + 2]);
            if (normals) g->normals.emplace_back(p.normals[3 * i], p.normals[3 * i + 1], p.normals[3 * i + 2]);
            if (uvs) g->uvs.emplace_back(p.texcoords[2 * i], p.texcoords[2 * i + 1]);
        }
        for (std::uint32_t i : p.indices) g->indices.push_back(base + i);
        // The geometry holds the vertices from now on.
        std::vector<float>().swap(p.positions);
        std::vector<float>().swap(p.normals);
        std::vector<float>().swap(p.texcoords);
        std::vector<std::uint32_t>().swap(p.indices);
    }
    // A mesh joined from primitives with and without normals or uvs keeps neither.
    if (g->normals.size() != g->positions.size()) g->normals.clear();
    if (g->uvs.size() != g->positions.size()) g->uvs.clear();
    g->markChanged();
    built.emplace(std::move(key), g);
    return g;
}

void DrawableGeometry::make(const assets::ModelHandle& model, std::string_view node) {
    geometry = geometryFor(model, node);
    if (!geometry || geometry->hasBvh()) return;
    version = geometry->version();
    tree = geometry->makeBvh();
    const render::RendererDesc drawing;
    if (geometry->triangleCount() >= drawing.chunkTriangles)
        layout = std::make_shared<const render::ChunkLayout>(render::layoutChunks(*geometry, drawing.trianglesPerChunk));
}

void DrawableGeometry::adopt() {
    if (!geometry) return;
    if (tree) geometry->adoptBvh(std::move(tree), version);
    if (layout) geometry->setChunkLayout(std::move(layout));
}

} // namespace game
