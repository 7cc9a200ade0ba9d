#pragma once
// Advances the game clock once per displayed frame of the game view: by the frame's duration
// times the game speed (the time configuration store's timeMultiplier), unless paused. The game
// stage calls update() before the campaign's units (only the camera controls come earlier) and
// passes paused while the application is not initialized or the main menu is shown.
namespace game {

class ClockUpdater {
public:
    // Returns the game seconds the clock advanced by (before the clock's own factor).
    double update(double deltaSeconds, bool paused);
};

} // namespace game
