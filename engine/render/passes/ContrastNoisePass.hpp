#pragma once
// Brightness-contrast followed by monochrome film noise blended by colour dodge, in one
// full-screen pass (both read only the pixel itself). It works on the chain's linear colour and,
// as the last pass, tone-maps and encodes like every pass to the screen.
//   c = rgb + (brightness - 0.5); c /= 1 - contrast (contrast > 0) or c *= 1 + contrast; rgb = c + 0.5
//   n = fract(sin(mod(dot(uv * (1 + t), (12.9898, 78.233)), pi)) * 43758.5453)
//   dodge per channel, alpha too: 0 if x < 0, 1 if n >= 1, else min(1, x / (1 - n)); x = mix(x, dodge, opacity)
#include "engine/render/passes/PostChain.hpp"

namespace render {

struct ContrastNoiseDesc {
    float brightness = 0;    // -1..1
    float contrast = 0;      // -1..1
    float noiseOpacity = 0;  // 0 draws no noise
};

class ContrastNoisePass final : public PostPass {
public:
    explicit ContrastNoisePass(const ContrastNoiseDesc& desc = {});
    ~ContrastNoisePass() override;
    void setSize(int, int) override {}
    void render(Renderer& renderer, TextureHandle input, int width, int height, const PassOutput& out) override;
    // Seconds of noise time; the grain changes with it.
    void advance(double seconds) { time_ += seconds; }
    double time() const { return time_; }
    ContrastNoiseDesc& settings() { return desc_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    ContrastNoiseDesc desc_;
    double time_ = 0;
};

} // namespace render
