#pragma once
// SMAA 1x anti-aliasing, medium preset: colour edge detection (threshold 0.1, local contrast
// factor 2), blending weights with 8 orthogonal search steps (no diagonals, no corner rounding),
// neighbourhood blending. Lookup tables come from SmaaTextures.
#include "engine/render/passes/PostChain.hpp"

namespace render {

class SmaaPass final : public PostPass {
public:
    SmaaPass();
    ~SmaaPass() override;
    void setSize(int width, int height) override;
    void render(Renderer& renderer, TextureHandle input, int width, int height, const PassOutput& out) override;
    // Searches reach 20 pixels from an edge, within PostPass::kLocalMargin.
    bool local() const override { return true; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace render
