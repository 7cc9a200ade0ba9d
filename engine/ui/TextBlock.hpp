#pragma once
// Paragraph layout: runs of text (some underlined) wrapped at word boundaries into lines of a fixed
// line height, aligned left or centred, with the glyphs centred vertically in each line box the way
// a browser places text in its line height.
#include "engine/ui/Layout.hpp"

#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class Align { Left, Centre };

struct TextStyle {
    float size = 16;        // font size, logical px
    float lineHeight = 24;  // line box height, logical px
    ImVec4 colour{1, 1, 1, 1};
    Align align = Align::Left;
};

struct TextSpan {
    std::string_view text;
    bool underline = false;
};

class TextBlock {
public:
    // `font` null: the current ImGui font. `maxWidth` <= 0: no wrapping.
    TextBlock(ImFont* font, const TextStyle& style, std::initializer_list<TextSpan> spans, float maxWidth);
    TextBlock(ImFont* font, const TextStyle& style, std::string_view text, float maxWidth)
        : TextBlock(font, style, {TextSpan{text}}, maxWidth) {}

    float width() const { return width_; }  // of the widest line
    float height() const { return style_.lineHeight * static_cast<float>(lines_.size()); }
    std::size_t lineCount() const { return lines_.size(); }
    std::string lineText(std::size_t i) const;

    // Draws with the block's top-left at (x, y); centred lines are centred in `boxWidth`
    // (the wrap width when 0).
    void draw(ImDrawList* dl, float x, float y, float boxWidth = 0) const;

private:
    struct Run {
        std::string text;
        float x = 0, w = 0;
        bool underline = false;
    };
    struct Line {
        std::vector<Run> runs;
        float width = 0;
    };
    float measure(std::string_view s) const;

    ImFont* font_;
    TextStyle style_;
    float maxWidth_;
    std::vector<Line> lines_;
    float width_ = 0;
};

} // namespace ui
