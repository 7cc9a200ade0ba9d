#pragma once
// One playable sound: decoded once from a WAV in memory, then played, paused, resumed, looped and
// turned up or down without interrupting it. A new sound is paused at its beginning.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct Mix_Chunk;

namespace audio {

class Sound {
public:
    // Decodes `wav` now. A sound that cannot be decoded still exists; play() then says why.
    static std::shared_ptr<Sound> fromWav(std::span<const std::uint8_t> wav);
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
    // The gain the mixer applies now, 0..1 in the mixer's steps; -1 when nothing was decoded.
    double mixerGain() const;
    // How many times playback began at the start (resuming does not count).
    int starts() const { return starts_; }
    bool decoded() const { return chunk_ != nullptr; }

private:
    Sound() = default;
    bool onChannel() const;

    Mix_Chunk* chunk_ = nullptr;
    std::string error_;
    int channel_ = -1;
    bool loop_ = false;
    double gain_ = 1;
    int starts_ = 0;
};

} // namespace audio
