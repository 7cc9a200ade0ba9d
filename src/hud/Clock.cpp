/*
 * Samples the game clock on a timer and shows the latest reading as a row of texts. tick() stores
 * the reading and starts the fade; items() builds the texts from it, and size() and draw() both
 * measure those with textWidth(), so that the box asked for fits the row.
 */
#include "src/hud/Clock.hpp"

#include "engine/ui/Draw.hpp"
#include "src/clock/GameClock.hpp"
#include "state/Language.hpp"
#include "state/Stores.hpp"

namespace game {

Clock::Clock(ClockStyle style) : style_(style) {
    timer_ = core::EventLoop::current().setInterval(100, [this] { tick(); });
}

void Clock::tick() {
    reading_ = readClock(GameClock::tod(), GameClock::minutesInHour(), GameClock::secondsInMinute());
    // Only the first tick starts the fade; later ones find the target already at 1.
    if (fade_.target() != 1) fade_.setTarget(1, core::EventLoop::current().nowMs());
}

std::vector<std::string> Clock::items() const {
    // The language is looked up at each call, so a change of language shows without waiting for a
    // tick.
    std::vector<std::string> out{std::string(todName(state::currentLanguage(), reading_.period))};
    if (state::stores().settings->debug)
        out.push_back(reading_.hours + (reading_.hours.empty() ? "" : ":") + reading_.minutes);
    return out;
}

ImFont* Clock::font() const { return style_.font ? style_.font : ImGui::GetFont(); }

float Clock::textWidth(const std::string& s) const {
    // The huge maximum width and the wrap width of 0 keep the text on one uncut line.
    return font()->CalcTextSizeA(style_.fontSize, 1e9f, 0, s.c_str(), s.c_str() + s.size()).x;
}

ImVec2 Clock::size() const {
    float w = 0;
    const auto texts = items();
    // The gap goes before each text but the first: with the default style, texts 60 and 40 wide
    // give 60 + 8 + 40 + 32 = 140.
    for (std::size_t i = 0; i < texts.size(); ++i) w += (i ? style_.gap : 0) + textWidth(texts[i]);
    return {w + 2 * style_.padding, style_.fontSize + 2 * style_.padding};
}

void Clock::draw(const ui::Rect& box) const {
    ui::OpacityScope fade(opacity(core::EventLoop::current().nowMs()));
    auto* dl = ImGui::GetWindowDrawList();
    const ui::Rect inner = ui::inset(box, ui::Edges::all(style_.padding));
    const float y = inner.y + (inner.h - style_.fontSize) / 2;
    float x = inner.x;
    for (const auto& text : items()) {
        dl->AddText(font(), style_.fontSize, ImVec2(x, y), ui::packed(style_.colour), text.c_str(),
                    text.c_str() + text.size());
        x += textWidth(text) + style_.gap;
    }
}

} // namespace game
