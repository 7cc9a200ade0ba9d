/*
 * Lays text out once, in the constructor, and replays the stored result on every draw. The
 * constructor splits the spans into words, fills lines greedily up to the wrap width and keeps
 * runs with x offsets relative to their line's left edge. draw() only adds the alignment and the
 * vertical position, so a change of text, width or font size needs a new block. The font is held
 * by raw pointer and must outlive the block.
 */
#include "engine/ui/TextBlock.hpp"

#include "engine/ui/Draw.hpp"

#include <algorithm>
#include <cfloat>

namespace ui {

float TextBlock::measure(std::string_view s) const {
    if (s.empty()) return 0;
    return font_->CalcTextSizeA(style_.size, FLT_MAX, 0, s.data(), s.data() + s.size()).x;
}

TextBlock::TextBlock(ImFont* font, const TextStyle& style, std::initializer_list<TextSpan> spans, float maxWidth)
    : font_(font ? font : ImGui::GetFont()), style_(style), maxWidth_(maxWidth) {
    const float space = measure(" ");
    // One line exists from the start, so lines_.back() is valid below and empty text still has the
    // height of one line.
    lines_.emplace_back();
    // Words carry the underline of their span; a space between two words takes the underline of
    // the word that follows it only when both are underlined.
    struct Word { std::string_view text; bool underline; bool spaceBefore; };
    std::vector<Word> words;
    bool pendingSpace = false;
    for (const TextSpan& span : spans) {
        std::size_t i = 0;
        while (i < span.text.size()) {
            if (span.text[i] == ' ' || span.text[i] == '\n') {
                pendingSpace = true;
                ++i;
                continue;
            }
            std::size_t j = span.text.find_first_of(" \n", i);
            if (j == std::string_view::npos) j = span.text.size();
            // Blanks and newlines collapse into this one flag, which carries over from span to
            // span: "see ", "here", "." become three words, and only "here" has a space before it.
            // Blanks ahead of the first word are dropped.
            words.push_back({span.text.substr(i, j - i), span.underline, pendingSpace && !words.empty()});
            pendingSpace = false;
            i = j;
        }
    }
    for (const Word& w : words) {
        const float ww = measure(w.text);
        Line* line = &lines_.back();
        const float lead = (w.spaceBefore && !line->runs.empty()) ? space : 0;
        if (maxWidth_ > 0 && !line->runs.empty() && line->width + lead + ww > maxWidth_) {
            lines_.emplace_back();
            line = &lines_.back();
        }
        // Worked out again because the word may now open a new line, where the space before it
        // disappears.
        const float gap = line->runs.empty() ? 0 : (w.spaceBefore ? space : 0);
        // Glue a word to the previous run when nothing separates them and the underline agrees, so
        // punctuation after an underlined word is measured together with it.
        if (!line->runs.empty() && gap == 0 && line->runs.back().underline == w.underline) {
            Run& r = line->runs.back();
            r.text += w.text;
            r.w = measure(r.text);
            line->width = r.x + r.w;
            continue;
        }
        line->runs.push_back({std::string(w.text), line->width + gap, ww, w.underline});
        line->width += gap + ww;
    }
    for (const Line& l : lines_) width_ = std::max(width_, l.width);
}

std::string TextBlock::lineText(std::size_t i) const {
    std::string s;
    for (const Run& r : lines_.at(i).runs) {
        if (!s.empty()) s += ' ';
        s += r.text;
    }
    return s;
}

void TextBlock::draw(ImDrawList* dl, float x, float y, float boxWidth) const {
    // Without a wrap width the widest line serves as the box, so a single centred line starts
    // exactly at x.
    if (boxWidth <= 0) boxWidth = maxWidth_ > 0 ? maxWidth_ : width_;
    const float scale = style_.size / font_->FontSize;
    // ImGui's Descent is negative, so the subtraction adds the part below the baseline.
    const float content = (font_->Ascent - font_->Descent) * scale;
    const float ascent = font_->Ascent * scale;
    const ImU32 colour = packed(style_.colour);
    const float thickness = std::max(1.0f, style_.size / 16.0f);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        const float lineX = x + (style_.align == Align::Centre ? (boxWidth - line.width) / 2 : 0);
        // Half the spare height goes above the glyphs: with a line height of 24 and content of 18,
        // the second line's text starts at y + 24 + 3.
        const float textY = y + style_.lineHeight * static_cast<float>(i) + (style_.lineHeight - content) / 2;
        for (const Run& r : line.runs) {
            dl->AddText(font_, style_.size, ImVec2(lineX + r.x, textY), colour, r.text.data(), r.text.data() + r.text.size());
            if (r.underline) {
                const float uy = textY + ascent + style_.size * 0.08f;
                dl->AddRectFilled(ImVec2(lineX + r.x, uy), ImVec2(lineX + r.x + r.w, uy + thickness), colour);
            }
        }
    }
}

} // namespace ui
