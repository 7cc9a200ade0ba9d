#pragma once
// Drawing helpers over ImGui's draw lists: colours from #rrggbb, rounded boxes, the blurred drop
// shadow, vertical gradients and tiled images. Every colour is multiplied by the current opacity
// (ImGui's style alpha), so an OpacityScope fades everything drawn inside it, widgets included.
#include "engine/ui/Layout.hpp"

#include <imgui.h>

#include <cstdint>

namespace ui {

// #rrggbb plus an alpha from 0 to 1.
inline ImVec4 hex(std::uint32_t rgb, float alpha = 1.0f) {
    return ImVec4(static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
                  static_cast<float>(rgb & 0xff) / 255.0f, alpha);
}
// The colour with the current opacity applied, packed for a draw list.
ImU32 packed(const ImVec4& colour);

inline ImVec2 topLeft(const Rect& r) { return {r.x, r.y}; }
inline ImVec2 bottomRight(const Rect& r) { return {r.x + r.w, r.y + r.h}; }

// Multiplies the opacity of everything drawn while it lives (nests multiplicatively).
class OpacityScope {
public:
    explicit OpacityScope(float opacity);
    ~OpacityScope();
    OpacityScope(const OpacityScope&) = delete;
    OpacityScope& operator=(const OpacityScope&) = delete;
};

void roundedBox(ImDrawList* dl, const Rect& r, const ImVec4& colour, float radius = 0);

struct ShadowDesc {
    float offsetX = 0, offsetY = 0;
    float blur = 0;  // blur radius in pixels, as a box shadow's
    ImVec4 colour = hex(0x000000, 0.5f);
    float radius = 0;  // corner radius of the box that casts it
};
// A soft shadow under `r`, drawn as stacked rounded rectangles spreading over the blur radius.
void dropShadow(ImDrawList* dl, const Rect& r, const ShadowDesc& shadow);

// Vertical gradient from `top` to `bottom`.
void verticalGradient(ImDrawList* dl, const Rect& r, const ImVec4& top, const ImVec4& bottom);

// Repeats `texture` (which must sample with repeat wrapping) over `r`, one tile per tileW x tileH.
void tiledImage(ImDrawList* dl, ImTextureID texture, const Rect& r, float tileW, float tileH);

// Shows the hand pointer while the pointer is over `r` (call each frame).
void handPointerOver(const Rect& r);

} // namespace ui
