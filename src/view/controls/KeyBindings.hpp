#pragma once
// Tracks held keys for the keys its owner cares about. A binding with an action is a press key
// (the action runs on each key-down, key repeats included); one without is a hold key, marked held
// from its key-down to a key-up of the same key value. Key values are the text a key types
// ("w", "W", "+") or the key's name ("Escape"), compared case-sensitively.
#include "engine/core/Signal.hpp"

#include <SDL2/SDL_events.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace game {

struct KeyBinding {
    std::string key;
    std::function<void()> handleKeyPress;  // empty: a hold key
};

struct KeyBindingsParams {
    std::vector<KeyBinding> bindings;
    bool allowInMainmenu = false;
};

// The key value of an SDL key event, as a browser would report it for a US layout: the text the key
// types ("w", "W", "!", "1" also from the keypad with Num Lock on) or its name ("Escape", "End").
// The menu keys and the key bindings both name keys with it.
std::string keyValue(const SDL_Keysym& key);

class KeyBindings {
public:
    // Listens to `events` (every event of the window) and to the menu store's `inMainMenu`.
    KeyBindings(core::Signal<const SDL_Event&>& events, KeyBindingsParams params);
    KeyBindings(const KeyBindings&) = delete;
    KeyBindings& operator=(const KeyBindings&) = delete;

    bool held(const std::string& key) const;
    const std::map<std::string, bool>& keys() const { return held_; }
    void handle(const SDL_Event& e);
    void releaseAll();

private:
    void keyDown(const std::string& value);
    void keyUp(const std::string& value);
    KeyBindingsParams params_;
    std::map<std::string, bool> held_;
    core::Connection events_, menuWatch_;
};

} // namespace game
