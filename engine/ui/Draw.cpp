/*
 * Turns the interface's boxes and colours into ImGui draw-list calls. The filled shapes, gradients
 * and images get their colours through packed(), which applies ImGui's current style alpha, so
 * OpacityScope fades them just by changing that alpha. Shadows are built from several calls to
 * roundedBox.
 */
#include "engine/ui/Draw.hpp"

#include <algorithm>

namespace ui {

ImU32 packed(const ImVec4& c) { return ImGui::GetColorU32(c); }

OpacityScope::OpacityScope(float opacity) {
    // Scales the alpha already in force, so 0.5 inside 0.5 gives 0.25.
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * std::clamp(opacity, 0.0f, 1.0f));
}
// Pops the top of ImGui's style stack, so style variables pushed inside the scope must be popped
// before it ends.
OpacityScope::~OpacityScope() { ImGui::PopStyleVar(); }

void roundedBox(ImDrawList* dl, const Rect& r, const ImVec4& colour, float radius) {
    dl->AddRectFilled(topLeft(r), bottomRight(r), packed(colour), radius);
}

void dropShadow(ImDrawList* dl, const Rect& r, const ShadowDesc& s) {
    const Rect base{r.x + s.offsetX, r.y + s.offsetY, r.w, r.h};
    if (s.blur <= 0) {
        roundedBox(dl, base, s.colour, s.radius);
        return;
    }
    // A blurred edge falls off over the blur radius, centred on the box's edge: layers from half the
    // radius inside to half outside, each adding an equal share of the alpha.
    const int layers = std::clamp(static_cast<int>(s.blur), 4, 24);
    ImVec4 c = s.colour;
    c.w = s.colour.w / static_cast<float>(layers) * 1.6f;
    for (int i = 0; i < layers; ++i) {
        // At least four layers keeps the divisor above zero. A blur of 10 gives ten layers, spread
        // from -5 to +5.
        const float spread = s.blur * (static_cast<float>(i) / static_cast<float>(layers - 1) - 0.5f);
        const Rect layer{base.x - spread, base.y - spread, base.w + 2 * spread, base.h + 2 * spread};
        // Inner layers of a small box can shrink to nothing: 6 wide at spread -5 is -4.
        if (layer.w <= 0 || layer.h <= 0) continue;
        roundedBox(dl, layer, c, std::max(0.0f, s.radius + spread));
    }
}

void verticalGradient(ImDrawList* dl, const Rect& r, const ImVec4& top, const ImVec4& bottom) {
    const ImU32 t = packed(top), b = packed(bottom);
    dl->AddRectFilledMultiColor(topLeft(r), bottomRight(r), t, t, b, b);
}

void tiledImage(ImDrawList* dl, ImTextureID texture, const Rect& r, float tileW, float tileH) {
    if (tileW <= 0 || tileH <= 0) return;
    // Texture coordinates run past 1 to repeat: a 300 wide box with 100 wide tiles ends at 3.
    dl->AddImage(texture, topLeft(r), bottomRight(r), ImVec2(0, 0), ImVec2(r.w / tileW, r.h / tileH),
                 packed(ImVec4(1, 1, 1, 1)));
}

void handPointerOver(const Rect& r) {
    const ImVec2 m = ImGui::GetIO().MousePos;
    if (r.contains(m.x, m.y)) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

} // namespace ui
