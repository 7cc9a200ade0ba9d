/*
 * Draws a scene into the window or an off-screen target. Each frame frees and uploads resources,
 * updates world matrices, collects visible meshes and lights, renders shadow maps, then culls,
 * sorts, clears and draws opaque meshes before transparent ones. Each draw picks a program by
 * material, lights and shadow lookups, and big meshes may be split by chunk so that only the parts
 * concerned pay for these. The public render calls differ in which framebuffer is bound, whether
 * output is made ready for the screen, and how much is cleared.
 */
#include "engine/render/Renderer.hpp"

#include "engine/render/gl/FrameLights.hpp"
#include "engine/render/gl/GpuResources.hpp"
#include "engine/render/gl/InstanceBuffers.hpp"
#include "engine/render/gl/MaterialPrograms.hpp"
#include "engine/render/gl/PointLightChoice.hpp"
#include "engine/render/gl/ShadowPass.hpp"
#include "engine/render/passes/FramebufferScope.hpp"
#include "engine/render/scene/Color.hpp"
#include "engine/render/scene/Frustum.hpp"
#include "engine/render/scene/Light.hpp"
#include "engine/render/scene/Mesh.hpp"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace render {

using gl::FrameLights;

namespace {

// A mesh that survived culling, with the distance of its origin in front of the eye as the sort
// key.
struct DrawItem {
    Mesh* mesh;
    float depth;
};

} // namespace

// The frame's draw: collects meshes and lights, runs the shadow pass, sorts, culls and draws with
// the material programs, reading GPU copies from the resource cache.
struct Renderer::Impl {
    // How a part of a mesh is drawn: the frame's point lights that reach it, and whether it does
    // its shadow lookups.
    struct PartKey {
        gl::PointLightMask lights = 0;
        bool lookups = false;
        bool operator==(const PartKey&) const = default;
        // Comparing lights first puts kinds with the same point lights next to each other once
        // sorted.
        bool operator<(const PartKey& o) const { return lights != o.lights ? lights < o.lights : lookups < o.lookups; }
    };

    RendererDesc desc;
    RenderStats stats;
    // Must stay declared after desc, which it is initialised from: members are built in
    // declaration order.
    gl::GpuResources resources{desc};
    gl::InstanceBuffers instanceBuffers;
    gl::ShadowPass shadowPass;
    gl::MaterialPrograms programs;
    gl::VertexArray emptyVao;
    // Raised once per renderScene and passed to the shadow pass both when it renders and when it
    // releases unused maps, so both calls must see the same value.
    std::uint64_t frame = 0;
    std::vector<PartKey> partKeys;  // per chunk of the mesh being drawn, kept to spare allocations

    // Gathers what can be drawn and what lights it. Meshes lacking a geometry or a material are
    // left out here, so later code dereferences both without checks.
    void collect(Scene& scene, std::vector<Mesh*>& meshes, FrameLights& lights) {
        std::vector<DirectionalLight*> shadowed, plain;
        scene.traverseVisible([&](Node& n) {
            switch (n.kind()) {
            case NodeKind::Mesh:
                if (auto& m = static_cast<Mesh&>(n); m.geometry && m.material && m.material->visible) meshes.push_back(&m);
                break;
            case NodeKind::DirectionalLight: {
                auto& d = static_cast<DirectionalLight&>(n);
                (d.castShadow && desc.shadows ? shadowed : plain).push_back(&d);
                break;
            }
            case NodeKind::PointLight: lights.point.push_back(static_cast<PointLight*>(&n)); break;
            case NodeKind::HemisphereLight: lights.hemisphere.push_back(static_cast<HemisphereLight*>(&n)); break;
            case NodeKind::Group:
            case NodeKind::Camera: break;
            }
        });
        // Shadow casters go first, and lights.shadows counts them: with two casters and one plain
        // light, entries 0 and 1 cast and the count is 2. With desc.shadows off, all lights land
        // in the plain list.
        for (auto* d : shadowed) lights.directional.push_back({d, nullptr, glm::mat4(1.0f)});
        for (auto* d : plain) lights.directional.push_back({d, nullptr, glm::mat4(1.0f)});
        lights.shadows = int(shadowed.size());
    }

