#include "engine/ui/InputFeed.hpp"

#include <bitset>

namespace ui {
namespace {

// ImGui reads only these; Num Lock and Caps Lock changing between two events must not split a run.
constexpr Uint16 kReadModifiers = KMOD_CTRL | KMOD_SHIFT | KMOD_ALT | KMOD_GUI;

bool isModifierKey(SDL_Scancode code) { return code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI; }

int buttonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

} // namespace

// What the current frame's run holds so far.
struct InputFeed::Run {
    std::bitset<512> keysRead;  // the keys ImGui reads as keys: its named keys and the modifiers
    std::bitset<512> keysChanged;
    std::bitset<5> buttonsChanged;
    bool modsRead = false;   // a key press, character, click or wheel turn read the modifiers
    bool typed = false;      // a key press or character
    bool pointerActed = false;  // a click or wheel turn at the current pointer position
};

void InputFeed::mapKeys(ImGuiIO& io) {
    const std::pair<ImGuiKey, SDL_Scancode> keys[] = {
        {ImGuiKey_Tab, SDL_SCANCODE_TAB}, {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
        {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
        {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN}, {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
        {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
        {ImGuiKey_End, SDL_SCANCODE_END}, {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
        {ImGuiKey_Delete, SDL_SCANCODE_DELETE}, {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
        {ImGuiKey_Space, SDL_SCANCODE_SPACE}, {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
        {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE}, {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
        {ImGuiKey_A, SDL_SCANCODE_A}, {ImGuiKey_C, SDL_SCANCODE_C}, {ImGuiKey_V, SDL_SCANCODE_V},
        {ImGuiKey_X, SDL_SCANCODE_X}, {ImGuiKey_Y, SDL_SCANCODE_Y}, {ImGuiKey_Z, SDL_SCANCODE_Z},
    };
    for (const auto& [key, code] : keys) io.KeyMap[key] = code;
}

bool InputFeed::push(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN: case SDL_KEYUP: case SDL_TEXTINPUT:
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEMOTION: case SDL_MOUSEWHEEL:
        queue_.push_back(event);
        return true;
    case SDL_WINDOWEVENT:
        if (event.window.event != SDL_WINDOWEVENT_LEAVE) return false;
        queue_.push_back(event);
        return true;
    default: return false;
    }
}

// Takes `e` into the run when one frame can still show it as it happened, and applies it.
bool InputFeed::take(const SDL_Event& e, Run& run, ImGuiIO& io) {
    switch (e.type) {
    case SDL_KEYDOWN: case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        const int code = e.key.keysym.scancode;
        const bool known = code >= 0 && code < static_cast<int>(keys_.size());
        const bool changes = known && keys_[code] != down;
        const Uint16 mods = e.key.keysym.mod & kReadModifiers;
        const bool press = down && !(known && isModifierKey(static_cast<SDL_Scancode>(code)));
        // A digit's press and release may share a frame: ImGui takes what it typed from the
        // character, never from the key. A key it reads as a key must be seen down for a frame.
        if (changes && run.keysChanged[code] && run.keysRead[code]) return false;
        if (mods != mods_ && run.modsRead) return false;
        if (press && run.pointerActed) return false;
        if (changes) {
            keys_[code] = down;
            run.keysChanged[code] = true;
        }
        mods_ = mods;
        if (press) run.modsRead = run.typed = true;
        return true;
    }
    case SDL_TEXTINPUT:
        if (run.pointerActed) return false;
        io.AddInputCharactersUTF8(e.text.text);
        run.modsRead = run.typed = true;
        return true;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: {
        const int b = buttonIndex(e.button.button);
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const ImVec2 at(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        const bool moves = at.x != pointer_.x || at.y != pointer_.y;
        if (b >= 0 && buttons_[b] != down && run.buttonsChanged[b]) return false;
        if (run.typed || (moves && run.pointerActed)) return false;
        if (b >= 0 && buttons_[b] != down) {
            buttons_[b] = down;
            run.buttonsChanged[b] = true;
        }
        pointer_ = at;
        pointerSeen_ = true;
        run.modsRead = run.pointerActed = true;
        return true;
    }
    case SDL_MOUSEMOTION: {
        const ImVec2 at(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        if (run.pointerActed && (at.x != pointer_.x || at.y != pointer_.y)) return false;
        pointer_ = at;
        pointerSeen_ = true;
        return true;
    }
    case SDL_MOUSEWHEEL:
        if (run.typed) return false;
        // One notch a step, as ImGui's own SDL back end counts it.
        if (e.wheel.x > 0) io.MouseWheelH += 1;
        if (e.wheel.x < 0) io.MouseWheelH -= 1;
        if (e.wheel.y > 0) io.MouseWheel += 1;
        if (e.wheel.y < 0) io.MouseWheel -= 1;
        run.modsRead = run.pointerActed = true;
        return true;
    case SDL_WINDOWEVENT:  // the pointer left the window: nothing is hovered any more
        if (run.pointerActed) return false;
        pointer_ = ImVec2(-FLT_MAX, -FLT_MAX);
        pointerSeen_ = true;
        return true;
    default: return true;
    }
}

const std::vector<SDL_Event>& InputFeed::feedFrame(ImGuiIO& io) {
    frame_.clear();
    Run run;
    for (int code : io.KeyMap)
        if (code >= 0 && code < static_cast<int>(keys_.size())) run.keysRead[code] = true;
    for (int code = SDL_SCANCODE_LCTRL; code <= SDL_SCANCODE_RGUI; ++code) run.keysRead[code] = true;
    // An empty run takes any event, so every frame moves the queue on.
    while (!queue_.empty() && take(queue_.front(), run, io)) {
        frame_.push_back(queue_.front());
        queue_.pop_front();
    }
    for (std::size_t i = 0; i < keys_.size(); ++i) io.KeysDown[i] = keys_[i];
    io.KeyCtrl = (mods_ & KMOD_CTRL) != 0;
    io.KeyShift = (mods_ & KMOD_SHIFT) != 0;
    io.KeyAlt = (mods_ & KMOD_ALT) != 0;
    io.KeySuper = (mods_ & KMOD_GUI) != 0;
    if (pointerSeen_) {
        for (std::size_t b = 0; b < buttons_.size(); ++b) io.MouseDown[b] = buttons_[b];
        io.MousePos = pointer_;
    }
    return frame_;
}

} // namespace ui
