/*
 * Reads and decodes the asset again on each call, with no cache, and turns a failed read into an
 * unavailable sound.
 */
#include "src/audio/SoundLoader.hpp"

namespace game {

std::shared_ptr<audio::Sound> loadSound(const assets::AssetSource& source, std::string_view key) {
    auto file = source.read(key);
    if (!file) return audio::Sound::unavailable("Asset not found: " + std::string(key));
    return audio::Sound::fromWav(file->bytes);
}

} // namespace game
