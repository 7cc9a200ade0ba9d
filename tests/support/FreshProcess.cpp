#include "tests/support/FreshProcess.hpp"

#include "engine/core/Random.hpp"
#include "engine/platform/KeyModifiers.hpp"
#include "src/clock/GameClock.hpp"
#include "src/entities/Worlds.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "state/Stores.hpp"

namespace testsupport {

void resetProcessState(std::uint64_t seed) {
    // The worlds first: their removal events may still reach units that read the stores.
    game::CommonWorld().clear();
    game::SiteWorld().clear();
    game::NPCWorld().clear();
    game::WorkshopWorld().clear();
    state::resetStores();
    game::CameraFocus::setTarget(nullptr);
    game::CameraFocus::setPosition(glm::dvec3(0));
    game::CameraZoom::setZoom(80);
    game::CameraZoom::setMinZoom(25);
    game::CameraZoom::setMaxZoom(160);
    game::GameClock::configurate(0, 24, 60, 60, 1);
    core::seedRandom(seed);
    // No modifier key held, as noted by a key release with none.
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.keysym.mod = KMOD_NONE;
    platform::noteKeyModifiers(up);
}

} // namespace testsupport
