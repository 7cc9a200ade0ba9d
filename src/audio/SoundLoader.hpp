#pragma once
// Makes a sound object from an asset key of the embedded table.
#include "engine/assets/AssetSource.hpp"
#include "engine/audio/Sound.hpp"

#include <memory>
#include <string_view>

namespace game {

// Never null: an asset that is missing gives a sound that reports "Asset not found: <key>" when
// asked to play.
std::shared_ptr<audio::Sound> loadSound(const assets::AssetSource& source, std::string_view key);

} // namespace game
