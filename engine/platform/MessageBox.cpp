/*
 * Shows SDL's native message boxes; when one cannot be shown, the failure is logged and the caller
 * carries on, with a question counting as answered "No".
 */
#include "engine/platform/MessageBox.hpp"

#include <SDL.h>
#include <spdlog/spdlog.h>

namespace platform {

bool askYesNo(SDL_Window* parent, const std::string& title, const std::string& text) {
    enum : int { kNo = 0, kYes = 1 };
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNo, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, "Yes"},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, parent, title.c_str(), text.c_str(),
                                 SDL_arraysize(buttons), buttons, nullptr};
    int chosen = kNo;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        spdlog::warn("Could not show the question \"{}\": {}", title, SDL_GetError());
        return false;
    }
    // SDL reports a box closed without a button as -1, so only an exact match with kYes counts as
    // agreement.
    return chosen == kYes;
}

void inform(SDL_Window* parent, const std::string& title, const std::string& text) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), parent) != 0)
        spdlog::warn("Could not show the notice \"{}\": {}", title, SDL_GetError());
}

} // namespace platform
