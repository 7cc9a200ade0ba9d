#pragma once
// Drives the interface without a window: a headless overlay, frames on demand, and a pointer that
// moves and clicks as a player's would (press in one frame, release in the next).
#include "engine/ui/Overlay.hpp"
#include "engine/ui/Widgets.hpp"

#include <functional>

namespace testing_ui {

class HeadlessUi {
public:
    explicit HeadlessUi(float w = 1280, float h = 720)
        : overlay_(ui::OverlayDesc{.fontSizes = {16, 18.7f, 24, 32, 64}, .fontSizesVh = {4}, .headlessWidth = w,
                                   .headlessHeight = h}) {}

    // One frame: `draw` runs inside a full-window layer.
    void frame(const std::function<void()>& draw) {
        overlay_.beginFrame();
        ui::beginLayer("##test", {0, 0, overlay_.width(), overlay_.height()});
        draw();
        ui::endLayer();
        overlay_.endFrame();
    }
    void pointer(float x, float y) { ImGui::GetIO().MousePos = ImVec2(x, y); }
    // Moves there, presses and releases the primary button, one frame each.
    void click(float x, float y, const std::function<void()>& draw) {
        pointer(x, y);
        frame(draw);
        ImGui::GetIO().MouseDown[0] = true;
        frame(draw);
        ImGui::GetIO().MouseDown[0] = false;
        frame(draw);
    }
    ui::Overlay& overlay() { return overlay_; }

private:
    ui::Overlay overlay_;
};

} // namespace testing_ui