    // The pixels a mesh can cover: its bounding box projected, with a pixel of margin for
    // rasterisation; the whole target when a corner lies behind the eye.
    static PixelRect screenBounds(const Mesh& m, const glm::mat4& viewProj, int w, int h) {
        const Box3 box = m.localBox();
        if (box.empty) return {};
        const glm::mat4 toClip = viewProj * m.worldMatrix();
        glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
        // The three low bits of i choose max or min per axis: i = 5 (binary 101) takes max x, min
        // y, max z.
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                                   (i & 4) ? box.max.z : box.min.z);
            const glm::vec4 clip = toClip * glm::vec4(corner, 1);
            // Dividing by a w at or below zero would put the corner in a meaningless place.
            // Written as a negated comparison so that a NaN also ends in the whole target.
            if (!(clip.w > 1e-6f)) return {0, 0, w, h};
            const glm::vec2 ndc = glm::vec2(clip) / clip.w;
            lo = glm::min(lo, ndc);
            hi = glm::max(hi, ndc);
        }
        // Keeps the conversion to int within range for corners far off screen. At a width of 800,
        // -2 becomes -400 and 2 becomes 1200, which clampedTo then cuts to the target.
        lo = glm::clamp(lo, -2.0f, 2.0f);
        hi = glm::clamp(hi, -2.0f, 2.0f);
        // At a width of 800, x from -0.5 to 0.5 covers 200 to 600, widened to 199 and 601. Row 0
        // is the bottom one, as glScissor expects.
        const PixelRect r{int(std::floor((lo.x * 0.5f + 0.5f) * float(w))) - 1, int(std::floor((lo.y * 0.5f + 0.5f) * float(h))) - 1,
                          int(std::ceil((hi.x * 0.5f + 0.5f) * float(w))) + 1, int(std::ceil((hi.y * 0.5f + 0.5f) * float(h))) + 1};
        return r.clampedTo(w, h);
    }

    // Draws one mesh in one of three ways: all instances at once, the whole geometry with one
    // program, or chunk by chunk grouped by PartKey. Lights and shadow lookups are first decided
    // for the whole mesh; chunks can only narrow that choice.
    void draw(Mesh& mesh, Camera& camera, const FrameLights& lights, const gl::PointLightReach& reach, const glm::mat4& view,
              bool screen, const Frustum& frustum) {
        const gl::GeometryGpu& gpu = resources.geometry(mesh.geometry);
        const GLenum mode = mesh.geometry->topology == Topology::Lines ? GL_LINES : GL_TRIANGLES;
        const Frustum* cull = mesh.frustumCulled ? &frustum : nullptr;
        const glm::mat4& world = mesh.worldMatrix();
        const bool lookups = mesh.receiveShadow && gl::ShadowPass::underCasters(mesh.localBox(), world, lights);
        stats.shadowReceivers += lookups ? 1 : 0;
        // Only the standard material is lit; the others take no light list at all.
        const bool lit = mesh.material->kind() == MaterialKind::Standard && reach.all() != 0;
        // With pointLightLists off, a lit mesh takes every kept light, whether or not it is in
        // reach.
        const gl::PointLightMask meshLights = !lit ? 0 : desc.pointLightLists ? reach.reaching(mesh.localBox(), world) : reach.all();
        if (const InstancedMesh* copies = mesh.instanced()) {
            // One program serves all copies, so lights and shadow lookups cannot differ between
            // them.
            useProgram(mesh, camera, withPointLights(lights, reach, meshLights), view, screen, lookups, true);
            stats.pointLitParts += meshLights != 0 ? 1 : 0;
            gl::drawInstances(gpu, instanceBuffers.instances(*copies), mode, stats);
            return;
        }
        // Splitting pays only when the answer can differ between chunks. Without shadow lookups
        // and per-mesh light lists, every chunk would get the same key. Meshes that opt out of
        // culling are also drawn whole.
        const bool byChunk = cull && !gpu.chunks.empty() && (lookups || (meshLights != 0 && desc.pointLightLists));
        if (!byChunk) {
            useProgram(mesh, camera, withPointLights(lights, reach, meshLights), view, screen, lookups);
            const std::uint32_t before = stats.chunksDrawn;
            gl::drawGeometry(gpu, mode, world, cull, stats);
            // A geometry without chunks, or drawn without culling, counts as one lit part.
            // Otherwise the chunks just drawn count: chunksDrawn going from 10 to 14 adds 4.
            if (meshLights != 0) stats.pointLitParts += gpu.chunks.empty() || !cull ? 1 : stats.chunksDrawn - before;
            return;
        }
        // Big meshes by chunk: only the chunks under casters pay for the shadow lookups, and only
        // those in a light's reach for that light. Chunks of one kind are drawn together.
        partKeys.resize(gpu.chunks.size());
        // The distinct keys among the chunks. Six chunks keyed A A B A B B give two kinds, hence
        // two program set-ups instead of six.
        std::vector<PartKey> kinds;
        for (std::size_t i = 0; i < gpu.chunks.size(); ++i) {
            const gl::Chunk& c = gpu.chunks[i];
            PartKey k;
            k.lookups = lookups && gl::ShadowPass::underCasters(c.box, world, lights);
            // The mask with meshLights keeps a chunk from using a light that the test of the whole
            // mesh ruled out.
            k.lights = meshLights != 0 && desc.pointLightLists ? reach.reaching(c.box, world) & meshLights : meshLights;
            partKeys[i] = k;
            if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
        }
        std::sort(kinds.begin(), kinds.end());
        const gl::Chunk* first = gpu.chunks.data();
        for (const PartKey& k : kinds) {
            useProgram(mesh, camera, withPointLights(lights, reach, k.lights), view, screen, k.lookups);
            const std::uint32_t before = stats.chunksDrawn;
            // The chunk's index comes from its address, so drawGeometry has to pass references to
            // the elements of gpu.chunks, not copies of them.
            gl::drawGeometry(gpu, mode, world, cull, stats, [&](const gl::Chunk& c) { return partKeys[std::size_t(&c - first)] == k; });
            if (k.lights != 0) stats.pointLitParts += stats.chunksDrawn - before;
        }
    }

    // The frame's lights with only the point lights of `mask`.
    static FrameLights withPointLights(const FrameLights& lights, const gl::PointLightReach& reach, gl::PointLightMask mask) {
        // Works on a copy because the full list is still needed for the next part or mesh.
        // Directional and hemisphere lights pass through unchanged.
        FrameLights out = lights;
        out.point = reach.pick(mask);
        return out;
    }

    // Selects the program and sets its uniforms along with culling, depth and blend state. All of
    // it is set at every call, so a draw does not depend on what the one before it left behind.
    void useProgram(Mesh& mesh, Camera& camera, const FrameLights& lights, const glm::mat4& view, bool screen, bool lookups,
                    bool instancing = false) {
        Material& mat = *mesh.material;
        // Tone mapping and sRGB encoding happen only on the way to the screen; an off-screen
        // target keeps linear, unmapped colour for later passes.
        const gl::OutputVariant out{screen && desc.toneMapping && mat.toneMapped, screen && desc.srgbOutput};
        gl::Program& p = programs.select(mat, lights, out, lookups, instancing);
        p.use();
        glUniformMatrix4fv(p.location("modelMatrix"), 1, GL_FALSE, glm::value_ptr(mesh.worldMatrix()));
        glUniformMatrix4fv(p.location("viewMatrix"), 1, GL_FALSE, glm::value_ptr(view));
        glUniformMatrix4fv(p.location("projectionMatrix"), 1, GL_FALSE, glm::value_ptr(camera.projection()));
        // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of (2,
        // 1, 1) multiplies a normal's x by 0.5, not 2.
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(view * mesh.worldMatrix()));
        glUniformMatrix3fv(p.location("normalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform1i(p.location("isOrthographic"), camera.orthographic() ? 1 : 0);
        glUniform1f(p.location("toneMappingExposure"), desc.exposure);
        if (mat.kind() == MaterialKind::Standard && !programs.isFallback(p))
            gl::MaterialPrograms::setLightUniforms(p, lights, view);
        programs.setMaterialUniforms(p, mat, resources);
        gl::setCulling(mat.side, false);
        if (mat.depthTest) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
        glDepthMask(mat.depthWrite ? GL_TRUE : GL_FALSE);
        if (mat.transparent) {
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.5 + 0.5 *
            // 0.5 = 0.75, where the colour factors would give only 0.5.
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
        // Every frame, not every so many: a frame of a big scene on the software renderer can take
        // a tenth of a second, and a world map's textures (hundreds of MB) must not outlive their
        // material by half a minute while the next view uploads its own.
        resources.collectGarbage();
        instanceBuffers.collectGarbage();
        // Texture uploads advance by a budget per frame, which spreads large ones over several
        // frames.
        resources.advanceUploads(desc.uploadTexelsPerFrame);
        scene.updateMatrixWorld();
        // A camera outside any tree is not reached by the scene's update, so its matrix is brought
        // up to date here.
        if (!camera.parent()) camera.updateMatrixWorld();
        std::vector<Mesh*> meshes;
        FrameLights lights;
        collect(scene, meshes, lights);
        // Counted before the weaker lights are dropped, so the figure can exceed the number of
        // lights used.
        stats.pointLights = std::uint32_t(lights.point.size());
        gl::keepStrongestPointLights(lights.point, camera);

        // The caller's framebuffer is the target. It is remembered now because the shadow pass may
        // bind others, and bound again before the clear.
        GLint target = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
        // The programs do the sRGB encoding themselves; leaving this on could encode a second
        // time.
        glDisable(GL_FRAMEBUFFER_SRGB);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CCW);
        profileBegin(desc.profile);
        // Gets every collected mesh, before the camera's culling, since a mesh out of view can
        // still cast a shadow into it.
        if (lights.shadows > 0) shadowPass.render(meshes, lights, resources, instanceBuffers, stats, frame);
        profileEnd(desc.profile, FramePass::Shadow);

        const glm::mat4 view = camera.viewMatrix();
        const Frustum frustum(camera.projection() * view);
        std::vector<DrawItem> opaque, transparent;
        for (Mesh* m : meshes) {
            if (m->frustumCulled && !frustum.intersects(m->localSphere(), m->worldMatrix())) {
                ++stats.meshesCulled;
                continue;
            }
            // Column 3 of the world matrix is the mesh's origin. The camera looks down -z, so an
            // origin at view z = -5 gets depth 5.
            const float depth = -(view * m->worldMatrix()[3]).z;
            (m->material->transparent ? transparent : opaque).push_back({m, depth});
        }
        // Nearest first within a renderOrder, so the depth test can reject hidden pixels before
        // they are shaded. The stable sort keeps scene order on ties.
        std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.mesh->renderOrder != b.mesh->renderOrder) return a.mesh->renderOrder < b.mesh->renderOrder;
            return a.depth < b.depth;
        });
        // Farthest first, because blending needs what lies behind to be drawn already.
        std::stable_sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.mesh->renderOrder != b.mesh->renderOrder) return a.mesh->renderOrder < b.mesh->renderOrder;
            return a.depth > b.depth;
        });
        // Has to be complete before the clear, which may be limited to this area; renderLocal
        // reads it again afterwards.
        stats.covered = {};
        const glm::mat4 viewProj = camera.projection() * view;
        for (const auto* list : {&opaque, &transparent})
            for (const DrawItem& d : *list) stats.covered = stats.covered.united(screenBounds(*d.mesh, viewProj, width, height));

        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
        glViewport(0, 0, width, height);
        // The clear colour is given in sRGB. Off-screen targets hold linear values, so there a
        // component of 0.5 becomes about 0.21; alpha is not converted.
        const glm::vec4 clear = screen ? desc.clearColor : glm::vec4(srgbToLinear(glm::vec3(desc.clearColor)), desc.clearColor.a);
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        // glClear obeys the depth mask, so with writes off the old depth values would stay.
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        if (localMargin < 0) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (const PixelRect r = stats.covered.grown(localMargin).clampedTo(width, height); !r.empty()) {
            // The scissor limits glClear to the covered part, and is switched off at once so that
            // it cannot clip the draws. When nothing is covered, nothing is cleared.
            glEnable(GL_SCISSOR_TEST);
            glScissor(r.x0, r.y0, r.width(), r.height());
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
        // Built from the list after keepStrongestPointLights, so its masks refer to the kept
        // lights only.
        const gl::PointLightReach reach(lights.point);
        for (auto& d : opaque) draw(*d.mesh, camera, lights, reach, view, screen, frustum);
        for (auto& d : transparent) draw(*d.mesh, camera, lights, reach, view, screen, frustum);
        profileEnd(desc.profile, FramePass::Scene);
        // Leaves plain state behind for whatever draws next; a depth mask left off by a
        // transparent mesh would otherwise hamper later clears.
        glBindVertexArray(0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glActiveTexture(GL_TEXTURE0);
        // A light that is gone (or no longer casts) gives its map back.
        shadowPass.releaseUnused(frame);
        // The counts are read after unused shadow maps were released, so they tell what is held
        // between frames.
        stats.programs = std::uint32_t(programs.size());
        stats.shadowMapsHeld = std::uint32_t(shadowPass.held());
        stats.texturesHeld = std::uint32_t(resources.texturesHeld());
        stats.geometriesHeld = std::uint32_t(resources.geometriesHeld());
    }

};

