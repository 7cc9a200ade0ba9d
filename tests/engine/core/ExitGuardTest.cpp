// The exit path's guard: ending the process waits for a write in progress and lets none start after.
// Each case runs in a child process, because the exit path keeps the guard for the rest of the run.
#include "engine/core/ExitGuard.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace {
using namespace std::chrono_literals;

// Exit codes of the child: 0 when the guard behaved, otherwise which step went wrong.
enum Step { kGood = 0, kExitDidNotWait = 2, kExitNeverBegan = 3, kWorkStartedAfterExit = 4 };

[[noreturn]] void exitWhileAnotherThreadWrites() {
    std::promise<void> opened, finish;
    std::thread writer([&] {
        const core::CompleteBeforeExit write;
        opened.set_value();
        finish.get_future().wait();
    });
    opened.get_future().wait();

    auto exiting = std::async(std::launch::async, [] { core::waitForWorkBeforeExit(); });
    // The write is still open: the exit path must still be waiting, however long we look.
    if (exiting.wait_for(100ms) != std::future_status::timeout) std::_Exit(kExitDidNotWait);
    finish.set_value();
    writer.join();
    exiting.get();
    if (!core::exitBegun()) std::_Exit(kExitNeverBegan);

    // Once the exit has begun, a new write never starts.
    std::atomic<bool> started{false};
    std::thread late([&] {
        const core::CompleteBeforeExit write;
        started = true;
    });
    late.detach();
    std::this_thread::sleep_for(100ms);
    std::_Exit(started ? kWorkStartedAfterExit : kGood);
}

TEST(ExitGuardTest, TheExitWaitsForAWriteInProgressAndLetsNoNewOneStart) {
    EXPECT_EXIT(exitWhileAnotherThreadWrites(), ::testing::ExitedWithCode(kGood), "");
}

TEST(ExitGuardTest, WithoutOpenWorkTheExitBeginsAtOnce) {
    EXPECT_EXIT(
        {
            core::waitForWorkBeforeExit();
            std::_Exit(core::exitBegun() ? kGood : kExitNeverBegan);
        },
        ::testing::ExitedWithCode(kGood), "");
}

} // namespace
