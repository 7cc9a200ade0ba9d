#pragma once
// The interface layer: one Dear ImGui context drawn over the 3D views, with the SDL2 and OpenGL3
// back ends and fonts rasterised by FreeType.
//
// Everything is laid out in logical pixels. On a display scaled to 150 % or 200 % the fonts are
// rasterised at that density and drawn back at logical size, so text keeps its proportions and
// stays sharp. The font sizes that depend on the window (such as 4vh) are rebuilt whenever the
// window's size or pixel ratio changes.
//
// Without a window (OverlayDesc::window null) the overlay runs headless: no back end and a size set
// by the caller. Input comes through processEvent as with a window; a caller that sends no pointer
// events may write ImGui's pointer fields itself, which is how most tests drive the widgets.
//
// Input reaches ImGui through an InputFeed, a run of events per frame, so a key's effect can come a
// frame or more after the key arrived. Whoever acts on keys beside the interface (menu shortcuts)
// does so from onKey, after the frame that handed the key to ImGui: only then is it known whether
// a text field had the keyboard at that key's moment.
#include "engine/ui/InputFeed.hpp"

#include <imgui.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {

struct OverlayDesc {
    SDL_Window* window = nullptr;  // null: headless
    void* glContext = nullptr;
    const char* glslVersion = "#version 330 core";
    // The interface font (TTF or OTF). Empty: ImGui's built-in font (tests, or a missing asset).
    std::vector<std::uint8_t> fontData;
    // Font sizes in logical px, and sizes in hundredths of the window height (4 for 4vh).
    std::vector<float> fontSizes = {16};
    std::vector<float> fontSizesVh;
    float defaultFontSize = 16;  // ImGui's own widgets, unless a caller pushes another font
    float headlessWidth = 1280, headlessHeight = 720;
    // Headless only: draw the interface with OpenGL into the framebuffer bound at endFrame() (a
    // current context is needed), so benchmarks pay for its pixels as the game does.
    bool headlessDraws = false;
};

class Overlay {
public:
    explicit Overlay(OverlayDesc desc);
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // Called after each frame for every key event that frame handed to ImGui, in arrival order;
    // `textFieldHadKeyboard` tells whether a text field was taking typing in that frame.
    using KeyHandler = std::function<void(const SDL_Event& key, bool textFieldHadKeyboard)>;
    void onKey(KeyHandler handler) { keyHandler_ = std::move(handler); }

    // Queues an SDL event for ImGui; input events reach it with the frame that can show them.
    void processEvent(const SDL_Event& event);
    // Input events still waiting for a frame: the owner should draw one soon.
    bool inputPending() const { return input_.pending() > 0; }
    // Starts a frame: refreshes the fonts when the size changed, then ImGui's NewFrame.
    void beginFrame(double deltaSeconds = 1.0 / 60.0);
    // Ends the frame and draws it into the bound framebuffer (headless: only finishes the frame).
    void endFrame();

    // The built font closest to `px` logical pixels (`vh`: in hundredths of the window height).
    ImFont* font(float px) const;
    ImFont* fontVh(float vh) const { return font(vh * height() / 100.0f); }

    float width() const { return width_; }
    float height() const { return height_; }
    float pixelRatio() const { return ratio_; }
    float vh(float n) const { return n * height_ / 100.0f; }
    float vw(float n) const { return n * width_ / 100.0f; }
    std::size_t fontRebuilds() const { return rebuilds_; }

    void setHeadlessSize(float w, float h, float pixelRatio = 1);
    // The overlay of the current ImGui context (set while an Overlay lives).
    static Overlay& current();

private:
    void measure();
    void rebuildFonts();

    OverlayDesc desc_;
    ImGuiContext* context_ = nullptr;
    bool backends_ = false;  // SDL and OpenGL back ends of a window
    bool glDraws_ = false;   // the OpenGL back end draws (with a window, or headless on request)
    float width_ = 0, height_ = 0, ratio_ = 1;
    float builtWidth_ = -1, builtHeight_ = -1, builtRatio_ = -1;
    std::vector<std::pair<float, ImFont*>> fonts_;  // logical size, font
    std::size_t rebuilds_ = 0;
    InputFeed input_;
    KeyHandler keyHandler_;
    std::vector<SDL_Event> fedKeys_;  // this frame's key events, for keyHandler_ after it
    std::uint64_t frameNumber_ = 0;   // for the input trace
};

} // namespace ui