Renderer::Renderer(const RendererDesc& desc) : impl_(std::make_unique<Impl>()) {
    impl_->desc = desc;
    impl_->emptyVao = gl::makeVertexArray();
}

Renderer::~Renderer() = default;

// A live reference: changes count from the next render call on.
RendererDesc& Renderer::settings() { return impl_->desc; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
void Renderer::collectGarbage() {
    impl_->resources.collectGarbage();
    impl_->instanceBuffers.collectGarbage();
}

bool Renderer::prepare(const std::shared_ptr<Texture>& texture) { return impl_->resources.prepare(texture); }
std::size_t Renderer::uploadsPending() const { return impl_->resources.uploadsPending(); }

// Draws into whichever framebuffer is bound at the call, with output made for the screen.
void Renderer::render(Scene& scene, Camera& camera, int width, int height) {
    impl_->renderScene(scene, camera, true, width, height);
}

void Renderer::render(Scene& scene, Camera& camera, RenderTarget& target) {
    const FramebufferScope restore;
    // Must come before renderScene, which takes the framebuffer bound at that moment as its
    // target.
    target.bindForDrawing();
    impl_->renderScene(scene, camera, false, target.width(), target.height());
    target.resolve();
    profileEnd(impl_->desc.profile, FramePass::Resolve);
}

void Renderer::renderLocal(Scene& scene, Camera& camera, RenderTarget& target, int margin) {
    const FramebufferScope restore;
    target.bindForDrawing();
    // A negative margin would mean "clear everything" to renderScene, so it is raised to 0. Pixels
    // beyond the covered part and its margin are not cleared, and the caller must not read them.
    impl_->renderScene(scene, camera, false, target.width(), target.height(), std::max(0, margin));
    target.resolve(impl_->stats.covered.grown(std::max(0, margin)));
    profileEnd(impl_->desc.profile, FramePass::Resolve);
}

void Renderer::bindTexture(int unit, TextureHandle texture) {
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(GL_TEXTURE_2D, texture.name);
}

void Renderer::drawFullscreen() {
    // A core profile refuses to draw without a vertex array, even an empty one. The three vertices
    // carry no attributes, so the program in use must work out their positions from the vertex
    // number.
    glBindVertexArray(impl_->emptyVao.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

} // namespace render
