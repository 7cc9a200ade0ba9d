#pragma once
// Decoded samples of one WAV, in the output's format, shared by every Sound that plays them.
// Decoding is the costly part (a music loop is megabytes), so a game decodes each file once and
// makes as many Sounds over it as it needs; each Sound keeps its own position, gain and loop.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct Mix_Chunk;

namespace audio {

class SoundData {
public:
    // Decodes `wav` now; needs an open AudioDevice. May run on any thread (decodes on several
    // threads take turns); it reads the device's format and touches nothing else of the mixer.
    // Undecodable bytes give data that says why.
    static std::shared_ptr<const SoundData> decode(std::span<const std::uint8_t> wav);
    // Data that cannot play, for a source that could not be found or read.
    static std::shared_ptr<const SoundData> unavailable(std::string why);

    ~SoundData();
    SoundData(const SoundData&) = delete;
    SoundData& operator=(const SoundData&) = delete;

    bool decoded() const { return chunk_ != nullptr; }
    // Why it cannot play; empty when decoded.
    const std::string& error() const { return error_; }
    Mix_Chunk* chunk() const { return chunk_; }

private:
    SoundData() = default;
    Mix_Chunk* chunk_ = nullptr;
    std::string error_;
};

} // namespace audio
