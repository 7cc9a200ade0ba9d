#include "engine/render/Renderer.hpp"

#include "engine/render/Color.hpp"
#include "engine/render/Frustum.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/gl/GlObjects.hpp"
#include "engine/render/gl/Program.hpp"
#include "engine/render/gl/Shaders.hpp"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <spdlog/spdlog.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace render {

namespace {

struct Chunk {
    GLsizei first = 0;  // in indices
    GLsizei count = 0;
    std::uint32_t vertexStart = 0, vertexEnd = 0;  // the vertices its indices use (inclusive)
    Box3 box;           // local space
};

struct GeometryGpu {
    std::weak_ptr<Geometry> owner;
    std::uint64_t version = 0;
    gl::VertexArray vao;
    gl::Buffer positions, normals, uvs, colors, indices;
    GLsizei elementCount = 0;
    bool indexed = false;
    std::vector<Chunk> chunks;  // empty: drawn whole
};

struct TextureGpu {
    std::weak_ptr<Texture> owner;
    std::uint64_t version = 0;
    gl::TextureName name;
};

// Texel rectangle [x0, x1) x [y0, y1); empty when x0 >= x1.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    void unite(const TexelRect& o) {
        if (o.empty()) return;
        if (empty()) {
            *this = o;
            return;
        }
        x0 = std::min(x0, o.x0);
        y0 = std::min(y0, o.y0);
        x1 = std::max(x1, o.x1);
        y1 = std::max(y1, o.y1);
    }
};

struct ShadowMap {
    int width = 0, height = 0;
    gl::TextureName depth;
    gl::Framebuffer fbo;
    // Where the previous frame drew casters: everything else still holds the cleared depth, so
    // only this and the new casters' area need clearing (a full 4096 x 4096 clear is costly).
    TexelRect dirty;
    std::uint64_t lastUsed = 0;  // frame number
};

// A big mesh re-laid for culling: triangles are binned by centroid into a grid over the two widest
// axes of the bounds; each cell becomes one chunk with its own contiguous run of indices and of
// vertices (vertices on cell borders are repeated). Keeping each chunk's vertices together matters:
// a draw processes every vertex of its index range, not only the ones it uses.
struct ChunkedMesh {
    std::vector<glm::vec3> positions, normals, colors;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    std::vector<Chunk> chunks;
};

