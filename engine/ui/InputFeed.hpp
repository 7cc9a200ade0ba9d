#pragma once
// Hands the window's input to Dear ImGui one frame at a time, without losing or reordering any of it.
//
// ImGui 1.86 reads input as one state per frame: which keys and buttons are down, one set of
// modifiers, one pointer position, and the characters typed. Events that pile up between two frames
// (fast typing, xdotool, a machine busy for a moment) can say more than one such state holds: a key
// pressed and let go again, Ctrl released right after its shortcut key, a click followed by typing.
// Fed all at once, ImGui sees only where the pile ends, and the press, the modifier or the order is
// gone. The feed keeps the events in arrival order and gives each frame the longest run of them that
// one frame shows exactly as it happened; the rest waits for the next frames.
//
// A run ends before an event that would
//  - change a key that ImGui reads as a key (its named keys in io.KeyMap, the modifiers) or a mouse
//    button a second time (a tap becomes a press in one frame, the release in the next); other
//    keys, such as digits, type through their characters, so their taps share a frame,
//  - change the modifiers after something that reads them (a key press, a character, a click, the
//    wheel): that thing is seen with the modifiers of its own moment,
//  - mix typing and clicking (a click that moves the focus, then digits: the digits go where the
//    click put the focus),
//  - move the pointer after a click or a turn of the wheel (each acts where it happened).
// Every frame takes at least one event, so the queue always drains.
#include <imgui.h>

#include <SDL2/SDL_events.h>

#include <array>
#include <deque>
#include <vector>

namespace ui {

class InputFeed {
public:
    // Points ImGui's named keys (Tab, arrows, Backspace, A for select-all...) at SDL scancodes.
    static void mapKeys(ImGuiIO& io);

    // Queues an input event (keys, text, pointer); false for the events the feed leaves alone.
    bool push(const SDL_Event& event);
    // Before ImGui::NewFrame: applies the next run of events to `io` and returns that run, in order.
    // The pointer fields are written only once a pointer event came through the feed, so a caller
    // that drives the pointer itself (a test without a window) keeps that control.
    const std::vector<SDL_Event>& feedFrame(ImGuiIO& io);
    // Events still waiting for a frame.
    std::size_t pending() const { return queue_.size(); }

private:
    struct Run;
    bool take(const SDL_Event& e, Run& run, ImGuiIO& io);

    std::deque<SDL_Event> queue_;
    std::vector<SDL_Event> frame_;
    std::array<bool, 512> keys_{};
    Uint16 mods_ = 0;
    std::array<bool, 5> buttons_{};
    ImVec2 pointer_{-FLT_MAX, -FLT_MAX};
    bool pointerSeen_ = false;
};

} // namespace ui
