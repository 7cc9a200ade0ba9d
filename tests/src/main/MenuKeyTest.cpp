/*
 * Builds SDL key symbols by hand, checks the name the menu gives each one, then passes that name
 * to typesIntoField to see whether it counts as text for a field.
 */
#include "src/main/KeyNames.hpp"

#include <gtest/gtest.h>

TEST(MenuKeyName, TheMenuNamesKeysByTheirValueInLowerCase) {
    struct Case { SDL_Keycode sym; Uint16 mod; const char* name; bool typesIntoField; };
    const Case cases[] = {
        {SDLK_1, KMOD_NONE, "1", true},
        {SDLK_KP_1, KMOD_NUM, "1", true},     // the keypad's digits open the screens like the top row's
        {SDLK_KP_3, KMOD_NUM, "3", true},
        {SDLK_KP_2, KMOD_NONE, "arrowdown", false},  // Num Lock off: the arrow printed under the 2
        {SDLK_1, KMOD_LSHIFT, "!", false},
        {SDLK_p, KMOD_LSHIFT, "p", false},
        {SDLK_ESCAPE, KMOD_NONE, "escape", false},
        {SDLK_KP_MINUS, KMOD_NONE, "-", true},
        {SDLK_KP_PERIOD, KMOD_NUM, ".", true},
    };
    for (const Case& c : cases) {
        SDL_Keysym k{};
        // The scancode stays zero, so the name has to come from the symbol and the modifiers
        // alone.
        k.sym = c.sym;
        k.mod = c.mod;
        EXPECT_EQ(game::menuKeyName(k), c.name) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(game::typesIntoField(game::menuKeyName(k)), c.typesIntoField) << SDL_GetKeyName(c.sym);
    }
}