ChunkedMesh buildChunks(const Geometry& g, std::size_t perChunk) {
    const std::size_t tris = g.triangleCount();
    const Box3& box = g.boundingBox();
    const glm::vec3 ext = box.max - box.min;
    int axes[3] = {0, 1, 2};
    std::sort(axes, axes + 3, [&](int a, int b) { return ext[a] > ext[b]; });
    const int ax = axes[0], ay = axes[1];
    const int cellsPerSide = std::max(1, int(std::ceil(std::sqrt(double(tris) / double(perChunk)))));
    const int cells = cellsPerSide * cellsPerSide;
    auto cellOf = [&](glm::vec3 c) {
        auto k = [&](int a) {
            const float e = ext[a] > 0 ? (c[a] - box.min[a]) / ext[a] : 0.0f;
            return std::clamp(int(e * float(cellsPerSide)), 0, cellsPerSide - 1);
        };
        return k(ay) * cellsPerSide + k(ax);
    };
    std::vector<std::uint32_t> cellOfTri(tris);
    std::vector<std::size_t> starts(std::size_t(cells) + 1, 0);
    for (std::size_t t = 0; t < tris; ++t) {
        std::uint32_t a, b, c;
        g.triangle(t, a, b, c);
        cellOfTri[t] = std::uint32_t(cellOf((g.positions[a] + g.positions[b] + g.positions[c]) / 3.0f));
        ++starts[cellOfTri[t] + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<std::uint32_t> order(tris);  // triangles grouped by cell
    {
        std::vector<std::size_t> cursor(starts.begin(), starts.end() - 1);
        for (std::size_t t = 0; t < tris; ++t) order[cursor[cellOfTri[t]]++] = std::uint32_t(t);
    }
    ChunkedMesh out;
    out.indices.reserve(tris * 3);
    out.positions.reserve(g.positions.size() + g.positions.size() / 8);
    std::vector<std::uint32_t> remap(g.positions.size(), 0), stamp(g.positions.size(), 0);
    for (int cell = 0; cell < cells; ++cell) {
        const std::size_t first = starts[std::size_t(cell)], last = starts[std::size_t(cell) + 1];
        if (first == last) continue;
        Chunk chunk;
        chunk.first = GLsizei(out.indices.size());
        chunk.vertexStart = std::uint32_t(out.positions.size());
        const auto mark = std::uint32_t(cell + 1);
        for (std::size_t i = first; i < last; ++i) {
            std::uint32_t v[3];
            g.triangle(order[i], v[0], v[1], v[2]);
            for (std::uint32_t old : v) {
                if (stamp[old] != mark) {
                    stamp[old] = mark;
                    remap[old] = std::uint32_t(out.positions.size());
                    out.positions.push_back(g.positions[old]);
                    if (!g.normals.empty()) out.normals.push_back(g.normals[old]);
                    if (!g.uvs.empty()) out.uvs.push_back(g.uvs[old]);
                    if (!g.colors.empty()) out.colors.push_back(g.colors[old]);
                    chunk.box.expand(g.positions[old]);
                }
                out.indices.push_back(remap[old]);
            }
        }
        chunk.count = GLsizei(out.indices.size()) - chunk.first;
        chunk.vertexEnd = std::uint32_t(out.positions.size()) - 1;
        out.chunks.push_back(chunk);
    }
    return out;
}

template <class T>
void uploadAttribute(gl::Buffer& buffer, GLuint location, const std::vector<T>& data, GLint components) {
    if (data.empty()) {
        buffer.reset();
        glDisableVertexAttribArray(location);
        return;
    }
    if (!buffer) buffer = gl::makeBuffer();
    glBindBuffer(GL_ARRAY_BUFFER, buffer.get());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(T)), data.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

GLint glFilter(Filter f) {
    switch (f) {
    case Filter::Nearest: return GL_NEAREST;
    case Filter::Linear: return GL_LINEAR;
    case Filter::LinearMipmapLinear: return GL_LINEAR_MIPMAP_LINEAR;
    }
    return GL_LINEAR;
}

GLint glWrap(Wrap w) {
    switch (w) {
    case Wrap::Repeat: return GL_REPEAT;
    case Wrap::ClampToEdge: return GL_CLAMP_TO_EDGE;
    case Wrap::MirroredRepeat: return GL_MIRRORED_REPEAT;
    }
    return GL_CLAMP_TO_EDGE;
}

class ProgramUniforms final : public UniformSetter {
public:
    ProgramUniforms(gl::Program& p, std::function<void(int, const std::shared_ptr<Texture>&)> bindTex, int firstUnit)
        : p_(p), bindTex_(std::move(bindTex)), unit_(firstUnit) {}
    void set(const char* n, float v) override { glUniform1f(p_.location(n), v); }
    void set(const char* n, glm::vec2 v) override { glUniform2fv(p_.location(n), 1, glm::value_ptr(v)); }
    void set(const char* n, glm::vec3 v) override { glUniform3fv(p_.location(n), 1, glm::value_ptr(v)); }
    void set(const char* n, glm::vec4 v) override { glUniform4fv(p_.location(n), 1, glm::value_ptr(v)); }
    void set(const char* n, const glm::mat4& v) override {
        glUniformMatrix4fv(p_.location(n), 1, GL_FALSE, glm::value_ptr(v));
    }
    void set(const char* n, int v) override { glUniform1i(p_.location(n), v); }
    void texture(const char* n, const std::shared_ptr<Texture>& t) override {
        bindTex_(unit_, t);
        glUniform1i(p_.location(n), unit_);
        ++unit_;
    }

private:
    gl::Program& p_;
    std::function<void(int, const std::shared_ptr<Texture>&)> bindTex_;
    int unit_;
};

struct FrameLights {
    struct Dir {
        DirectionalLight* light;
        ShadowMap* shadow;
        glm::mat4 shadowMatrix;
    };
    std::vector<Dir> directional;  // shadow casters first
    std::vector<PointLight*> point;
    std::vector<HemisphereLight*> hemisphere;
    int shadows = 0;
};

struct DrawItem {
    Mesh* mesh;
    float depth;
};

bool hasTextureStorage() {
    static const bool has = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
    return has;
}

constexpr int kShadowUnit = 4;
constexpr int kHookUnit = 8;

} // namespace

struct Renderer::Impl {
    RendererDesc desc;
    RenderStats stats;
    std::unordered_map<const Geometry*, GeometryGpu> geometries;
    std::unordered_map<const Texture*, TextureGpu> textures;
    std::unordered_map<const DirectionalLight*, ShadowMap> shadowMaps;
    std::map<std::string, std::unique_ptr<gl::Program>> programs;
    std::unique_ptr<gl::Program> depthProgram;
    gl::VertexArray emptyVao;
    std::uint64_t frame = 0;

    GeometryGpu& geometry(const std::shared_ptr<Geometry>& g) {
        GeometryGpu& gpu = geometries[g.get()];
        if (gpu.vao && gpu.version == g->version() && !gpu.owner.expired()) return gpu;
        gpu.owner = g;
        gpu.version = g->version();
        if (!gpu.vao) gpu.vao = gl::makeVertexArray();
        glBindVertexArray(gpu.vao.get());
        gpu.chunks.clear();
        ChunkedMesh chunked;
        const std::vector<std::uint32_t>* idx = &g->indices;
        if (g->topology == Topology::Triangles && g->triangleCount() >= desc.chunkTriangles) {
            chunked = buildChunks(*g, std::max<std::size_t>(1, desc.trianglesPerChunk));
            gpu.chunks = std::move(chunked.chunks);
            idx = &chunked.indices;
            uploadAttribute(gpu.positions, 0, chunked.positions, 3);
            uploadAttribute(gpu.normals, 1, chunked.normals, 3);
            uploadAttribute(gpu.uvs, 2, chunked.uvs, 2);
            uploadAttribute(gpu.colors, 3, chunked.colors, 3);
        } else {
            uploadAttribute(gpu.positions, 0, g->positions, 3);
            uploadAttribute(gpu.normals, 1, g->normals, 3);
            uploadAttribute(gpu.uvs, 2, g->uvs, 2);
            uploadAttribute(gpu.colors, 3, g->colors, 3);
        }
        gpu.indexed = !idx->empty();
        if (gpu.indexed) {
            if (!gpu.indices) gpu.indices = gl::makeBuffer();
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.get());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx->size() * 4), idx->data(), GL_STATIC_DRAW);
        }
        gpu.elementCount = GLsizei(gpu.indexed ? idx->size() : g->positions.size());
        glBindVertexArray(0);
        return gpu;
    }

    void bindTexture(int unit, const std::shared_ptr<Texture>& t) {
        glActiveTexture(GL_TEXTURE0 + GLenum(unit));
        if (!t) {
            glBindTexture(GL_TEXTURE_2D, 0);
            return;
        }
        TextureGpu& gpu = textures[t.get()];
        if (!gpu.name || gpu.version != t->version() || gpu.owner.expired()) upload(gpu, t);
        glBindTexture(GL_TEXTURE_2D, gpu.name.get());
    }

    void upload(TextureGpu& gpu, const std::shared_ptr<Texture>& t) {
        const TextureDesc& d = t->desc();
        gpu.owner = t;
        gpu.version = t->version();
        gpu.name = gl::makeTexture();  // immutable storage cannot be resized: a new name per upload
        glBindTexture(GL_TEXTURE_2D, gpu.name.get());
        const int channels = d.shared ? d.channels : 4;
        const std::size_t row = std::size_t(std::max(d.width, 0)) * std::size_t(channels);
        const std::uint8_t* source = d.shared ? d.shared.get() : d.rgba.data();
        const bool complete = d.width > 0 && d.height > 0 && (channels == 3 || channels == 4) &&
                              (d.shared ? source != nullptr : d.rgba.size() >= row * std::size_t(d.height));
        if (!complete) {
            const std::uint8_t white[4] = {255, 255, 255, 255};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
            if (!d.rgba.empty() || d.shared) spdlog::warn("Texture data does not match its size {}x{}", d.width, d.height);
        } else {
            std::vector<std::uint8_t> flipped;
            const std::uint8_t* pixels = source;
            if (d.flipY) {
                flipped.resize(row * std::size_t(d.height));
                for (int y = 0; y < d.height; ++y)
                    std::copy_n(source + row * std::size_t(d.height - 1 - y), row, flipped.data() + row * std::size_t(y));
                pixels = flipped.data();
            }
            const GLenum layout = channels == 3 ? GL_RGB : GL_RGBA;
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            const GLenum format = d.srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
            if (hasTextureStorage()) {
                // Immutable storage is markedly faster to fill on the software renderer.
                int levels = 1;
                if (d.minFilter == Filter::LinearMipmapLinear)
                    while ((std::max(d.width, d.height) >> levels) > 0) ++levels;
                glTexStorage2D(GL_TEXTURE_2D, levels, format, d.width, d.height);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, d.width, d.height, layout, GL_UNSIGNED_BYTE, pixels);
            } else {
                glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), d.width, d.height, 0, layout, GL_UNSIGNED_BYTE, pixels);
            }
        }
        if (d.minFilter == Filter::LinearMipmapLinear) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilter(d.minFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter(d.magFilter == Filter::Nearest ? Filter::Nearest : Filter::Linear));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap(d.wrapS));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap(d.wrapT));
    }

    ShadowMap& shadowMap(const DirectionalLight& light) {
        ShadowMap& sm = shadowMaps[&light];
        sm.lastUsed = frame;
        const int w = std::max(1, light.shadow.mapWidth), h = std::max(1, light.shadow.mapHeight);
        if (sm.depth && sm.width == w && sm.height == h) return sm;
        sm.depth = gl::makeTexture();  // a map of another size is freed here
        sm.width = w;
        sm.height = h;
        glBindTexture(GL_TEXTURE_2D, sm.depth.get());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        sm.fbo = gl::makeFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, sm.fbo.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sm.depth.get(), 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glViewport(0, 0, w, h);
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        sm.dirty = {};
        return sm;
    }

    gl::Program& program(const std::string& key, const std::function<std::pair<std::string, std::string>()>& sources) {
        auto it = programs.find(key);
        if (it != programs.end()) return *it->second;
        auto [vs, fs] = sources();
        auto p = std::make_unique<gl::Program>(vs, fs);
        return *programs.emplace(key, std::move(p)).first->second;
    }

    void setCulling(Side side, bool shadowPass) {
        if (side == Side::Double) {
            glDisable(GL_CULL_FACE);
            return;
        }
        glEnable(GL_CULL_FACE);
        // The shadow pass draws the faces turned away from the light.
        const bool cullBack = (side == Side::Front) != shadowPass;
        glCullFace(cullBack ? GL_BACK : GL_FRONT);
    }

    // Draws the chunks of `gpu` that `frustum` (world space) keeps, merging neighbouring ranges.
    // `keep` (when given) picks the chunks this call draws; the others are left to another call.
    void drawGeometry(GeometryGpu& gpu, GLenum mode, const glm::mat4& world, const Frustum* frustum,
                      const std::function<bool(const Chunk&)>& keep = {}) {
        glBindVertexArray(gpu.vao.get());
        if (!gpu.indexed) {
            glDrawArrays(mode, 0, gpu.elementCount);
            ++stats.drawCalls;
            stats.triangles += mode == GL_TRIANGLES ? std::uint64_t(gpu.elementCount / 3) : 0;
            return;
        }
        if (gpu.chunks.empty() || !frustum) {
            glDrawElements(mode, gpu.elementCount, GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
            stats.triangles += mode == GL_TRIANGLES ? std::uint64_t(gpu.elementCount / 3) : 0;
            return;
        }
        const Frustum local = frustum->toLocal(world);
        GLsizei runFirst = 0, runCount = 0;
        std::uint32_t runStart = 0, runEnd = 0;
        auto flush = [&] {
            if (runCount == 0) return;
            glDrawRangeElements(mode, runStart, runEnd, runCount, GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(std::uintptr_t(runFirst) * 4));
            ++stats.drawCalls;
            stats.triangles += std::uint64_t(runCount / 3);
            runCount = 0;
        };
        for (const Chunk& c : gpu.chunks) {
            if (keep && !keep(c)) {
                flush();
                continue;
            }
            if (!local.intersects(c.box)) {
                ++stats.chunksCulled;
                flush();
                continue;
            }
            ++stats.chunksDrawn;
            if (runCount > 0 && runFirst + runCount == c.first) {
                runCount += c.count;
                runEnd = c.vertexEnd;
            } else {
                flush();
                runFirst = c.first;
                runCount = c.count;
                runStart = c.vertexStart;
                runEnd = c.vertexEnd;
            }
        }
        flush();
    }

    void collect(Scene& scene, std::vector<Mesh*>& meshes, FrameLights& lights) {
        std::vector<DirectionalLight*> shadowed, plain;
        scene.traverseVisible([&](Node& n) {
            if (auto* m = dynamic_cast<Mesh*>(&n)) {
                if (m->geometry && m->material && m->material->visible) meshes.push_back(m);
            } else if (auto* d = dynamic_cast<DirectionalLight*>(&n)) {
                (d->castShadow && desc.shadows ? shadowed : plain).push_back(d);
            } else if (auto* p = dynamic_cast<PointLight*>(&n)) {
                lights.point.push_back(p);
            } else if (auto* h = dynamic_cast<HemisphereLight*>(&n)) {
                lights.hemisphere.push_back(h);
            }
        });
        for (auto* d : shadowed) lights.directional.push_back({d, nullptr, glm::mat4(1.0f)});
        for (auto* d : plain) lights.directional.push_back({d, nullptr, glm::mat4(1.0f)});
        lights.shadows = int(shadowed.size());
    }

    // Whether any shadow map holds casters over the part a receiver can look up. Elsewhere a map
    // holds the cleared depth, where every comparison passes, so the receiver is drawn with the
    // shader without lookups (the software renderer runs both sides of a branch, so only a
    // different shader saves the cost).
    static bool underCasters(const Box3& box, const glm::mat4& toWorld, const FrameLights& lights) {
        if (box.empty) return false;
        Box3 world;
        for (int i = 0; i < 8; ++i)
            world.expand(glm::vec3(toWorld * glm::vec4((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                                                               (i & 4) ? box.max.z : box.min.z, 1)));
        for (int l = 0; l < lights.shadows; ++l) {
            const auto& d = lights.directional[std::size_t(l)];
            if (!d.shadow || d.shadow->dirty.empty()) continue;
            // Lookups are offset along the normal by the normal bias.
            const float reach = std::abs(d.light->shadow.normalBias);
            const glm::vec3 lo = world.min - reach, hi = world.max + reach;
            glm::vec2 uvLo(std::numeric_limits<float>::max()), uvHi(std::numeric_limits<float>::lowest());
            for (int i = 0; i < 8; ++i) {
                const glm::vec4 s = d.shadowMatrix * glm::vec4((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1);
                uvLo = glm::min(uvLo, glm::vec2(s) / s.w);
                uvHi = glm::max(uvHi, glm::vec2(s) / s.w);
            }
            // The soft filter reads up to 2 texels from the point; 3 keeps clear of rounding.
            const TexelRect& c = d.shadow->dirty;
            const float w = float(d.shadow->width), h = float(d.shadow->height);
            if (uvHi.x >= float(c.x0 - 3) / w && uvLo.x <= float(c.x1 + 3) / w && uvHi.y >= float(c.y0 - 3) / h &&
                uvLo.y <= float(c.y1 + 3) / h)
                return true;
        }
        return false;
    }

    // The pixels a mesh can cover: its bounding box projected, with a pixel of margin for
    // rasterisation; the whole target when a corner lies behind the eye.
    static PixelRect screenBounds(const Mesh& m, const glm::mat4& viewProj, int w, int h) {
        const Box3& box = m.geometry->boundingBox();
        if (box.empty) return {};
        const glm::mat4 toClip = viewProj * m.worldMatrix();
        glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                                   (i & 4) ? box.max.z : box.min.z);
            const glm::vec4 clip = toClip * glm::vec4(corner, 1);
            if (!(clip.w > 1e-6f)) return {0, 0, w, h};
            const glm::vec2 ndc = glm::vec2(clip) / clip.w;
            lo = glm::min(lo, ndc);
            hi = glm::max(hi, ndc);
        }
        lo = glm::clamp(lo, -2.0f, 2.0f);
        hi = glm::clamp(hi, -2.0f, 2.0f);
        const PixelRect r{int(std::floor((lo.x * 0.5f + 0.5f) * float(w))) - 1, int(std::floor((lo.y * 0.5f + 0.5f) * float(h))) - 1,
                          int(std::ceil((hi.x * 0.5f + 0.5f) * float(w))) + 1, int(std::ceil((hi.y * 0.5f + 0.5f) * float(h))) + 1};
        return r.clampedTo(w, h);
    }

    // The texels of a shadow map that a caster's bounding sphere can cover, with a texel of margin.
    static TexelRect texelBounds(const Mesh& m, const glm::mat4& viewProj, int w, int h) {
        const Sphere& s = m.geometry->boundingSphere();
        if (s.radius < 0) return {};
        const glm::mat4& world = m.worldMatrix();
        const glm::vec3 c = glm::vec3(world * glm::vec4(s.center, 1));
        const float scale = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                                      glm::length(glm::vec3(world[2]))});
        const float r = s.radius * scale;
        const glm::vec4 clip = viewProj * glm::vec4(c, 1);
        // Orthographic shadow cameras: the x and y scales of the projection give the radius in NDC.
        const float rx = r * glm::length(glm::vec3(viewProj[0][0], viewProj[1][0], viewProj[2][0]));
        const float ry = r * glm::length(glm::vec3(viewProj[0][1], viewProj[1][1], viewProj[2][1]));
        auto toTexel = [](float ndc, int size) { return (ndc * 0.5f + 0.5f) * float(size); };
        TexelRect t;
        t.x0 = std::clamp(int(std::floor(toTexel(clip.x / clip.w - rx, w))) - 1, 0, w);
        t.x1 = std::clamp(int(std::ceil(toTexel(clip.x / clip.w + rx, w))) + 1, 0, w);
        t.y0 = std::clamp(int(std::floor(toTexel(clip.y / clip.w - ry, h))) - 1, 0, h);
        t.y1 = std::clamp(int(std::ceil(toTexel(clip.y / clip.w + ry, h))) + 1, 0, h);
        return t;
    }

    void renderShadows(std::vector<Mesh*>& meshes, FrameLights& lights) {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        if (!depthProgram) depthProgram = std::make_unique<gl::Program>(gl::depthVertex(), gl::depthFragment());
        for (int i = 0; i < lights.shadows; ++i) {
            auto& entry = lights.directional[std::size_t(i)];
            DirectionalLight& light = *entry.light;
            ShadowMap& sm = shadowMap(light);
            entry.shadow = &sm;
            light.updateShadowCamera();
            OrthographicCamera& cam = light.shadow.camera;
            const glm::mat4 viewProj = cam.projection() * cam.viewMatrix();
            const glm::mat4 bias(glm::vec4(0.5f, 0, 0, 0), glm::vec4(0, 0.5f, 0, 0), glm::vec4(0, 0, 0.5f, 0),
                                 glm::vec4(0.5f, 0.5f, 0.5f, 1));
            entry.shadowMatrix = bias * viewProj;
            if (!light.shadow.autoUpdate && !light.shadow.needsUpdate) continue;
            light.shadow.needsUpdate = false;
            ++stats.shadowMaps;
            glBindFramebuffer(GL_FRAMEBUFFER, sm.fbo.get());
            glViewport(0, 0, sm.width, sm.height);
            const Frustum frustum(viewProj);
            std::vector<Mesh*> casters;
            TexelRect drawn;
            for (Mesh* m : meshes) {
                if (!m->castShadow || m->geometry->topology != Topology::Triangles) continue;
                if (m->frustumCulled && !frustum.intersects(m->geometry->boundingSphere(), m->worldMatrix())) continue;
                casters.push_back(m);
                drawn.unite(texelBounds(*m, viewProj, sm.width, sm.height));
            }
            TexelRect clear = sm.dirty;
            clear.unite(drawn);
            glDepthMask(GL_TRUE);
            glClearDepth(1.0);
            if (!clear.empty()) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(clear.x0, clear.y0, clear.x1 - clear.x0, clear.y1 - clear.y0);
                glClear(GL_DEPTH_BUFFER_BIT);
                glDisable(GL_SCISSOR_TEST);
            }
            sm.dirty = drawn;
            depthProgram->use();
            glUniformMatrix4fv(depthProgram->location("viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProj));
            for (Mesh* m : casters) {
                setCulling(m->material->side, true);
                glUniformMatrix4fv(depthProgram->location("modelMatrix"), 1, GL_FALSE, glm::value_ptr(m->worldMatrix()));
                drawGeometry(geometry(m->geometry), GL_TRIANGLES, m->worldMatrix(), m->frustumCulled ? &frustum : nullptr);
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    }

    void setLightUniforms(gl::Program& p, const FrameLights& lights, const glm::mat4& view) {
        char buffer[96];
        auto nm = [&](const char* name, std::size_t i) {
            std::snprintf(buffer, sizeof buffer, "%s[%zu]", name, i);
            return static_cast<const char*>(buffer);
        };
        auto plain = [&](const char* name, std::size_t i) {
            std::snprintf(buffer, sizeof buffer, "%s%zu", name, i);
            return static_cast<const char*>(buffer);
        };
        const glm::mat3 view3(view);
        for (std::size_t i = 0; i < lights.directional.size(); ++i) {
            const auto& d = lights.directional[i];
            const glm::vec3 dir = glm::normalize(view3 * (d.light->worldPosition() - d.light->targetWorldPosition()));
            glUniform3fv(p.location(nm("directionalLightDirection", i)), 1, glm::value_ptr(dir));
            const glm::vec3 c = d.light->color * d.light->intensity;
            glUniform3fv(p.location(nm("directionalLightColor", i)), 1, glm::value_ptr(c));
            if (int(i) < lights.shadows) {
                glUniformMatrix4fv(p.location(nm("directionalShadowMatrix", i)), 1, GL_FALSE,
                                   glm::value_ptr(d.shadowMatrix));
                glUniform1f(p.location(nm("directionalShadowNormalBias", i)), d.light->shadow.normalBias);
                glUniform1f(p.location(nm("directionalShadowBias", i)), d.light->shadow.bias);
                const glm::vec2 size(d.shadow->width, d.shadow->height);
                glUniform2fv(p.location(nm("directionalShadowMapSize", i)), 1, glm::value_ptr(size));
                glActiveTexture(GL_TEXTURE0 + GLenum(kShadowUnit + int(i)));
                glBindTexture(GL_TEXTURE_2D, d.shadow->depth.get());
                glUniform1i(p.location(plain("directionalShadowMap", i)), kShadowUnit + int(i));
            }
        }
        for (std::size_t i = 0; i < lights.point.size(); ++i) {
            const PointLight* l = lights.point[i];
            const glm::vec3 pos = glm::vec3(view * glm::vec4(l->worldPosition(), 1));
            glUniform3fv(p.location(nm("pointLightPosition", i)), 1, glm::value_ptr(pos));
            const glm::vec3 c = l->color * l->intensity;
            glUniform3fv(p.location(nm("pointLightColor", i)), 1, glm::value_ptr(c));
            glUniform1f(p.location(nm("pointLightDistance", i)), l->distance);
            glUniform1f(p.location(nm("pointLightDecay", i)), l->decay);
        }
        for (std::size_t i = 0; i < lights.hemisphere.size(); ++i) {
            const HemisphereLight* h = lights.hemisphere[i];
            const glm::vec3 wp = h->worldPosition();
            const glm::vec3 up = glm::dot(wp, wp) > 0 ? glm::normalize(view3 * glm::normalize(wp)) : view3 * glm::vec3(0, 1, 0);
            glUniform3fv(p.location(nm("hemisphereLightDirection", i)), 1, glm::value_ptr(up));
            const glm::vec3 sky = h->color * h->intensity, ground = h->groundColor * h->intensity;
            glUniform3fv(p.location(nm("hemisphereLightSkyColor", i)), 1, glm::value_ptr(sky));
            glUniform3fv(p.location(nm("hemisphereLightGroundColor", i)), 1, glm::value_ptr(ground));
        }
    }

    gl::Program& programFor(Material& mat, const FrameLights& lights, bool screen, bool receiveShadow) {
        gl::OutputVariant out{screen && desc.toneMapping && mat.toneMapped, screen && desc.srgbOutput};
        const std::string outKey = std::string(out.toneMapping ? "T" : "t") + (out.srgb ? "S" : "s");
        if (auto* s = dynamic_cast<StandardMaterial*>(&mat)) {
            gl::StandardVariant v;
            // Meshes that receive no shadow get a shader without the shadow lookups.
            v.lights = {int(lights.directional.size()), receiveShadow ? lights.shadows : 0, int(lights.point.size()),
                        int(lights.hemisphere.size())};
            v.map = bool(s->map);
            v.normalMap = bool(s->normalMap);
            v.aoMap = bool(s->aoMap);
            v.emissiveMap = bool(s->emissiveMap);
            v.flatShading = s->flatShading;
            v.doubleSided = s->side == Side::Double;
            v.backSide = s->side == Side::Back;
            v.vertexColors = s->vertexColors;
            v.hookDeclarations = s->hooks.declarations;
            v.hookDiffuse = s->hooks.diffuseColor;
            v.hookNormal = s->hooks.normal;
            std::string key = "std" + outKey + std::to_string(v.lights.directional) + "." + std::to_string(v.lights.shadows) +
                              "." + std::to_string(v.lights.point) + "." + std::to_string(v.lights.hemisphere) + "." +
                              char('0' + v.map) + char('0' + v.normalMap) + char('0' + v.aoMap) + char('0' + v.emissiveMap) +
                              char('0' + v.flatShading) + char('0' + v.doubleSided) + char('0' + v.backSide) +
                              char('0' + v.vertexColors) + "#" + s->hooks.key;
            return program(key, [&] { return std::make_pair(gl::standardVertex(v), gl::standardFragment(v, out)); });
        }
        if (dynamic_cast<SkyMaterial*>(&mat))
            return program("sky" + outKey, [&] { return std::make_pair(gl::skyVertex(), gl::skyFragment(out)); });
        bool map = false, colors = false;
        if (auto* b = dynamic_cast<BasicMaterial*>(&mat)) {
            map = bool(b->map);
            colors = b->vertexColors;
        } else if (auto* l = dynamic_cast<LineMaterial*>(&mat)) {
            colors = l->vertexColors;
        }
        const std::string key = "basic" + outKey + char('0' + map) + char('0' + colors);
        return program(key, [&] { return std::make_pair(gl::basicVertex(), gl::basicFragment(map, colors, out)); });
    }

    void setMaterialUniforms(gl::Program& p, Material& mat) {
        glUniform1f(p.location("opacity"), mat.opacity);
        if (auto* s = dynamic_cast<StandardMaterial*>(&mat)) {
            glUniform3fv(p.location("diffuse"), 1, glm::value_ptr(s->color));
            const glm::vec3 e = s->emissive * s->emissiveIntensity;
            glUniform3fv(p.location("emissive"), 1, glm::value_ptr(e));
            glUniform1f(p.location("roughness"), s->roughness);
            glUniform1f(p.location("metalness"), s->metalness);
            glUniform2fv(p.location("normalScale"), 1, glm::value_ptr(s->normalScale));
            glUniform1f(p.location("aoMapIntensity"), s->aoMapIntensity);
            int unit = 0;
            auto tex = [&](const char* name, const std::shared_ptr<Texture>& t) {
                if (!t) return;
                bindTexture(unit, t);
                glUniform1i(p.location(name), unit++);
            };
            tex("map", s->map);
            tex("normalMap", s->normalMap);
            tex("aoMap", s->aoMap);
            tex("emissiveMap", s->emissiveMap);
            if (s->hooks.bind) {
                ProgramUniforms u(p, [this](int un, const std::shared_ptr<Texture>& t) { bindTexture(un, t); }, kHookUnit);
                s->hooks.bind(u);
            }
        } else if (auto* sky = dynamic_cast<SkyMaterial*>(&mat)) {
            glUniform3fv(p.location("sunPosition"), 1, glm::value_ptr(sky->sunPosition));
            glUniform1f(p.location("rayleigh"), sky->rayleigh);
            glUniform1f(p.location("turbidity"), sky->turbidity);
            glUniform1f(p.location("mieCoefficient"), sky->mieCoefficient);
            glUniform1f(p.location("mieDirectionalG"), sky->mieDirectionalG);
            glUniform3fv(p.location("up"), 1, glm::value_ptr(sky->up));
            glUniform3f(p.location("skyOrigin"), 0, 0, 0);
        } else if (auto* b = dynamic_cast<BasicMaterial*>(&mat)) {
            glUniform3fv(p.location("diffuse"), 1, glm::value_ptr(b->color));
            if (b->map) {
                bindTexture(0, b->map);
                glUniform1i(p.location("map"), 0);
            }
        } else if (auto* l = dynamic_cast<LineMaterial*>(&mat)) {
            glUniform3fv(p.location("diffuse"), 1, glm::value_ptr(l->color));
        }
    }

    void draw(Mesh& mesh, Camera& camera, const FrameLights& lights, const glm::mat4& view, bool screen, const Frustum& frustum) {
        GeometryGpu& gpu = geometry(mesh.geometry);
        const GLenum mode = mesh.geometry->topology == Topology::Lines ? GL_LINES : GL_TRIANGLES;
        const Frustum* cull = mesh.frustumCulled ? &frustum : nullptr;
        const bool lookups = mesh.receiveShadow && underCasters(mesh.geometry->boundingBox(), mesh.worldMatrix(), lights);
        stats.shadowReceivers += lookups ? 1 : 0;
        if (lookups && cull && !gpu.chunks.empty()) {
            // Big receivers by chunk: only the chunks under casters pay for the lookups.
            auto under = [&](const Chunk& c) { return underCasters(c.box, mesh.worldMatrix(), lights); };
            useProgram(mesh, camera, lights, view, screen, false);
            drawGeometry(gpu, mode, mesh.worldMatrix(), cull, [&](const Chunk& c) { return !under(c); });
            useProgram(mesh, camera, lights, view, screen, true);
            drawGeometry(gpu, mode, mesh.worldMatrix(), cull, under);
            return;
        }
        useProgram(mesh, camera, lights, view, screen, lookups);
        drawGeometry(gpu, mode, mesh.worldMatrix(), cull);
    }

    void useProgram(Mesh& mesh, Camera& camera, const FrameLights& lights, const glm::mat4& view, bool screen, bool lookups) {
        Material& mat = *mesh.material;
        gl::Program& p = programFor(mat, lights, screen, lookups);
        p.use();
        glUniformMatrix4fv(p.location("modelMatrix"), 1, GL_FALSE, glm::value_ptr(mesh.worldMatrix()));
        glUniformMatrix4fv(p.location("viewMatrix"), 1, GL_FALSE, glm::value_ptr(view));
        glUniformMatrix4fv(p.location("projectionMatrix"), 1, GL_FALSE, glm::value_ptr(camera.projection()));
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(view * mesh.worldMatrix()));
        glUniformMatrix3fv(p.location("normalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform1i(p.location("isOrthographic"), camera.orthographic() ? 1 : 0);
        glUniform1f(p.location("toneMappingExposure"), desc.exposure);
        if (dynamic_cast<StandardMaterial*>(&mat)) setLightUniforms(p, lights, view);
        setMaterialUniforms(p, mat);
        setCulling(mat.side, false);
        if (mat.depthTest) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
        glDepthMask(mat.depthWrite ? GL_TRUE : GL_FALSE);
        if (mat.transparent) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        // Defaults for attributes the geometry lacks.
        if (mesh.geometry->normals.empty()) glVertexAttrib3f(1, 0, 0, 1);
        if (mesh.geometry->colors.empty()) glVertexAttrib3f(3, 1, 1, 1);
    }

    // localMargin >= 0: the caller reads only the covered part grown by that margin, so only that
    // part is cleared (clearing a whole multisampled half-float buffer is costly in software).
    void renderScene(Scene& scene, Camera& camera, bool screen, int width, int height, int localMargin = -1) {
        stats = {};
        ++frame;
        if (frame % 120 == 0) collectGarbage();
        scene.updateMatrixWorld();
        if (!camera.parent()) camera.updateMatrixWorld();
        std::vector<Mesh*> meshes;
        FrameLights lights;
        collect(scene, meshes, lights);

        GLint target = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
        glDisable(GL_FRAMEBUFFER_SRGB);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CCW);
        if (lights.shadows > 0) renderShadows(meshes, lights);

        const glm::mat4 view = camera.viewMatrix();
        const Frustum frustum(camera.projection() * view);
        std::vector<DrawItem> opaque, transparent;
        for (Mesh* m : meshes) {
            if (m->frustumCulled && !frustum.intersects(m->geometry->boundingSphere(), m->worldMatrix())) {
                ++stats.meshesCulled;
                continue;
            }
            const float depth = -(view * m->worldMatrix()[3]).z;
            (m->material->transparent ? transparent : opaque).push_back({m, depth});
        }
        std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.mesh->renderOrder != b.mesh->renderOrder) return a.mesh->renderOrder < b.mesh->renderOrder;
            return a.depth < b.depth;
        });
        std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.mesh->renderOrder != b.mesh->renderOrder) return a.mesh->renderOrder < b.mesh->renderOrder;
            return a.depth > b.depth;
        });
        stats.covered = {};
        const glm::mat4 viewProj = camera.projection() * view;
        for (const auto* list : {&opaque, &transparent})
            for (const DrawItem& d : *list) stats.covered = stats.covered.united(screenBounds(*d.mesh, viewProj, width, height));

        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
        glViewport(0, 0, width, height);
        const glm::vec4 clear = screen ? desc.clearColor : glm::vec4(srgbToLinear(glm::vec3(desc.clearColor)), desc.clearColor.a);
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        if (localMargin < 0) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (const PixelRect r = stats.covered.grown(localMargin).clampedTo(width, height); !r.empty()) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(r.x0, r.y0, r.width(), r.height());
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
        for (auto& d : opaque) draw(*d.mesh, camera, lights, view, screen, frustum);
        for (auto& d : transparent) draw(*d.mesh, camera, lights, view, screen, frustum);
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glActiveTexture(GL_TEXTURE0);
        // A light that is gone (or no longer casts) gives its map back: 4096 x 4096 maps are big.
        std::erase_if(shadowMaps, [this](const auto& e) { return e.second.lastUsed + 2 < frame; });
        stats.shadowMapsHeld = std::uint32_t(shadowMaps.size());
    }

    void collectGarbage() {
        std::erase_if(geometries, [](const auto& e) { return e.second.owner.expired(); });
        std::erase_if(textures, [](const auto& e) { return e.second.owner.expired(); });
    }
};

Renderer::Renderer(const RendererDesc& desc) : impl_(std::make_unique<Impl>()) {
    impl_->desc = desc;
    impl_->emptyVao = gl::makeVertexArray();
}

Renderer::~Renderer() = default;

RendererDesc& Renderer::settings() { return impl_->desc; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
void Renderer::collectGarbage() { impl_->collectGarbage(); }

void Renderer::render(Scene& scene, Camera& camera, int width, int height) {
    impl_->renderScene(scene, camera, true, width, height);
}

void Renderer::render(Scene& scene, Camera& camera, RenderTarget& target) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    target.bindForDrawing();
    impl_->renderScene(scene, camera, false, target.width(), target.height());
    target.resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

void Renderer::renderLocal(Scene& scene, Camera& camera, RenderTarget& target, int margin) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    target.bindForDrawing();
    impl_->renderScene(scene, camera, false, target.width(), target.height(), std::max(0, margin));
    target.resolve(impl_->stats.covered.grown(std::max(0, margin)));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

void Renderer::bindTexture(int unit, std::uint32_t texture) {
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(GL_TEXTURE_2D, texture);
}

void Renderer::drawFullscreen() {
    glBindVertexArray(impl_->emptyVao.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

} // namespace render
