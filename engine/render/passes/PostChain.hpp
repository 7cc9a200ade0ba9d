#pragma once
// A post-processing chain that takes over drawing a view: the scene is drawn into an off-screen
// half-float buffer (multisampled where the GL offers it), then each pass runs in order, the last
// one onto the screen (the framebuffer bound when render() is called), where colour is tone-mapped
// and encoded. With no pass, the scene is just tone-mapped onto the screen.
#include "engine/render/Renderer.hpp"

#include <memory>
#include <vector>

namespace render {

// Where a pass writes and how: to the screen it tone-maps and encodes like the materials do.
struct PassOutput {
    bool toScreen = false;
    bool toneMapping = true;
    bool srgb = true;
    float exposure = 1.2f;
    // The pixels the pass must produce (the scissor is set to it); its input is valid only there,
    // so reads are clamped into it. The whole target unless every pass of the chain is local.
    PixelRect region;
};

class PostPass {
public:
    virtual ~PostPass() = default;
    virtual void setSize(int width, int height) = 0;
    // Reads `input` (linear colour); draws into the framebuffer bound now.
    virtual void render(Renderer& renderer, TextureHandle input, int width, int height, const PassOutput& out) = 0;
    // True when the pass turns a pixel that has only clear colour around it into that colour,
    // tone-mapped and encoded as the output asks. A chain of such passes runs only over the part
    // of the view that meshes cover (with a margin of kLocalMargin pixels), and fills the rest
    // with the clear colour's result: on a software renderer, full-screen passes are the cost.
    virtual bool local() const { return false; }
    // How far a local pass may look from a pixel that differs from the clear colour.
    static constexpr int kLocalMargin = 24;
};

struct PostChainDesc {
    int samples = 8;  // clamped to what the GL offers
};

class PostChain {
public:
    explicit PostChain(const PostChainDesc& desc = {});
    ~PostChain();
    PostChain(const PostChain&) = delete;
    PostChain& operator=(const PostChain&) = delete;

    void add(std::unique_ptr<PostPass> pass);
    std::size_t size() const { return passes_.size(); }
    void setSize(int width, int height);
    int sceneSamples() const;
    // Draws `scene` through the chain onto the framebuffer bound now, sized as the last setSize.
    void render(Renderer& renderer, Scene& scene, Camera& camera);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<PostPass>> passes_;
};

// Draws its input unchanged (tone-mapped and encoded when it goes to the screen).
class CopyPass final : public PostPass {
public:
    CopyPass();
    ~CopyPass() override;
    void setSize(int, int) override {}
    void render(Renderer& renderer, TextureHandle input, int width, int height, const PassOutput& out) override;
    bool local() const override { return true; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace render
