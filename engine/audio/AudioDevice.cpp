#include "engine/audio/AudioDevice.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <spdlog/spdlog.h>

namespace audio {

AudioDevice::AudioDevice(const AudioDeviceDesc& desc) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        spdlog::warn("No audio output, the game runs silent: {}", error_);
        return;
    }
    if (Mix_OpenAudio(desc.frequency, MIX_DEFAULT_FORMAT, desc.channels, desc.chunkSamples) != 0) {
        error_ = Mix_GetError();
        spdlog::warn("No audio output, the game runs silent: {}", error_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(desc.mixChannels);
    // SDL_mixer records a pause as the tick count at that moment, so a pause in the very first
    // millisecond after start-up (tick 0) would be lost. Make sure the clock has left zero.
    while (SDL_GetTicks64() == 0) SDL_Delay(1);
    open_ = true;
}

AudioDevice::~AudioDevice() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace audio
