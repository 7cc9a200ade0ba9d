// Recorded input, replayed through the interface's real input path (ui::Overlay and its feed) into a
// real ImGui context that draws the debug-units field, with the menu keys routed as the game routes
// them. Each recording is a list of frames, each with the events that queued up before it.
#include "src/main/KeyNames.hpp"
#include "src/menu/widgets/NumberInput.hpp"
#include "src/menu/widgets/SliderInput.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "state/Stores.hpp"
#include "tests/support/HeadlessUi.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr ui::Rect kField{200, 300, 400, 40};
constexpr float kAwayX = 100, kAwayY = 100;

// Turns a recording into SDL events, one list per frame. Frames are split by "|"; within a frame:
//   press / release          the primary button over the field; away-press / away-release elsewhere
//   ctrl+ ctrl-              Ctrl down / up (later events carry its modifier while it is down)
//   a+ a-                    the A key down / up
//   7+ 7-                    a top-row digit down (with its character) / up; "7" alone is a tap
//   kp2                      a tap of the keypad's 2 with Num Lock on
class Recording {
public:
    explicit Recording(const std::string& text) {
        frames_.emplace_back();
        std::istringstream in(text);
        for (std::string t; in >> t;) token(t);
    }
    const std::vector<std::vector<SDL_Event>>& frames() const { return frames_; }

private:
    void token(const std::string& t) {
        if (t == "|") {
            frames_.emplace_back();
            return;
        }
        if (t == "press" || t == "release") return button(t == "press", kField.x + kField.w / 2, kField.y + kField.h / 2);
        if (t == "away-press" || t == "away-release") return button(t == "away-press", kAwayX, kAwayY);
        if (t == "ctrl+" || t == "ctrl-") {
            ctrl_ = t == "ctrl+";
            return key(ctrl_, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
        }
        if (t == "a+" || t == "a-") return key(t == "a+", SDL_SCANCODE_A, SDLK_a);
        if (t.rfind("kp", 0) == 0) {
            const int d = t[2] - '0';
            const auto code = static_cast<SDL_Scancode>(d == 0 ? SDL_SCANCODE_KP_0 : SDL_SCANCODE_KP_1 + d - 1);
            const SDL_Keycode sym = d == 0 ? SDLK_KP_0 : SDLK_KP_1 + d - 1;
            return tap(code, sym, KMOD_NUM, t.substr(2, 1));
        }
        const int d = t[0] - '0';
        const auto code = static_cast<SDL_Scancode>(d == 0 ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + d - 1);
        const SDL_Keycode sym = SDLK_0 + d;
        if (t.size() == 1) return tap(code, sym, 0, t);
        key(t[1] == '+', code, sym);
        if (t[1] == '+') typed(t.substr(0, 1));
    }
    void tap(SDL_Scancode code, SDL_Keycode sym, Uint16 lock, const std::string& text) {
        key(true, code, sym, lock);
        typed(text);
        key(false, code, sym, lock);
    }
    void key(bool down, SDL_Scancode code, SDL_Keycode sym, Uint16 lock = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = static_cast<Uint16>((ctrl_ ? KMOD_LCTRL : 0) | lock);
        frames_.back().push_back(e);
    }
    void typed(const std::string& text) {
        if (ctrl_) return;  // SDL types nothing while Ctrl is held
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        text.copy(e.text.text, sizeof e.text.text - 1);
        frames_.back().push_back(e);
    }
    void button(bool down, float x, float y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
        frames_.back().push_back(e);
    }
    std::vector<std::vector<SDL_Event>> frames_;
    bool ctrl_ = false;
};

struct Replayed {
    std::string field;
    std::string screen;
};

Replayed replay(const std::string& recording) {
    state::resetStores();
    core::ManualClock clock;
    core::EventLoop loop(clock);
    testing_ui::HeadlessUi ui;
    ui.overlay().onKey([](const SDL_Event& e, bool fieldHadKeyboard) { game::handleMenuKey(e, fieldHadKeyboard); });
    game::NumberInput field({.value = 4, .min = 0, .max = 8192, .id = "Settings:debugUnits"});
    const auto draw = [&] { field.draw({kField.x, kField.y, kField.w, game::NumberInput::height()}); };
    // The menu has been on screen for a while when the player comes to the field: ImGui finds the
    // window under the pointer among those of the frame before.
    ui.frame(draw);
    const Recording recorded(recording);
    for (const auto& frame : recorded.frames()) {
        for (const SDL_Event& e : frame) ui.overlay().processEvent(e);
        ui.frame(draw);
    }
    // The game keeps drawing while input waits; a frame can always take some of it.
    for (int i = 0; i < 100 && ui.overlay().inputPending(); ++i) ui.frame(draw);
    EXPECT_FALSE(ui.overlay().inputPending()) << "the queue drains";
    ui.frame(draw);
    return {field.text(), state::stores().menu->menuScreen};
}

} // namespace

