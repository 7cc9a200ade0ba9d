#include "engine/audio/Sound.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace audio {
namespace {
// Which Sound started each mixer channel last. Sounds share chunks, so the chunk on a channel no
// longer tells whose it is; a channel freed by one sound's end may be taken by another.
// Touched only on the thread that plays sounds.
std::vector<const void*>& channelOwners() {
    static std::vector<const void*> owners;
    return owners;
}
} // namespace

std::shared_ptr<Sound> Sound::fromWav(std::span<const std::uint8_t> wav) { return fromData(SoundData::decode(wav)); }

std::shared_ptr<Sound> Sound::fromData(std::shared_ptr<const SoundData> data) {
    std::shared_ptr<Sound> s(new Sound());
    s->data_ = data ? std::move(data) : SoundData::unavailable("the sound has no data");
    return s;
}

std::shared_ptr<Sound> Sound::unavailable(std::string why) { return fromData(SoundData::unavailable(std::move(why))); }

Sound::~Sound() {
    if (onChannel()) {
        Mix_HaltChannel(channel_);
        channelOwners()[std::size_t(channel_)] = nullptr;
    }
}

bool Sound::onChannel() const {
    const auto& owners = channelOwners();
    return decoded() && channel_ >= 0 && std::size_t(channel_) < owners.size() && owners[std::size_t(channel_)] == this &&
           Mix_Playing(channel_) && Mix_GetChunk(channel_) == data_->chunk();
}

int Sound::mixerVolume(double gain) { return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)); }

std::optional<std::string> Sound::play() {
    if (!decoded()) return data_->error().empty() ? std::string("the sound was not decoded") : data_->error();
    if (onChannel()) {
        if (Mix_Paused(channel_)) Mix_Resume(channel_);
        return std::nullopt;
    }
    // The channel's gain is set before the first sample is mixed, so nothing plays at another
    // sound's volume for a moment.
    const int free = Mix_GroupAvailable(-1);
    if (free < 0) return std::string("no free mixer channel");
    Mix_Volume(free, mixerVolume(gain_));
    const int channel = Mix_PlayChannel(free, data_->chunk(), loop_ ? -1 : 0);
    if (channel < 0) return std::string(Mix_GetError());
    auto& owners = channelOwners();
    if (owners.size() <= std::size_t(channel)) owners.resize(std::size_t(channel) + 1, nullptr);
    owners[std::size_t(channel)] = this;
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
    if (onChannel()) Mix_Volume(channel_, mixerVolume(gain_));
}

double Sound::mixerGain() const {
    if (!decoded()) return -1;
    // Chunks stay at full volume: each sound's gain lives on its channel.
    const int volume = onChannel() ? Mix_Volume(channel_, -1) : mixerVolume(gain_);
    return static_cast<double>(volume) / MIX_MAX_VOLUME;
}

} // namespace audio
