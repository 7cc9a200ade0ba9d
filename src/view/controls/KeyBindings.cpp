/*
 * Turns SDL key events into named key values and keeps a map of which bound keys are down. Each
 * event of the connected signal goes through handle, which names the key with keyValue and passes
 * it to keyDown or keyUp; the owner then reads the map through held. A focus loss or a change of
 * the menu store's inMainMenu clears the map.
 */
#include "src/view/controls/KeyBindings.hpp"

#include "state/Stores.hpp"

#include <SDL2/SDL_keyboard.h>

#include <cctype>

namespace game {

namespace {
// The keypad's digits and point type with Num Lock on; with it off they are the keys printed under them.
std::string keypadValue(SDL_Keycode k, bool numLock) {
    struct Pad { SDL_Keycode code; const char* typed; const char* navigation; };
    static constexpr Pad pads[] = {
        {SDLK_KP_0, "0", "Insert"}, {SDLK_KP_1, "1", "End"}, {SDLK_KP_2, "2", "ArrowDown"},
        {SDLK_KP_3, "3", "PageDown"}, {SDLK_KP_4, "4", "ArrowLeft"}, {SDLK_KP_5, "5", "Clear"},
        {SDLK_KP_6, "6", "ArrowRight"}, {SDLK_KP_7, "7", "Home"}, {SDLK_KP_8, "8", "ArrowUp"},
        {SDLK_KP_9, "9", "PageUp"}, {SDLK_KP_PERIOD, ".", "Delete"},
    };
    for (const Pad& p : pads)
        if (p.code == k) return numLock ? p.typed : p.navigation;
    return {};
}
} // namespace

std::string keyValue(const SDL_Keysym& key) {
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    const bool caps = (key.mod & KMOD_CAPS) != 0;
    const SDL_Keycode k = key.sym;
    // Keypad digits come first: they lie outside the printable range tested below and would end up
    // as SDL's own key names.
    if (std::string pad = keypadValue(k, (key.mod & KMOD_NUM) != 0); !pad.empty()) return pad;
    switch (k) {
    case SDLK_KP_PLUS: return "+";
    case SDLK_KP_MINUS: return "-";
    case SDLK_KP_MULTIPLY: return "*";
    case SDLK_KP_DIVIDE: return "/";
    case SDLK_ESCAPE: return "Escape";
    case SDLK_RETURN: case SDLK_KP_ENTER: return "Enter";
    case SDLK_SPACE: return " ";
    case SDLK_UP: return "ArrowUp";
    case SDLK_DOWN: return "ArrowDown";
    case SDLK_LEFT: return "ArrowLeft";
    case SDLK_RIGHT: return "ArrowRight";
    case SDLK_TAB: return "Tab";
    case SDLK_BACKSPACE: return "Backspace";
    default: break;
    }
    if (k >= SDLK_a && k <= SDLK_z) {
        const char c = char(k);
        // Shift and Caps Lock cancel each other, so both together give the lower-case letter.
        return std::string(1, shift != caps ? char(std::toupper(c)) : c);
    }
    if (k >= 32 && k < 127) {
        if (!shift) return std::string(1, char(k));
        // The two strings pair up by index: Shift+2 finds '2' at index 2 and returns '@'. An edit
        // to one needs the matching edit in the other.
        static const char* plain = "`1234567890-=[]\\;',./";
        static const char* shifted = "~!@#$%^&*()_+{}|:\"<>?";
        for (int i = 0; plain[i]; ++i)
            if (plain[i] == char(k)) return std::string(1, shifted[i]);
        return std::string(1, char(k));
    }
    return SDL_GetKeyName(k);
}

KeyBindings::KeyBindings(core::Signal<const SDL_Event&>& events, KeyBindingsParams params) : params_(std::move(params)) {
    releaseAll();
    events_ = events.connect([this](const SDL_Event& e) { handle(e); });
    auto& menu = state::stores().menu;
    // Opening or closing the menu starts the bindings afresh: no key stays held across it.
    menuWatch_ = state::watch({&menu}, [&menu] { return menu->inMainMenu; }, [this] { releaseAll(); });
}

bool KeyBindings::held(const std::string& key) const {
    auto it = held_.find(key);
    return it != held_.end() && it->second;
}

void KeyBindings::releaseAll() {
    // Creates the entry for each binding, so keys() lists them all, action keys included, before
    // any event.
    for (const auto& b : params_.bindings) held_[b.key] = false;
    for (auto& [k, v] : held_) v = false;
}

// On focus loss the key-up goes to another window, so a key down at that moment would otherwise
// stay held.
void KeyBindings::handle(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN) keyDown(keyValue(e.key.keysym));
    else if (e.type == SDL_KEYUP) keyUp(keyValue(e.key.keysym));
    else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
}

void KeyBindings::keyDown(const std::string& value) {
    if (state::stores().menu->inMainMenu && !params_.allowInMainmenu) return;
    for (const auto& b : params_.bindings) {
        if (b.key != value) continue;
        // Stops the repeats of a hold key; action keys are never marked held and so get past this
        // test each time.
        if (held(value)) return;
        if (b.handleKeyPress) b.handleKeyPress();
        else held_[value] = true;
        return;
    }
}

void KeyBindings::keyUp(const std::string& value) {
    // Runs while the menu is open too, and find() keeps unbound keys from gaining an entry.
    auto it = held_.find(value);
    if (it != held_.end()) it->second = false;
}

} // namespace game
