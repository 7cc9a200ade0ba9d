/*
 * Turns a key press into a lower-case name and passes it to the menu, unless a text field that had
 * the keyboard keeps it.
 */
#include "src/main/KeyNames.hpp"

#include "src/stages/MenuStage.hpp"
#include "src/view/controls/KeyBindings.hpp"

#include <algorithm>
#include <cctype>

namespace game {

std::string menuKeyName(const SDL_Keysym& key) {
    std::string name = keyValue(key);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

bool typesIntoField(const std::string& name) {
    // The length test lets names such as "escape" through to the menu; a letter such as "p" also
    // passes, even with a field focused.
    return name.size() == 1 && (std::isdigit(static_cast<unsigned char>(name[0])) || name == "." || name == "-" || name == "+");
}

void handleMenuKey(const SDL_Event& key, bool textFieldHadKeyboard) {
    // The type is checked first because key.key is valid only for keyboard events; releases are
    // dropped.
    if (key.type != SDL_KEYDOWN) return;
    const std::string name = menuKeyName(key.key.keysym);
    // Digits typed into the debug-units field stay there instead of also switching screens.
    if (textFieldHadKeyboard && typesIntoField(name)) return;
    MenuStage::handleKey(name);
}

} // namespace game
