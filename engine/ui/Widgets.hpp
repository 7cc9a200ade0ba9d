#pragma once
// The interface's controls, drawn into boxes computed with Layout.hpp. Each returns what the player
// did this frame; any animated state (hover fades) belongs to the caller, so a unit that goes away
// takes its state with it.
#include "engine/ui/Draw.hpp"
#include "engine/ui/Layout.hpp"
#include "engine/ui/TextBlock.hpp"
#include "engine/ui/Transition.hpp"

#include <imgui.h>

#include <string>
#include <string_view>

namespace ui {

// A window covering `r` with no decoration and no background, stacked in front of every layer begun
// before it in this frame. Always pair with endLayer(). `inputs` false lets the pointer through.
void beginLayer(const char* id, const Rect& r, bool inputs = true);
void endLayer();

// Reserves a box of `h` logical px at the cursor of the current window, spanning `w` (0: the
// remaining width), and returns it in screen coordinates.
Rect reserve(float h, float w = 0);

// A column laid out down the current window from the cursor: padding around it, `gap` between its
// items, each item spanning the column's inner width. Nest one column in another with nested().
class Flow {
public:
    // Starts at the current cursor height, between `x` and `x + w` (screen coordinates).
    Flow(float x, float w, const Edges& padding, float gap);
    ~Flow();
    Flow(const Flow&) = delete;
    Flow& operator=(const Flow&) = delete;
    // The box of the next item, `h` high.
    Rect next(float h);
    // Starts an item whose content is laid out by another Flow: returns its left edge and width.
    Rect nested();
    float innerX() const { return x_; }
    float innerWidth() const { return w_; }

private:
    void gapBefore();
    float x_, w_;
    Edges padding_;
    float gap_;
    bool first_ = true;
};

// A vertically scrolling region covering `r`; the content is laid out with reserve().
void beginScrollBody(const char* id, const Rect& r);
void endScrollBody();

// Opacity that eases between a resting and a hovered value.
class HoverFade {
public:
    HoverFade(float rest, float hover, double durationMs = 250, CubicBezier curve = kEaseInOut)
        : rest_(rest), hover_(hover), fade_(rest, durationMs, curve) {}
    // Sets the target from `hovered` (and `forceHover`, a selected state that looks hovered).
    float update(bool hovered, double nowMs, bool forceHover = false);
    void setRest(float rest) { rest_ = rest; }

private:
    float rest_, hover_;
    Transition fade_;
};

struct ButtonStyle {
    float fontSize = 32;
    float lineHeight = 48;
    ImVec4 text = hex(0xffffff);
    ImVec4 background{0, 0, 0, 0};  // transparent: no box
    float radius = 0;
    Edges padding;
    bool underline = false;
};

// Natural size of a button: its text plus padding.
ImVec2 buttonSize(std::string_view label, const ButtonStyle& style);
// A text button filling `r`, text centred both ways; hand pointer; `fade` gives its opacity.
// Returns true when clicked with the primary button.
bool button(const char* id, const Rect& r, std::string_view label, const ButtonStyle& style, HoverFade& fade);

struct ControlStyle {
    float fontSize = 16;
    float lineHeight = 24;
    ImVec4 text = hex(0x000000);
    ImVec4 accent = hex(0x8e001c);
    ImVec4 track = hex(0xf0ebeb);
};

// A horizontal slider across `r`. Returns true while the player moves it (`value` updated).
bool slider(const char* id, const Rect& r, float* value, float min, float max, const ControlStyle& style);
// A check box followed, `gap` px to its right, by `label`; the whole row toggles it.
bool checkboxRow(const char* id, const Rect& r, bool* checked, std::string_view label, float gap,
                 const ControlStyle& style);

struct NumberFieldResult {
    bool edited = false;       // the text changed this frame
    bool deactivated = false;  // the field lost the keyboard focus this frame
    bool active = false;       // the field has the keyboard focus
};
// A one-line field that takes a decimal number, with `padding` around the text and no focus outline.
// While the field is being edited ImGui keeps its own copy of the text; `replace` true puts `*text`
// into the field even then (the owner changed it, for instance to the number it reported).
NumberFieldResult numberField(const char* id, const Rect& r, std::string* text, float padding,
                              const ControlStyle& style, bool replace = false);

// Puts the keyboard focus on the next control drawn.
void focusNext();

} // namespace ui
