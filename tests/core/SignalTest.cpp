/*
 * Checks how signals, their connections and the log capture behave at the edges: a handler dropped
 * while an emit is running, a connection held longer than its signal, and a count that matches the
 * formatted text.
 */
#include "engine/core/Log.hpp"
#include "engine/core/Signal.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Signal, HandlersRunInOrderAndMayDisconnectWhileRunning) {
    core::Signal<int> signal;
    std::vector<int> seen;
    core::Connection second;
    // Captures second by reference because it is still empty here. On emit(1) this handler drops
    // second before its turn, so 10 is missing from the list.
    auto first = signal.connect([&](int v) { seen.push_back(v); second.reset(); });
    second = signal.connect([&](int v) { seen.push_back(v * 10); });
    auto third = signal.connect([&](int v) { seen.push_back(v * 100); });
    signal.emit(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 100}));
    third.reset();
    signal.emit(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 100, 2}));
}

TEST(Signal, ConnectionOutlivingTheSignalIsHarmless) {
    core::Connection c;
    {
        core::Signal<> s;
        c = s.connect([] {});
    }
    // Disconnecting after the signal is gone must not touch freed memory (the sanitizer run checks).
    EXPECT_TRUE(static_cast<bool>(c));
    c.reset();
    EXPECT_FALSE(static_cast<bool>(c));
}

TEST(LogCapture, SeesMessagesLoggedWhileItLives) {
    core::LogCapture capture;
    spdlog::error("Failed to play sound: {}", "theme");
    EXPECT_EQ(capture.count("Failed to play sound: theme"), 1u);
    EXPECT_EQ(capture.count("nothing like this"), 0u);
}

} // namespace
