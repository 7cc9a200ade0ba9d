#include "engine/audio/Sound.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace audio {

std::shared_ptr<Sound> Sound::fromWav(std::span<const std::uint8_t> wav) {
    std::shared_ptr<Sound> s(new Sound());
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        s->error_ = "no audio output is open";
        return s;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    if (!rw) {
        s->error_ = SDL_GetError();
        return s;
    }
    // We close the stream ourselves: SDL_mixer 2.6 leaks it on some decode failures when asked to.
    s->chunk_ = Mix_LoadWAV_RW(rw, 0);
    if (!s->chunk_) s->error_ = Mix_GetError();
    SDL_RWclose(rw);
    return s;
}

std::shared_ptr<Sound> Sound::unavailable(std::string why) {
    std::shared_ptr<Sound> s(new Sound());
    s->error_ = std::move(why);
    return s;
}

Sound::~Sound() {
    if (onChannel()) Mix_HaltChannel(channel_);
    if (chunk_) Mix_FreeChunk(chunk_);
}

bool Sound::onChannel() const {
    // A channel is ours only while it still holds our chunk: once a sound ends, the mixer may give
    // its channel to another.
    return chunk_ && channel_ >= 0 && Mix_Playing(channel_) && Mix_GetChunk(channel_) == chunk_;
}

std::optional<std::string> Sound::play() {
    if (!chunk_) return error_.empty() ? std::string("the sound was not decoded") : error_;
    if (onChannel()) {
        if (Mix_Paused(channel_)) Mix_Resume(channel_);
        return std::nullopt;
    }
    const int channel = Mix_PlayChannel(-1, chunk_, loop_ ? -1 : 0);
    if (channel < 0) return std::string(Mix_GetError());
    channel_ = channel;
    ++starts_;
    return std::nullopt;
}

void Sound::pause() {
    if (onChannel()) Mix_Pause(channel_);
}

bool Sound::paused() const { return !onChannel() || Mix_Paused(channel_); }

void Sound::setGain(double gain) {
    gain_ = std::clamp(std::isnan(gain) ? 0.0 : gain, 0.0, 1.0);
    if (chunk_) Mix_VolumeChunk(chunk_, static_cast<int>(std::lround(gain_ * MIX_MAX_VOLUME)));
}

double Sound::mixerGain() const {
    if (!chunk_) return -1;
    return static_cast<double>(Mix_VolumeChunk(chunk_, -1)) / MIX_MAX_VOLUME;
}

} // namespace audio
