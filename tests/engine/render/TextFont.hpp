#pragma once
// The sans-serif the text tests lay out (Debian's fonts-dejavu-core, which the project installs).
#include "engine/render/text/SdfFont.hpp"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace testsupport {

inline std::shared_ptr<const std::vector<std::uint8_t>> dejaVuSansBytes() {
    std::ifstream in(VELLORIAN_TEST_FONT, std::ios::binary);
    return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::shared_ptr<render::SdfFont> dejaVuSans(const render::SdfFontDesc& desc = {}) {
    return render::SdfFont::load(dejaVuSansBytes(), "DejaVu Sans", desc);
}

} // namespace testsupport
