/*
 * Scales a frame's seconds by the store's speed and advances the game clock: 0.02 s at speed 3
 * gives 0.06.
 */
#include "src/clock/ClockUpdater.hpp"

#include "src/clock/GameClock.hpp"
#include "state/Stores.hpp"

namespace game {

double ClockUpdater::update(double deltaSeconds, bool paused) {
    if (paused) return 0;
    const double advance = deltaSeconds * state::stores().time->timeMultiplier;
    GameClock::update(advance);
    return advance;
}

} // namespace game
