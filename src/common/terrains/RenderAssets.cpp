/*
 * Converts loaded models and images into the renderer's geometry and textures, sharing data
 * between uses where it can. Geometry is built once per model key and node name; textures are new
 * objects over shared pixels.
 */
#include "src/common/terrains/RenderAssets.hpp"

#include <map>
#include <string>

namespace game {

// Merges all primitives of the node's mesh into one geometry. Returns null, and caches nothing,
// when the node has no mesh. Callers share the cached object, so a change made through one shows
// for all.
std::shared_ptr<render::Geometry> nodeGeometry(std::string_view modelKey, const assets::Model& model,
                                               std::string_view nodeName) {
    // Models stay cached for the run, so their converted geometry may as well.
    static std::map<std::string, std::shared_ptr<render::Geometry>, std::less<>> cache;
    const std::string key = std::string(modelKey) + "#" + std::string(nodeName);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const assets::Mesh* mesh = model.meshOf(nodeName);
    if (!mesh) return nullptr;
    auto g = std::make_shared<render::Geometry>();
    for (const auto& p : mesh->primitives) {
        // Indices count from 0 within each primitive, so they are shifted by the vertices already
        // added: after a first primitive of 4 vertices, index 0 of the second becomes 4.
        const auto base = std::uint32_t(g->positions.size());
        // A primitive without full normals or uvs adds none, which leaves the total short, and the
        // checks after the loop then drop that attribute for the whole geometry.
        const bool normals = p.normals.size() == p.positions.size();
        const bool uvs = p.texcoords.size() / 2 == p.vertexCount();
        for (std::size_t v = 0; v < p.vertexCount(); ++v) {
            g->positions.emplace_back(p.positions[3 * v], p.positions[3 * v + 1], p.positions[3 * v + 2]);
            if (normals) g->normals.emplace_back(p.normals[3 * v], p.normals[3 * v + 1], p.normals[3 * v + 2]);
            if (uvs) g->uvs.emplace_back(p.texcoords[2 * v], p.texcoords[2 * v + 1]);
        }
        for (std::uint32_t i : p.indices) g->indices.push_back(base + i);
    }
    // A vertex attribute must cover every vertex or none.
    if (g->normals.size() != g->positions.size()) g->normals.clear();
    if (g->uvs.size() != g->positions.size()) g->uvs.clear();
    g->markChanged();
    cache.emplace(key, g);
    return g;
}

// The image must not be null. The shared pointer points at the pixels but owns the image, keeping
// it alive as long as the texture needs it.
std::shared_ptr<render::Texture> makeTexture(const std::shared_ptr<const assets::Image>& image, render::TextureDesc desc) {
    desc.width = image->width;
    desc.height = image->height;
    desc.channels = image->channels;
    // The decoded image is cached for the run; every use samples its pixels without a copy.
    desc.shared = std::shared_ptr<const std::uint8_t>(image, image->pixels.data());
    // Drops pixels the caller's description may hold, leaving the shared ones as the source.
    desc.rgba.clear();
    return std::make_shared<render::Texture>(std::move(desc));
}

// A single opaque black pixel.
std::shared_ptr<render::Texture> makeEmptyTexture() {
    render::TextureDesc d;
    d.width = d.height = 1;
    d.rgba = {0, 0, 0, 255};
    return std::make_shared<render::Texture>(std::move(d));
}

} // namespace game
