#include "engine/render/gl/GpuResources.hpp"

#include "engine/render/textures/MipLevel.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

namespace render::gl {

namespace {

template <class T>
void uploadAttribute(Buffer& buffer, GLuint location, const std::vector<T>& data, GLint components) {
    if (data.empty()) {
        buffer.reset();
        glDisableVertexAttribArray(location);
        return;
    }
    if (!buffer) buffer = makeBuffer();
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

// Whether the description holds pixels for its whole size (else a 1 x 1 white stand-in goes up).
bool hasPixels(const TextureDesc& d) {
    const int channels = d.shared ? d.channels : 4;
    const std::size_t row = std::size_t(std::max(d.width, 0)) * std::size_t(channels);
    return d.width > 0 && d.height > 0 && (channels == 3 || channels == 4) &&
           (d.shared ? d.shared != nullptr : d.rgba.size() >= row * std::size_t(d.height));
}

bool hasTextureStorage() {
    static const bool has = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
    return has;
}

void setSampling(const TextureDesc& d) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilter(d.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter(d.magFilter == Filter::Nearest ? Filter::Nearest : Filter::Linear));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, glWrap(d.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, glWrap(d.wrapT));
}

int mipLevels(const TextureDesc& d) {
    int levels = 1;
    if (d.minFilter == Filter::LinearMipmapLinear)
        while ((std::max(d.width, d.height) >> levels) > 0) ++levels;
    return levels;
}

// Rows the upload thread sends between two looks at its cancel flag: small enough that a
// texture dropped meanwhile stops it within a few milliseconds, big enough to cost nothing.
constexpr std::size_t kThreadBandTexels = std::size_t(1) << 22;

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Sends one level's pixels (`channels` a texel, rows top first) in bands of rows, flipped when the
// texture says so; false when the job was cancelled between two bands.
bool sendLevel(int level, int width, int height, int channels, bool flipY, const std::uint8_t* data,
               const UploadTicket& ticket) {
    const std::size_t row = std::size_t(width) * std::size_t(channels);
    const int bandRows = int(std::clamp<std::size_t>(kThreadBandTexels / std::size_t(width), 1, std::size_t(height)));
    std::vector<std::uint8_t> flipped(flipY ? row * std::size_t(bandRows) : 0);
    for (int y0 = 0; y0 < height; y0 += bandRows) {
        if (ticket.cancelled()) return false;
        const int rows = std::min(bandRows, height - y0);
        const std::uint8_t* pixels = data + row * std::size_t(y0);
        if (flipY) {
            // Texture row y is image row height - 1 - y.
            for (int y = 0; y < rows; ++y)
                std::copy_n(data + row * std::size_t(height - 1 - (y0 + y)), row, flipped.data() + row * std::size_t(y));
            pixels = flipped.data();
        }
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, y0, width, rows, channels == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    return true;
}

// The whole upload of one texture, on the upload thread: storage, rows in bands, mipmaps, fence.
// The storage allocation is a long single call (about a second for an 8192 x 8192 picture with
// its levels on the software renderer, most of it zero-filling fresh pages) that the game thread
// must never make itself. The levels are made here on the CPU (see MipLevel.hpp): made by the
// renderer they would hold up the game thread's drawing meanwhile.
bool uploadOnThread(const TextureDesc& d, int levels, ThreadedUpload& out, const UploadTicket& ticket) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    auto stop = [&] {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &name);
        glFlush();
        return false;
    };
    glTexStorage2D(GL_TEXTURE_2D, levels, d.srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, d.width, d.height);
    setSampling(d);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!sendLevel(0, d.width, d.height, d.channels, d.flipY, d.shared.get(), ticket)) return stop();
    if (levels > 1 && isPowerOfTwo(d.width) && isPowerOfTwo(d.height)) {
        std::vector<std::uint8_t> above;
        const std::uint8_t* source = d.shared.get();
        int w = d.width, h = d.height, channels = d.channels;
        for (int level = 1; level < levels; ++level) {
            if (ticket.cancelled()) return stop();
            std::vector<std::uint8_t> next = halveImage(source, w, h, channels, d.srgb);
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            channels = 4;
            if (!sendLevel(level, w, h, 4, d.flipY, next.data(), ticket)) return stop();
            above = std::move(next);
            source = above.data();
        }
    } else if (levels > 1) {
        // Odd sizes round down level by level, which the box average above does not follow.
        if (ticket.cancelled()) return stop();
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    return handOver(out, name);
}

} // namespace

