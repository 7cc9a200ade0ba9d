#include "src/main/KeyNames.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>

namespace game {

std::string lowerKeyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

bool typesIntoField(const std::string& name) {
    return name.size() == 1 && (std::isdigit(static_cast<unsigned char>(name[0])) || name == "." || name == "-" || name == "+");
}

} // namespace game
