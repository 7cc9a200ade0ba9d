/*
 * Checks how SDL events are queued with push and handed to ImGui one run per feedFrame call. ImGui
 * sees only the state left in its IO when a frame begins, so events that would hide each other
 * must fall into different runs. The helpers build bare SDL events, the first test compares the
 * lengths of the runs, and the second looks at the IO after each run.
 */
#include "engine/ui/InputFeed.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {
// The modifier state is given separately from the key, as SDL reports it: a press of Ctrl already
// carries the Ctrl bit, its release no longer does.
SDL_Event key(bool down, SDL_Scancode code, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    return e;
}
SDL_Event text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds a fixed char array, so the text is copied in; snprintf cuts it to fit and
    // always ends it with a zero.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", t);
    return e;
}
SDL_Event button(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event wheel(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    return e;
}

// The context is created with the fixture object, before SetUp makes it current. GoogleTest builds
// a new fixture for each test, so no IO state passes from one test to the next.
class InputFeedTest : public ::testing::Test {
protected:
    void SetUp() override { ImGui::SetCurrentContext(context_); }
    void TearDown() override { ImGui::DestroyContext(context_); }
    ImGuiContext* context_ = ImGui::CreateContext();
};
} // namespace

TEST_F(InputFeedTest, EachFrameTakesTheLongestRunOneFrameCanShow) {
    constexpr Uint16 ctrl = KMOD_LCTRL;
    // The runs list how many events each feedFrame call takes, so they add up to the number of
    // events pushed.
    struct Case { const char* what; std::vector<SDL_Event> events; std::vector<std::size_t> runs; };
    // KeysDown has one state per key: Backspace pressed and released in one run would look
    // untouched, hence 1 and 1. The digit taps matter only through their text events, so all nine
    // fit into one run. Pointer events split where a later one would change the position an
    // earlier one relies on.
    const Case cases[] = {
        {"a tap of a key ImGui reads: press, then release",
         {key(true, SDL_SCANCODE_BACKSPACE), key(false, SDL_SCANCODE_BACKSPACE)}, {1, 1}},
        {"taps of keys that only type share a frame",
         {key(true, SDL_SCANCODE_9), text("9"), key(false, SDL_SCANCODE_9), key(true, SDL_SCANCODE_0), text("0"),
          key(false, SDL_SCANCODE_0), key(true, SDL_SCANCODE_0), text("0"), key(false, SDL_SCANCODE_0)},
         {9}},
        {"Ctrl+A: Ctrl with A, the releases together",
         {key(true, SDL_SCANCODE_LCTRL, ctrl), key(true, SDL_SCANCODE_A, ctrl), key(false, SDL_SCANCODE_A, ctrl),
          key(false, SDL_SCANCODE_LCTRL)},
         {2, 2}},
        {"a character after Ctrl's release waits for the modifiers to change",
         {key(true, SDL_SCANCODE_LCTRL, ctrl), key(true, SDL_SCANCODE_A, ctrl), key(false, SDL_SCANCODE_LCTRL),
          key(true, SDL_SCANCODE_1), text("1")},
         {2, 3}},
        {"two different keys and their characters share a frame",
         {key(true, SDL_SCANCODE_1), text("1"), key(true, SDL_SCANCODE_2), text("2")}, {4}},
        {"typing after a click waits for the next frame",
         {button(true, 5, 5), key(true, SDL_SCANCODE_1), text("1")}, {1, 2}},
        {"a click after typing waits", {key(true, SDL_SCANCODE_1), text("1"), button(true, 5, 5)}, {2, 1}},
        {"moves before a press go with it, a move after it waits",
         {motion(1, 1), motion(5, 5), button(true, 5, 5), motion(9, 9), motion(10, 10), button(false, 10, 10)},
         {3, 3}},
        {"the wheel turns where the pointer was", {motion(3, 3), wheel(1), wheel(1), motion(4, 4)}, {3, 1}},
        {"a shortcut key's release may trail into the next frame's run",
         {key(true, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), key(false, SDL_SCANCODE_LSHIFT), key(true, SDL_SCANCODE_TAB)},
         {1, 2}},
    };
    for (const Case& c : cases) {
        // Each case gets an empty queue, but all cases share the one IO of this test.
        ui::InputFeed feed;
        ui::InputFeed::mapKeys(ImGui::GetIO());
        for (const SDL_Event& e : c.events) EXPECT_TRUE(feed.push(e));
        // The limit of 20 runs ends the loop even if feedFrame stops taking events, so a stall
        // fails the comparison instead of hanging.
        std::vector<std::size_t> runs;
        while (feed.pending() > 0 && runs.size() < 20) runs.push_back(feed.feedFrame(ImGui::GetIO()).size());
        EXPECT_EQ(runs, c.runs) << c.what;
    }
}

TEST_F(InputFeedTest, AFrameSeesTheStateAsOfItsRun) {
    ImGuiIO& io = ImGui::GetIO();
    ui::InputFeed::mapKeys(io);
    ui::InputFeed feed;
    feed.push(key(true, SDL_SCANCODE_LCTRL, KMOD_LCTRL));
    feed.push(key(true, SDL_SCANCODE_A, KMOD_LCTRL));
    feed.push(key(false, SDL_SCANCODE_A, KMOD_LCTRL));
    feed.push(key(false, SDL_SCANCODE_LCTRL));
    // Takes both presses and stops before the release of A, which would undo its press.
    feed.feedFrame(io);
    EXPECT_TRUE(io.KeyCtrl);
    EXPECT_TRUE(io.KeysDown[SDL_SCANCODE_A]);
    feed.feedFrame(io);
    EXPECT_FALSE(io.KeyCtrl);
    EXPECT_FALSE(io.KeysDown[SDL_SCANCODE_A]);
    EXPECT_FALSE(io.KeysDown[SDL_SCANCODE_LCTRL]);

    // The pointer is left to the caller until a pointer event comes through the feed.
    io.MousePos = ImVec2(7, 7);
    // The queue is empty by now, so this run must leave the position at 7, 7.
    feed.feedFrame(io);
    EXPECT_EQ(io.MousePos.x, 7);
    // A button event carries its own position, so the pointer jumps to 30, 40 without a motion
    // event before it.
    feed.push(button(true, 30, 40));
    feed.feedFrame(io);
    EXPECT_EQ(io.MousePos.x, 30);
    EXPECT_EQ(io.MousePos.y, 40);
    EXPECT_TRUE(io.MouseDown[0]);

    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    other.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    EXPECT_FALSE(feed.push(other)) << "window events are not the feed's";
}