GpuResources::~GpuResources() {
    // The pending uploads stop (or hand back what they finished) before the thread is joined.
    textures_.clear();
    uploads_.clear();
}

UploadWorker* GpuResources::worker() {
    if (!workerTried_) {
        workerTried_ = true;
        const UploadContextFactory& factory = uploadContextFactory();
        std::unique_ptr<UploadContext> context = factory ? factory() : nullptr;
        if (context) worker_ = std::make_unique<UploadWorker>(std::move(context));
        if (worker_ && worker_->ok()) {
            spdlog::info("Big textures go to the GPU on an upload thread with a shared GL context");
        } else {
            spdlog::info("Texture uploads stay on the game thread, in row bands: {}",
                         !factory   ? "no shared GL context is offered"
                         : !worker_ ? "the shared GL context could not be made"
                                    : "the upload thread could not use the shared GL context");
            worker_.reset();
        }
    }
    return worker_.get();
}

GeometryGpu& GpuResources::geometry(const std::shared_ptr<Geometry>& g) {
    GeometryGpu& gpu = geometries_[g.get()];
    if (gpu.vao && gpu.version == g->version() && !gpu.owner.expired()) return gpu;
    gpu.owner = g;
    gpu.version = g->version();
    if (!gpu.vao) gpu.vao = makeVertexArray();
    glBindVertexArray(gpu.vao.get());
    gpu.chunks.clear();
    const std::vector<std::uint32_t>* idx = &g->indices;
    // A layout made ahead (on a worker) is used once, if it still fits; then it is freed.
    std::shared_ptr<const ChunkLayout> made = g->takeChunkLayout();
    if (g->topology == Topology::Triangles && g->triangleCount() >= desc_.chunkTriangles) {
        const std::size_t perChunk = std::max<std::size_t>(1, desc_.trianglesPerChunk);
        if (!made || made->version != g->version() || made->trianglesPerChunk != perChunk)
            made = std::make_shared<const ChunkLayout>(layoutChunks(*g, perChunk));
        gpu.chunks = made->chunks;
        idx = &made->indices;
        uploadAttribute(gpu.positions, 0, made->positions, 3);
        uploadAttribute(gpu.normals, 1, made->normals, 3);
        uploadAttribute(gpu.uvs, 2, made->uvs, 2);
        uploadAttribute(gpu.colors, 3, made->colors, 3);
    } else {
        uploadAttribute(gpu.positions, 0, g->positions, 3);
        uploadAttribute(gpu.normals, 1, g->normals, 3);
        uploadAttribute(gpu.uvs, 2, g->uvs, 2);
        uploadAttribute(gpu.colors, 3, g->colors, 3);
    }
    gpu.indexed = !idx->empty();
    if (gpu.indexed) {
        if (!gpu.indices) gpu.indices = makeBuffer();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.get());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx->size() * 4), idx->data(), GL_STATIC_DRAW);
    }
    gpu.elementCount = GLsizei(gpu.indexed ? idx->size() : g->positions.size());
    glBindVertexArray(0);
    return gpu;
}

