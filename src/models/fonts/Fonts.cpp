/*
 * Hands out shared fonts, one built from bytes linked into the program and the others read from an
 * asset source by key; function-local statics keep each result, so later calls return the same
 * object.
 */
#include "src/models/fonts/Fonts.hpp"

#include <spdlog/spdlog.h>

#include <map>
#include <string>
#include <vector>

extern "C" const std::uint8_t vellorian_label_font[];
extern "C" const std::uint8_t vellorian_label_font_end[];

namespace game {

std::span<const std::uint8_t> labelFontFile() {
    // The length is the distance between the two symbols, so the end one has to mark the byte just
    // past the data.
    return {vellorian_label_font, std::size_t(vellorian_label_font_end - vellorian_label_font)};
}

std::shared_ptr<render::SdfFont> labelFont() {
    static const std::shared_ptr<render::SdfFont> font = [] {
        const auto file = labelFontFile();
        return render::SdfFont::load(std::make_shared<const std::vector<std::uint8_t>>(file.begin(), file.end()), "DejaVu Sans");
    }();
    return font;
}

std::shared_ptr<render::SdfFont> assetFont(const assets::AssetSource& source, std::string_view key) {
    // Failures are remembered too: a missing font is reported once, not at every text.
    static std::map<std::string, std::shared_ptr<render::SdfFont>, std::less<>> fonts;
    // The key alone picks the entry; a later call with another source still gets the first result.
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    std::shared_ptr<render::SdfFont> font;
    if (auto file = source.read(key)) font = render::SdfFont::load(std::make_shared<const std::vector<std::uint8_t>>(std::move(file->bytes)), std::string(key));
    else spdlog::error("Font {} is not among the assets", key);
    fonts.emplace(std::string(key), font);
    return font;
}

} // namespace game
