#include "engine/core/Lifetime.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Signal.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Signal, HandlersRunInOrderAndMayDisconnectWhileRunning) {
    core::Signal<int> signal;
    std::vector<int> seen;
    core::Connection second;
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

// The list under the signal: callbacks added during a call wait for the next; one that removes
// itself and another in the same call leaves the rest in order.
TEST(CallbackList, AdditionsWaitForTheNextCallAndRemovalsTakeEffectAtOnce) {
    core::CallbackList<std::vector<int>&> list;
    std::vector<core::Connection> extra;
    core::Connection a, b, c;
    a = list.add([&](std::vector<int>& out) {
        out.push_back(1);
        extra.push_back(list.add([](std::vector<int>& o) { o.push_back(4); }));
    });
    b = list.add([&](std::vector<int>& out) {
        out.push_back(2);
        b.reset();  // itself: the callback being run stays valid until it returns
        c.reset();
    });
    c = list.add([](std::vector<int>& out) { out.push_back(3); });
    std::vector<int> first, second;
    list.call(first);
    EXPECT_EQ(first, (std::vector<int>{1, 2}));
    list.call(second);
    EXPECT_EQ(second, (std::vector<int>{1, 4}));
    EXPECT_EQ(list.size(), 3u);
}

TEST(Lifetime, WatchesReportTheOwnerGone) {
    core::Lifetime::Watch early, late;
    {
        core::Lifetime owner;
        late = owner.watch();
        EXPECT_TRUE(late.alive());
        core::Lifetime ended;
        early = ended.watch();
        ended.end();
        EXPECT_FALSE(early.alive());
    }
    EXPECT_FALSE(late.alive());
    EXPECT_FALSE(core::Lifetime::Watch().alive());
}

TEST(LogCapture, SeesMessagesLoggedWhileItLives) {
    core::LogCapture capture;
    spdlog::error("Failed to play sound: {}", "theme");
    EXPECT_EQ(capture.count("Failed to play sound: theme"), 1u);
    EXPECT_EQ(capture.count("nothing like this"), 0u);
}

} // namespace
