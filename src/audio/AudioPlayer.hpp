#pragma once
// Plays two lists of looping sounds: `sfx` at the settings' sfxVolume and `music` at musicVolume,
// each times the entry's own volume. Nothing plays before the splash is dismissed (`initialized`).
//
// Each new pair of lists pauses the previous sounds and starts the new ones 1 ms later on the event
// loop, so that a rebuild in progress settles first and only the last pair given is started. Volume
// changes reach playing sounds at once, without restarting them. A sound that cannot start is
// logged ("Failed to play sound: <id>") and the others still play.
#include "engine/core/EventLoop.hpp"
#include "engine/core/Signal.hpp"
#include "src/audio/SoundEntry.hpp"

namespace game {

class AudioPlayer {
public:
    explicit AudioPlayer(SoundList sfx = nullptr, SoundList music = nullptr);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // New lists (compared by identity with the current ones; the same pair again changes nothing).
    void setLists(SoundList sfx, SoundList music);

    const SoundList& sfx() const { return sfx_; }
    const SoundList& music() const { return music_; }
    bool startPending() const { return startTimer_.active(); }

private:
    void restart(const SoundList& oldSfx, const SoundList& oldMusic);
    void applyGains();
    void startAll();

    SoundList sfx_, music_;
    core::Timer startTimer_;
    core::Connection initializedWatch_, volumeWatch_;
};

} // namespace game
