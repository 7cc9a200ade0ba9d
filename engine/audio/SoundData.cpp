#include "engine/audio/SoundData.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <mutex>

namespace audio {
namespace {
// SDL 2.26 picks its sample converters lazily on the first conversion of the process and marks
// them chosen before it has stored them, so a second thread converting at that moment finds no
// converter ("No conversion from source format to float available") and the sound stays silent.
// Nothing documents the loader as safe on two threads at once either: decodes take turns.
std::mutex& decodeMutex() {
    static std::mutex m;
    return m;
}
} // namespace

std::shared_ptr<const SoundData> SoundData::decode(std::span<const std::uint8_t> wav) {
    std::shared_ptr<SoundData> d(new SoundData());
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        d->error_ = "no audio output is open";
        return d;
    }
    const std::scoped_lock lock(decodeMutex());
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    if (!rw) {
        d->error_ = SDL_GetError();
        return d;
    }
    // We close the stream ourselves: SDL_mixer 2.6 leaks it on some decode failures when asked to.
    d->chunk_ = Mix_LoadWAV_RW(rw, 0);
    if (!d->chunk_) d->error_ = Mix_GetError();
    SDL_RWclose(rw);
    return d;
}

std::shared_ptr<const SoundData> SoundData::unavailable(std::string why) {
    std::shared_ptr<SoundData> d(new SoundData());
    d->error_ = std::move(why);
    return d;
}

SoundData::~SoundData() {
    // Every Sound over this data holds it, so none plays it any more.
    if (chunk_) Mix_FreeChunk(chunk_);
}

} // namespace audio
