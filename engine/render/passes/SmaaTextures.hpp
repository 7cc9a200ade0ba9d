#pragma once
// The two lookup tables of SMAA 1x, computed here from the published algorithm: the search table
// (64 x 16, one byte per texel) and the area table (160 x 560, two bytes per texel, red-green).
// Only the orthogonal, offset-0 part of the area table is filled: the medium preset reads nothing else.
// Rows are stored bottom-up as GL expects (first stored row at v = 0).
#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace render::smaa {

inline constexpr int kSearchWidth = 64, kSearchHeight = 16;
inline constexpr int kAreaWidth = 160, kAreaHeight = 560;

std::vector<std::uint8_t> searchTexture();
std::vector<std::uint8_t> areaTexture();

// Coverage of an orthogonal edge pattern (0..15) for a pixel `left` pixels from the pattern's left
// end and `right` from its right end, with subsample offset `offset`: the two partial areas.
glm::vec2 orthogonalArea(int pattern, float left, float right, float offset);

} // namespace render::smaa
