#pragma once
// The fonts of the text in the 3D scene, each loaded once and shared, so that every label of a
// font draws from one glyph atlas. Game thread only.
#include "engine/assets/AssetSource.hpp"
#include "engine/render/text/SdfFont.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace game {

// The file of the labels' sans-serif (DejaVu Sans), built into the program.
std::span<const std::uint8_t> labelFontFile();
// The labels' font (the debug labels over NPCs, the workshops' effects).
std::shared_ptr<render::SdfFont> labelFont();
// A font among the game's assets by key; null (and logged) when the entry is missing or no font.
std::shared_ptr<render::SdfFont> assetFont(const assets::AssetSource& source, std::string_view key);

} // namespace game
