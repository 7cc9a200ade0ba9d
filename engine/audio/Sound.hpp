#pragma once
// One playable sound: an instance over decoded samples (SoundData), played, paused, resumed, looped
// and turned up or down without interrupting it. A new sound is paused at its beginning. Sounds
// over the same data play independently, each on its own mixer channel with its own gain.
#include "engine/audio/SoundData.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace audio {

class Sound {
public:
    // Decodes `wav` now. A sound that cannot be decoded still exists; play() then says why.
    static std::shared_ptr<Sound> fromWav(std::span<const std::uint8_t> wav);
    // A new instance over samples decoded before; never null (null data cannot play).
    static std::shared_ptr<Sound> fromData(std::shared_ptr<const SoundData> data);
    // A sound that cannot play, for a source that could not be found or read.
    static std::shared_ptr<Sound> unavailable(std::string why);

    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Starts playing, from where it was paused, or from the start the first time (or after a
    // non-looping sound ended). Returns why it could not, or nothing on success.
    std::optional<std::string> play();
    void pause();
    // True unless it is playing now.
    bool paused() const;

    void setLoop(bool loop) { loop_ = loop; }
    bool loop() const { return loop_; }
    // Linear gain from 0 to 1 (clamped); takes effect at once, also while playing.
    void setGain(double gain);
    double gain() const { return gain_; }
    // The gain the mixer applies to this sound, 0..1 in the mixer's steps (also before it plays);
    // -1 when nothing was decoded.
    double mixerGain() const;
    // How many times playback began at the start (resuming does not count).
    int starts() const { return starts_; }
    bool decoded() const { return data_ && data_->decoded(); }
    const std::shared_ptr<const SoundData>& data() const { return data_; }

private:
    Sound() = default;
    bool onChannel() const;

    static int mixerVolume(double gain);

    std::shared_ptr<const SoundData> data_;
    int channel_ = -1;
    bool loop_ = false;
    double gain_ = 1;
    int starts_ = 0;
};

} // namespace audio
