/*
 * Store watches and setLists all act on the same two lists. A change of lists or of `initialized`
 * goes through restart, which pauses, sets the gains and arms one timer that ends in startAll,
 * while a volume change calls applyGains alone.
 */
#include "src/audio/AudioPlayer.hpp"

#include "state/Stores.hpp"

#include <spdlog/spdlog.h>

#include <tuple>

namespace game {
namespace {

void pauseAll(const SoundList& list) {
    if (!list) return;
    for (const SoundEntry& e : *list)
        if (e.audio) e.audio->pause();
}

void setGains(const SoundList& list, double setting) {
    if (!list) return;
    // The two factors multiply: an entry at 0.5 under a setting of 0.4 plays at 0.2.
    for (const SoundEntry& e : *list)
        if (e.audio) e.audio->setGain(e.volume * setting);
}

} // namespace

AudioPlayer::AudioPlayer(SoundList sfx, SoundList music) : sfx_(std::move(sfx)), music_(std::move(music)) {
    auto& s = state::stores();
    initializedWatch_ = state::watch({&s.init}, [&s] { return s.init->initialized; },
                                     [this] { restart(sfx_, music_); });
    volumeWatch_ = state::watch({&s.settings}, [&s] { return std::tuple(s.settings->sfxVolume, s.settings->musicVolume); },
                                [this] { applyGains(); });
    // There are no previous sounds to pause, hence the nulls; if `initialized` is already true,
    // this arms the first start.
    restart(nullptr, nullptr);
}

AudioPlayer::~AudioPlayer() {
    // The pending callback holds `this`, so it is cancelled first. The sounds are shared and could
    // play on after the player is gone, hence the pauses.
    startTimer_.cancel();
    pauseAll(music_);
    pauseAll(sfx_);
}

void AudioPlayer::setLists(SoundList sfx, SoundList music) {
    if (sfx == sfx_ && music == music_) return;
    SoundList oldSfx = std::exchange(sfx_, std::move(sfx));
    SoundList oldMusic = std::exchange(music_, std::move(music));
    restart(oldSfx, oldMusic);
}

void AudioPlayer::restart(const SoundList& oldSfx, const SoundList& oldMusic) {
    startTimer_.cancel();
    pauseAll(oldMusic);
    pauseAll(oldSfx);
    applyGains();
    // When `initialized` turns false, the sounds are already paused and no timer is armed, so they
    // stay silent.
    if (!state::stores().init->initialized) return;
    startTimer_ = core::EventLoop::current().setTimeout(1, [this] { startAll(); });
}

void AudioPlayer::applyGains() {
    const auto& settings = state::stores().settings.state();
    setGains(sfx_, settings.sfxVolume);
    setGains(music_, settings.musicVolume);
}

void AudioPlayer::startAll() {
    for (const SoundList* list : {&music_, &sfx_}) {
        if (!*list) continue;
        for (const SoundEntry& e : **list) {
            if (!e.audio) {
                spdlog::error("Failed to play sound: {} (no sound object)", e.id);
                continue;
            }
            // A sound listed twice is already playing at its second entry and is not started
            // again.
            if (!e.audio->paused()) continue;
            e.audio->setLoop(e.loop);
            if (auto why = e.audio->play()) spdlog::error("Failed to play sound: {} ({})", e.id, *why);
        }
    }
}

} // namespace game