void GpuResources::bindTexture(int unit, const std::shared_ptr<Texture>& t) {
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    if (!t) {
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    TextureGpu& gpu = textures_[t.get()];
    if (stale(gpu, *t)) start(gpu, t, false);
    // Drawn before its upload ended: finished now, in this frame, never shown half-sent.
    if (gpu.threaded) collectThreaded(gpu, true);
    if (!gpu.complete) step(gpu, std::numeric_limits<std::size_t>::max());
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(GL_TEXTURE_2D, gpu.name.get());
}

bool GpuResources::stale(const TextureGpu& gpu, const Texture& t) const {
    return (!gpu.name && !gpu.threaded) || gpu.version != t.version() || gpu.owner.expired();
}

bool GpuResources::prepare(const std::shared_ptr<Texture>& t) {
    if (!t) return true;
    TextureGpu& gpu = textures_[t.get()];
    if (stale(gpu, *t)) {
        glActiveTexture(GL_TEXTURE0);
        start(gpu, t, true);
        if (!gpu.complete && std::find(uploads_.begin(), uploads_.end(), t.get()) == uploads_.end())
            uploads_.push_back(t.get());
    } else if (gpu.threaded) {
        collectThreaded(gpu, false);
    }
    return gpu.complete;
}

void GpuResources::collectThreaded(TextureGpu& gpu, bool wait) {
    bool failed = false;
    TextureName name = gpu.threaded.take(wait, failed);
    if (name) {
        gpu.name = std::move(name);
        gpu.rowsDone = std::numeric_limits<int>::max();
        gpu.levelsMade = gpu.levels;
        gpu.complete = true;
    } else if (failed) {
        // The thread gave up on it (it is stopping): this texture goes up in bands after all.
        const auto t = gpu.owner.lock();
        gpu.threaded.reset();
        if (t) start(gpu, t, false);
    }
}

void GpuResources::advanceUploads(std::size_t texels) {
    glActiveTexture(GL_TEXTURE0);
    // Those on the upload thread are only looked at: taken once their fence has passed.
    std::erase_if(uploads_, [this](const Texture* t) {
        const auto it = textures_.find(t);
        if (it == textures_.end() || it->second.owner.expired()) return true;
        if (it->second.threaded) collectThreaded(it->second, false);
        return it->second.complete;
    });
    std::size_t spent = 0;
    bool stepped = false;
    for (std::size_t i = 0; i < uploads_.size() && (!stepped || spent < texels);) {
        TextureGpu& gpu = textures_.find(uploads_[i])->second;
        if (gpu.threaded) {
            ++i;
            continue;
        }
        spent += step(gpu, texels > spent ? texels - spent : 1);
        stepped = true;
        if (gpu.complete) uploads_.erase(uploads_.begin() + std::ptrdiff_t(i));
    }
}

std::size_t GpuResources::uploadsPending() const {
    return std::size_t(std::count_if(uploads_.begin(), uploads_.end(), [this](const Texture* t) {
        const auto it = textures_.find(t);
        return it != textures_.end() && !it->second.complete && !it->second.owner.expired();
    }));
}

bool GpuResources::startThreaded(TextureGpu& gpu, const TextureDesc& d) {
    // Only shared pixels: they cannot change under the thread (a texture's own pixels may be
    // edited between frames). Small pictures go up in one frame's band anyway.
    if (!hasPixels(d) || !d.shared || !hasTextureStorage() ||
        std::size_t(d.width) * std::size_t(d.height) <= desc_.uploadTexelsPerFrame)
        return false;
    UploadWorker* w = worker();
    if (!w) return false;
    TextureDesc copy = d;  // the sampling and the shared pixels (a texture with shared pixels owns none)
    copy.rgba = {};
    auto result = std::make_shared<ThreadedUpload>();
    const int levels = gpu.levels;
    auto ticket = w->submit(
        [copy = std::move(copy), levels, result](const UploadTicket& self) { return uploadOnThread(copy, levels, *result, self); },
        [result] {
            deleteThreaded(*result);
            glFlush();
        });
    gpu.threaded = PendingUpload(*w, std::move(ticket), std::move(result));
    return true;
}

void GpuResources::start(TextureGpu& gpu, const std::shared_ptr<Texture>& t, bool allowThread) {
    const TextureDesc& d = t->desc();
    gpu.threaded.reset();
    gpu.owner = t;
    gpu.version = t->version();
    gpu.rowsDone = 0;
    gpu.levelsMade = 1;
    gpu.levels = mipLevels(d);
    gpu.complete = false;
    if (allowThread && startThreaded(gpu, d)) {
        gpu.name.reset();
        return;
    }
    gpu.name = makeTexture();  // immutable storage cannot be resized: a new name per upload
    glBindTexture(GL_TEXTURE_2D, gpu.name.get());
    if (!hasPixels(d)) {
        const std::uint8_t white[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        if (!d.rgba.empty() || d.shared) spdlog::warn("Texture data does not match its size {}x{}", d.width, d.height);
        if (d.minFilter == Filter::LinearMipmapLinear) glGenerateMipmap(GL_TEXTURE_2D);
        gpu.levels = 1;
        gpu.complete = true;
    } else {
        const GLenum format = d.srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
        if (hasTextureStorage()) {
            // Immutable storage is markedly faster to fill on the software renderer.
            glTexStorage2D(GL_TEXTURE_2D, gpu.levels, format, d.width, d.height);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), d.width, d.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
    }
    setSampling(d);
}

std::size_t GpuResources::step(TextureGpu& gpu, std::size_t texels) {
    const auto t = gpu.owner.lock();
    if (!t || gpu.complete) {
        gpu.complete = true;
        return 0;
    }
    const TextureDesc& d = t->desc();
    const bool whole = texels == std::numeric_limits<std::size_t>::max();
    const std::size_t width = std::size_t(d.width);
    std::size_t spent = 0;
    glBindTexture(GL_TEXTURE_2D, gpu.name.get());
    if (gpu.rowsDone < d.height) {
        const int left = d.height - gpu.rowsDone;
        const int rows = whole ? left : int(std::clamp<std::size_t>(texels / width, 1, std::size_t(left)));
        // Shared pixels (one decoded image behind several uses) may be RGB or RGBA; owned ones are RGBA.
        const int channels = d.shared ? d.channels : 4;
        const std::size_t row = width * std::size_t(channels);
        const std::uint8_t* source = d.shared ? d.shared.get() : d.rgba.data();
        const std::uint8_t* pixels = source + row * std::size_t(gpu.rowsDone);
        std::vector<std::uint8_t> flipped;
        if (d.flipY) {
            // Texture row y is image row height - 1 - y.
            flipped.resize(row * std::size_t(rows));
            for (int y = 0; y < rows; ++y)
                std::copy_n(source + row * std::size_t(d.height - 1 - (gpu.rowsDone + y)), row,
                            flipped.data() + row * std::size_t(y));
            pixels = flipped.data();
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, gpu.rowsDone, d.width, rows, channels == 3 ? GL_RGB : GL_RGBA,
                        GL_UNSIGNED_BYTE, pixels);
        gpu.rowsDone += rows;
        spent += std::size_t(rows) * width;
        if (!whole && (gpu.rowsDone < d.height || spent >= texels)) {
            gpu.complete = gpu.rowsDone == d.height && gpu.levelsMade >= gpu.levels;
            return spent;
        }
    }
    if (whole && gpu.levelsMade == 1 && gpu.levels > 1) {
        glGenerateMipmap(GL_TEXTURE_2D);
        gpu.levelsMade = gpu.levels;
    }
    // Split: one level a step, each made from the one above it, as a whole generation does.
    while (gpu.levelsMade < gpu.levels && (whole || spent == 0 || spent < texels)) {
        const int base = gpu.levelsMade - 1;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, base);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, base + 1);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
        spent += std::size_t(std::max(1, d.width >> base)) * std::size_t(std::max(1, d.height >> base));
        ++gpu.levelsMade;
    }
    gpu.complete = gpu.levelsMade >= gpu.levels;
    return spent;
}

void GpuResources::collectGarbage() {
    std::erase_if(geometries_, [](const auto& e) { return e.second.owner.expired(); });
    std::erase_if(textures_, [](const auto& e) { return e.second.owner.expired(); });
    std::erase_if(uploads_, [this](const Texture* t) { return !textures_.contains(t); });
}

void drawGeometry(const GeometryGpu& gpu, GLenum mode, const glm::mat4& world, const Frustum* frustum,
                  RenderStats& stats, const ChunkFilter& keep) {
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

} // namespace render::gl
