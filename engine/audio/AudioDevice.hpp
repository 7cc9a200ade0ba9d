#pragma once
// The open audio output. Sounds can be decoded and played only while a device is open; open one
// for the life of the program, before any Sound and closed after the last one.
#include <string>

namespace audio {

struct AudioDeviceDesc {
    int frequency = 44100;
    int channels = 2;        // stereo output
    int chunkSamples = 1024; // latency against CPU wake-ups; only looping background sound here
    int mixChannels = 16;    // sounds that can play at once
};

class AudioDevice {
public:
    // Never throws: when no device can be opened (no sound card, a refused driver) the game goes on
    // silently, and every sound then reports why it cannot play.
    explicit AudioDevice(const AudioDeviceDesc& desc = {});
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool open() const { return open_; }
    const std::string& error() const { return error_; }

private:
    bool open_ = false;
    std::string error_;
};

} // namespace audio
