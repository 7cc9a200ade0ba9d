#include "engine/render/gl/ShadowPass.hpp"

#include "engine/render/gl/Shaders.hpp"
#include "engine/render/passes/FramebufferScope.hpp"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace render::gl {

namespace {

// The texels of a shadow map that a caster's bounding sphere can cover, with a texel of margin.
TexelRect texelBounds(const Mesh& m, const glm::mat4& viewProj, int w, int h) {
    const Sphere s = m.localSphere();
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

} // namespace

namespace {

void setDepthSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

// Storage and sampling of a depth map; bound to GL_TEXTURE_2D on return.
GLuint allocateDepth(int w, int h) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    setDepthSampling();
    return name;
}

// Attaches `depth` to `fbo` (bound on return) as its only buffer.
void attachDepth(GLuint fbo, GLuint depth) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
}

// Makes `depth` the map's storage, with the map's own framebuffer around it (bound on return).
void adoptDepth(ShadowMap& sm, TextureName depth) {
    sm.depth = std::move(depth);
    sm.fbo = makeFramebuffer();
    attachDepth(sm.fbo.get(), sm.depth.get());
}

void clearDepth(int w, int h) {
    glViewport(0, 0, w, h);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
}

// On the upload thread: a cleared depth map. Making the storage is one long call on the software
// renderer (about 150 ms for 4096 x 4096, zero-filling fresh pages) that a frame should not wait
// for. Framebuffers are not shared between contexts, so the clear goes through one of its own.
bool depthMapOnThread(int w, int h, ThreadedUpload& out) {
    const GLuint name = allocateDepth(w, h);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    attachDepth(fbo, name);
    clearDepth(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return handOver(out, name);
}

} // namespace

bool ShadowPass::mapFor(ShadowMap& sm, const DirectionalLight& light, std::uint64_t frame, GpuResources& gpu,
                        bool needed) {
    sm.lastUsed = frame;
    const int w = std::max(1, light.shadow.mapWidth), h = std::max(1, light.shadow.mapHeight);
    if (sm.width != w || sm.height != h) {
        // A map of another size is freed (or its job stopped) here.
        sm.pending.reset();
        sm.depth.reset();
        sm.fbo.reset();
        sm.width = w;
        sm.height = h;
        sm.dirty = {};
    }
    if (sm.depth) return true;
    if (!sm.pending) {
        if (UploadWorker* worker = gpu.worker()) {
            auto result = std::make_shared<ThreadedUpload>();
            auto ticket = worker->submit([w, h, result](const UploadTicket&) { return depthMapOnThread(w, h, *result); },
                                         [result] {
                                             deleteThreaded(*result);
                                             glFlush();
                                         });
            sm.pending = PendingUpload(*worker, std::move(ticket), std::move(result));
        }
    }
    const render::FramebufferScope restore;
    if (sm.pending) {
        bool failed = false;
        TextureName name = sm.pending.take(needed, failed);
        if (!name && !failed) return false;  // still on its way, and not needed yet
        if (name) {
            adoptDepth(sm, std::move(name));
            return true;
        }
    }
    // No upload thread (or it gave up on this map): made here, but only once a caster needs it.
    if (!needed) return false;
    adoptDepth(sm, TextureName(allocateDepth(w, h)));
    clearDepth(w, h);
    return true;
}

bool ShadowPass::underCasters(const Box3& box, const glm::mat4& toWorld, const FrameLights& lights) {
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

void ShadowPass::render(const std::vector<Mesh*>& meshes, FrameLights& lights, GpuResources& gpu, InstanceBuffers& instances,
                        RenderStats& stats, std::uint64_t frame) {
    const render::FramebufferScope restore;
    if (!depthProgram_) depthProgram_ = std::make_unique<Program>(depthVertex(), depthFragment());
    if (!instancedDepthProgram_) instancedDepthProgram_ = std::make_unique<Program>(depthVertex(true), depthFragment());
    for (int i = 0; i < lights.shadows; ++i) {
        auto& entry = lights.directional[std::size_t(i)];
        DirectionalLight& light = *entry.light;
        ShadowMap& sm = maps_[&light];
        entry.shadow = &sm;
        light.updateShadowCamera();
        OrthographicCamera& cam = light.shadow.camera;
        const glm::mat4 viewProj = cam.projection() * cam.viewMatrix();
        const glm::mat4 bias(glm::vec4(0.5f, 0, 0, 0), glm::vec4(0, 0.5f, 0, 0), glm::vec4(0, 0, 0.5f, 0),
                             glm::vec4(0.5f, 0.5f, 0.5f, 1));
        entry.shadowMatrix = bias * viewProj;
        const bool update = light.shadow.autoUpdate || light.shadow.needsUpdate;
        const Frustum frustum(viewProj);
        std::vector<Mesh*> casters;
        TexelRect drawn;
        if (update) {
            for (Mesh* m : meshes) {
                if (!m->castShadow || m->geometry->topology != Topology::Triangles) continue;
                if (m->frustumCulled && !frustum.intersects(m->localSphere(), m->worldMatrix())) continue;
                casters.push_back(m);
                drawn.unite(texelBounds(*m, viewProj, std::max(1, light.shadow.mapWidth), std::max(1, light.shadow.mapHeight)));
            }
        }
        // Without a map (still being made) nothing is looked up: right as long as nothing casts.
        if (!mapFor(sm, light, frame, gpu, !casters.empty()) || !update) continue;
        light.shadow.needsUpdate = false;
        ++stats.shadowMaps;
        glBindFramebuffer(GL_FRAMEBUFFER, sm.fbo.get());
        glViewport(0, 0, sm.width, sm.height);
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
        for (Program* p : {depthProgram_.get(), instancedDepthProgram_.get()}) {
            p->use();
            glUniformMatrix4fv(p->location("viewProjection"), 1, GL_FALSE, glm::value_ptr(viewProj));
        }
        Program* current = nullptr;
        for (Mesh* m : casters) {
            const InstancedMesh* copies = m->instanced();
            Program* p = copies ? instancedDepthProgram_.get() : depthProgram_.get();
            if (p != current) {
                p->use();
                current = p;
            }
            setCulling(m->material->side, true);
            glUniformMatrix4fv(p->location("modelMatrix"), 1, GL_FALSE, glm::value_ptr(m->worldMatrix()));
            if (copies) drawInstances(gpu.geometry(m->geometry), instances.instances(*copies), GL_TRIANGLES, stats);
            else drawGeometry(gpu.geometry(m->geometry), GL_TRIANGLES, m->worldMatrix(), m->frustumCulled ? &frustum : nullptr,
                              stats);
        }
    }
}

void ShadowPass::releaseUnused(std::uint64_t frame) {
    std::erase_if(maps_, [frame](const auto& e) { return e.second.lastUsed + 2 < frame; });
}

} // namespace render::gl
