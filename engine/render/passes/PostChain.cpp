/*
 * Draws the scene into a half-float target, then hands its texture from pass to pass through two
 * alternating targets until the last pass writes to the framebuffer bound on entry. Targets are
 * made by the first render() that needs them and resized by setSize() from then on. When all
 * passes are local, they run only in a scissored region around what the scene covered, and the
 * rest gets the clear colour's result. CopyPass stands in when no pass was added.
 */
#include "engine/render/passes/PostChain.hpp"

#include "engine/render/gl/GlObjects.hpp"
#include "engine/render/gl/Program.hpp"
#include "engine/render/gl/Shaders.hpp"
#include "engine/render/passes/FramebufferScope.hpp"
#include "engine/render/scene/Color.hpp"

#include <algorithm>
#include <map>

namespace render {

struct PostChain::Impl {
    PostChainDesc desc;
    int width = 1, height = 1;
    std::unique_ptr<RenderTarget> scene;
    std::unique_ptr<RenderTarget> ping, pong;
    CopyPass copy;
};

PostChain::PostChain(const PostChainDesc& desc) : impl_(std::make_unique<Impl>()) { impl_->desc = desc; }
PostChain::~PostChain() = default;

void PostChain::add(std::unique_ptr<PostPass> pass) {
    // A pass added late learns the current size here; before the first setSize() that is 1 x 1.
    pass->setSize(impl_->width, impl_->height);
    passes_.push_back(std::move(pass));
}

void PostChain::setSize(int w, int h) {
    // A view of 0 x 0 is held at 1 x 1, so the targets keep a valid size.
    impl_->width = std::max(1, w);
    impl_->height = std::max(1, h);
    if (impl_->scene) impl_->scene->resize(impl_->width, impl_->height);
    if (impl_->ping) impl_->ping->resize(impl_->width, impl_->height);
    if (impl_->pong) impl_->pong->resize(impl_->width, impl_->height);
    for (auto& p : passes_) p->setSize(impl_->width, impl_->height);
}

int PostChain::sceneSamples() const { return impl_->scene ? impl_->scene->samples() : 0; }

void PostChain::render(Renderer& renderer, Scene& scene, Camera& camera) {
    auto& I = *impl_;
    if (!I.scene)
        I.scene = std::make_unique<RenderTarget>(
            RenderTargetDesc{I.width, I.height, ColorFormat::RGBA16F, I.desc.samples, true, true});
    std::vector<PostPass*> passes;
    for (auto& p : passes_) passes.push_back(p.get());
    if (passes.empty()) passes.push_back(&I.copy);
    // A pass reads one target while it writes the other, so two are enough for a chain of any
    // length: one pass needs none, two passes need ping, three or more need both.
    for (std::size_t i = 0; i + 1 < passes.size() && i < 2; ++i) {
        auto& slot = i == 0 ? I.ping : I.pong;
        if (!slot)
            slot = std::make_unique<RenderTarget>(RenderTargetDesc{I.width, I.height, ColorFormat::RGBA16F, 0, false, true});
    }
    const bool buffersComplete = I.scene->complete() && (!I.ping || I.ping->complete()) && (!I.pong || I.pong->complete());
    if (!buffersComplete) {
        // Without its buffers the chain cannot run: the scene goes straight to the screen, with
        // the materials' own tone mapping, rather than not at all. The targets logged why.
        renderer.render(scene, camera, I.width, I.height);
        return;
    }
    // Taken before the scene is drawn, because drawing into the chain's own targets changes the
    // binding.
    const FramebufferScope screen;
    const PixelRect whole{0, 0, I.width, I.height};
    const bool local = std::all_of(passes.begin(), passes.end(), [](const PostPass* p) { return p->local(); });
    if (local) renderer.renderLocal(scene, camera, *I.scene, PostPass::kLocalMargin);
    else renderer.render(scene, camera, *I.scene);
    // A full-screen pass replaces what its target holds: depth testing could reject it, and
    // blending would mix in old contents.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    const RendererDesc& s = renderer.settings();
    // The covered area is read after the scene is drawn. Growing it by 24 pixels keeps the
    // surroundings a pass may alter: a span of 100 to 200 becomes 76 to 224, then is cut to the
    // view.
    const PixelRect region =
        local ? renderer.stats().covered.grown(PostPass::kLocalMargin).clampedTo(I.width, I.height) : whole;
    TextureHandle input = I.scene->colorTexture();
    if (region != whole) {
        // What the passes make of the clear colour, everywhere they do not run.
        screen.rebind(I.width, I.height);
        // The fill takes the same steps as a pass to the screen, in the same order: linear colour,
        // tone mapping with exposure, then encoding. Otherwise a seam would show at the region's
        // border.
        glm::vec3 c = srgbToLinear(glm::vec3(s.clearColor));
        if (s.toneMapping) c = acesFilmic(c, s.exposure);
        if (s.srgbOutput) c = linearToSrgb(c);
        glClearColor(c.r, c.g, c.b, std::clamp(s.clearColor.a, 0.0f, 1.0f));
        // glClear is limited by the scissor, so it must be off for the fill to reach the whole
        // view.
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        // With nothing covered the fill is already the finished picture, so the passes are
        // skipped.
        if (region.empty()) {
            glEnable(GL_DEPTH_TEST);
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        glScissor(region.x0, region.y0, region.width(), region.height());
    }
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const bool last = i + 1 == passes.size();
        PassOutput out{last, s.toneMapping, s.srgbOutput, s.exposure, region};
        RenderTarget* target = nullptr;
        if (!last) {
            // With three passes, pass 0 writes ping, pass 1 reads ping and writes pong, and pass 2
            // reads pong and writes to the screen.
            target = ((i % 2 == 0) ? I.ping : I.pong).get();
            target->bindForDrawing();
        } else {
            screen.rebind(I.width, I.height);
        }
        passes[i]->render(renderer, input, I.width, I.height, out);
        if (target) input = target->colorTexture();
    }
    profileEnd(s.profile, FramePass::Post);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
}

namespace {

std::string copyFragment(const PassOutput& out) {
    std::string s = "#version 330 core\n" + gl::outputFunctions();
    s += "in vec2 vUv;\nout vec4 fragColor;\nuniform sampler2D inputBuffer;\nvoid main() {\n"
         "    vec4 outColor = texelFetch(inputBuffer, ivec2(gl_FragCoord.xy), 0);\n";
    // Colour stays linear between passes; only the output to the screen is tone-mapped and
    // encoded, so neither is applied twice.
    if (out.toScreen && out.toneMapping) s += "    outColor.rgb = acesFilmicToneMapping(outColor.rgb);\n";
    if (out.toScreen && out.srgb) s += "    outColor = sRGBTransferOETF(outColor);\n";
    s += "    fragColor = vec4(outColor.rgb, clamp(outColor.a, 0.0, 1.0));\n}\n";
    return s;
}

} // namespace

struct CopyPass::Impl {
    std::map<int, std::unique_ptr<gl::Program>> programs;
};

CopyPass::CopyPass() : impl_(std::make_unique<Impl>()) {}
CopyPass::~CopyPass() = default;

void CopyPass::render(Renderer& renderer, TextureHandle input, int, int, const PassOutput& out) {
    // The flags change the shader's text and so select the program; exposure is a uniform and
    // needs no bit.
    const int key = (out.toScreen ? 1 : 0) | (out.toneMapping ? 2 : 0) | (out.srgb ? 4 : 0);
    auto& p = impl_->programs[key];
    if (!p) p = std::make_unique<gl::Program>(gl::fullscreenVertex(), copyFragment(out));
    p->use();
    Renderer::bindTexture(0, input);
    glUniform1i(p->location("inputBuffer"), 0);
    glUniform1f(p->location("toneMappingExposure"), out.exposure);
    renderer.drawFullscreen();
}

} // namespace render