TEST(InputReplay, KeysReachTheFieldAndTheMenuInTheirOrderHoweverTheyQueue) {
    struct Case { const char* what; const char* recording; const char* field; const char* screen; };
    const Case cases[] = {
        {"Ctrl+A within one frame", "press | release | ctrl+ a+ a- ctrl- | 1 | 7", "17", ""},
        {"Ctrl+A across two frames", "press | release | ctrl+ a+ | a- ctrl- | 1 | 7", "17", ""},
        {"Ctrl+A across three frames", "press | release | ctrl+ | a+ a- | ctrl- | 1 7", "17", ""},
        {"Ctrl+A across three frames, Ctrl let go with A", "press | release | ctrl+ | a+ | a- ctrl- 1 7", "17", ""},
        {"Ctrl+A and the digits after it in one frame", "press | release | ctrl+ a+ a- ctrl- 9 0 0 0", "9000", ""},
        {"the click, Ctrl+A and the digits in one frame", "press release ctrl+ a+ a- ctrl- 9 0 0 0", "9000", ""},
        {"Ctrl+A whose releases come frames late", "press | release | ctrl+ a+ | | | a- | | ctrl- | 1", "1", ""},
        {"digits typed faster than the frames", "press | release | 1 2 3 2 1", "412321", ""},
        {"the focusing click and the first digit in one frame", "press release 2 | 3", "423", ""},
        {"a digit whose release comes frames late", "press | release | 3+ | | | 3- 3", "433", ""},
        {"a keypad digit typed into the field", "press | release | kp2", "42", ""},
        {"a digit with no field focused opens its screen", "2", "4", "settings"},
        {"a keypad digit with Num Lock on opens its screen", "kp3", "4", "quit"},
        {"typed past the maximum, then a click away", "press | release | ctrl+ a+ a- ctrl- 9 0 0 0 | away-press | away-release",
         "8192", ""},
        {"typed past the maximum and clicked away in one frame", "press | release | ctrl+ a+ a- ctrl- 9 0 0 0 away-press away-release",
         "8192", ""},
        {"a click away from the field, then a digit in one frame", "press | release | 1 | away-press away-release 2", "41",
         "settings"},
    };
    for (const Case& c : cases) {
        const Replayed r = replay(c.recording);
        EXPECT_EQ(r.field, c.field) << c.what << ": " << c.recording;
        EXPECT_EQ(r.screen, c.screen) << c.what << ": " << c.recording;
    }
}

namespace {

SDL_Event pointerEvent(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Sint32>(x);
        e.motion.y = static_cast<Sint32>(y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
    }
    return e;
}

} // namespace

// The pointer reaches ImGui through the same feed as the keys: a press on a slider, held, moves it
// to the pointer, however the move and the press queue up and after its screen closed and reopened.
TEST(InputReplay, APressOnASliderMovesItToThePointer) {
    constexpr ui::Rect kSlider{200, 300, 400, 0};
    // ImGui's grab (as tall as the 20 px bar) travels 2 px inside each end of the bar.
    const float barY = kSlider.y + game::SliderInput::height() - 10;
    const float at60 = kSlider.x + 2 + 10 + (kSlider.w - 4 - 20) * 0.6f;
    struct Case { const char* what; bool reopened; bool moveSeparately; };
    const Case cases[] = {
        {"move and press in one frame", false, false},
        {"move, then press a frame later", false, true},
        {"after the screen closed and reopened, move and press in one frame", true, false},
        {"after the screen closed and reopened, press a frame after the move", true, true},
    };
    for (const Case& c : cases) {
        state::resetStores();
        core::ManualClock clock;
        core::EventLoop loop(clock);
        testing_ui::HeadlessUi ui;
        double reported = -1;
        game::SliderInput slider({.value = 25, .onChange = [&](double v) { reported = v; }, .id = "Settings:musicVolume"});
        bool open = true;
        const auto draw = [&] {
            if (open) slider.draw({kSlider.x, kSlider.y, kSlider.w, game::SliderInput::height()});
        };
        ui.overlay().processEvent(pointerEvent(SDL_MOUSEMOTION, 640, 100));
        ui.frame(draw);
        if (c.reopened) {
            open = false;
            ui.frame(draw);
            open = true;
            ui.frame(draw);
        }
        ui.overlay().processEvent(pointerEvent(SDL_MOUSEMOTION, at60, barY));
        if (c.moveSeparately) ui.frame(draw);
        ui.overlay().processEvent(pointerEvent(SDL_MOUSEBUTTONDOWN, at60, barY));
        for (int i = 0; i < 3; ++i) ui.frame(draw);
        EXPECT_EQ(slider.shown(), 60) << c.what << ": while held";
        ui.overlay().processEvent(pointerEvent(SDL_MOUSEBUTTONUP, at60, barY));
        ui.frame(draw);
        clock.advance(game::SliderInput::kDebounceMs);
        loop.runDue();
        EXPECT_EQ(reported, 60) << c.what << ": reported once at rest";
    }
}
