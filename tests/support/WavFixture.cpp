/*
 * Builds a WAV file in memory, byte by byte, with a 44-byte header followed by the samples. The
 * put helpers append little-endian values whatever the host's byte order.
 */
#include "tests/support/WavFixture.hpp"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace testing_audio {
namespace {
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void putTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}
} // namespace

std::vector<std::uint8_t> sineWav(double seconds, double hz, int rate) {
    // The fraction is dropped: 0.5 s at 22050 Hz gives 11025 frames, or 22050 data bytes.
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::uint8_t> b;
    putTag(b, "RIFF");
    // Counts everything after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    put32(b, 36 + frames * 2);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, static_cast<std::uint32_t>(rate));
    put32(b, static_cast<std::uint32_t>(rate * 2));
    put16(b, 2);
    put16(b, 16);
    putTag(b, "data");
    put32(b, frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double v = std::sin(2 * std::numbers::pi * hz * i / rate) * 12000;
        // Goes through int16_t first, because converting a negative double straight to an unsigned
        // type is undefined.
        put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return b;
}

void useDummyAudioDriver() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

} // namespace testing_audio
