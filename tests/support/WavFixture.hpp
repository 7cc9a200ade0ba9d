#pragma once
// Small WAV files made in the test, and an asset source that serves them.
#include "engine/assets/AssetSource.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testing_audio {

// 16-bit mono PCM sine tone.
std::vector<std::uint8_t> sineWav(double seconds, double hz = 440, int rate = 22050);

class FakeAssets final : public assets::AssetSource {
public:
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;
    std::optional<assets::AssetFile> read(std::string_view key) const override {
        auto it = files.find(key);
        if (it == files.end()) return std::nullopt;
        return assets::AssetFile{it->second, "audio/wav"};
    }
};

// Selects SDL's dummy audio driver for this process (before the first AudioDevice).
void useDummyAudioDriver();

} // namespace testing_audio
