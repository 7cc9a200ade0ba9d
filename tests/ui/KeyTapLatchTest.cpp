#include "engine/ui/KeyTapLatch.hpp"

#include <gtest/gtest.h>

namespace {
SDL_Event key(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    return e;
}
} // namespace

TEST(KeyTapLatch, ATapBetweenTwoFramesIsReleasedOnlyAfterTheNextFrame) {
    ui::KeyTapLatch latch;
    EXPECT_TRUE(latch.admit(key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL)));
    EXPECT_TRUE(latch.admit(key(SDL_KEYDOWN, SDL_SCANCODE_A)));
    EXPECT_FALSE(latch.admit(key(SDL_KEYUP, SDL_SCANCODE_A)));
    EXPECT_FALSE(latch.admit(key(SDL_KEYUP, SDL_SCANCODE_LCTRL)));
    EXPECT_TRUE(latch.admit(key(SDL_MOUSEMOTION, SDL_SCANCODE_UNKNOWN)));
    const auto released = latch.frameDone();
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0].key.keysym.scancode, SDL_SCANCODE_A);
    EXPECT_EQ(released[1].key.keysym.scancode, SDL_SCANCODE_LCTRL);
    EXPECT_TRUE(latch.frameDone().empty());
}

TEST(KeyTapLatch, AKeyHeldAcrossAFrameIsReleasedAtOnce) {
    ui::KeyTapLatch latch;
    EXPECT_TRUE(latch.admit(key(SDL_KEYDOWN, SDL_SCANCODE_B)));
    latch.frameDone();
    EXPECT_TRUE(latch.admit(key(SDL_KEYUP, SDL_SCANCODE_B)));
}

TEST(KeyTapLatch, RepeatedTapsKeepTheirOrder) {
    ui::KeyTapLatch latch;
    latch.admit(key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE));
    EXPECT_FALSE(latch.admit(key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE)));
    latch.frameDone();
    // A press after a held-back release goes now; its own release waits for the frame.
    EXPECT_TRUE(latch.admit(key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE)));
    EXPECT_FALSE(latch.admit(key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE)));
    EXPECT_EQ(latch.frameDone().size(), 1u);
}

TEST(KeyTapLatch, AModifierPressedInAnEarlierFrameOutlastsItsShortcutKey) {
    // Ctrl goes down in one frame; A is tapped and Ctrl let go before the next one. That frame must
    // still see Ctrl down with A, or Ctrl+A becomes a plain A.
    ui::KeyTapLatch latch;
    EXPECT_TRUE(latch.admit(key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL)));
    latch.frameDone();
    EXPECT_TRUE(latch.admit(key(SDL_KEYDOWN, SDL_SCANCODE_A)));
    EXPECT_FALSE(latch.admit(key(SDL_KEYUP, SDL_SCANCODE_A)));
    EXPECT_FALSE(latch.admit(key(SDL_KEYUP, SDL_SCANCODE_LCTRL)));
    const auto released = latch.frameDone();
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[1].key.keysym.scancode, SDL_SCANCODE_LCTRL);
}
