// The update check's questions are shown by the thread that turns the event loop (the one that owns
// the window), whatever thread asks them.
#include "engine/core/Clock.hpp"
#include "host/app/MainThreadDialogs.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

// One recorded call to a native function, with the thread that ran it. Launches use the same
// record, with the executable's path as the title and an empty text.
struct Shown {
    std::thread::id thread;
    std::string title, text;
};

class MainThreadDialogsTest : public ::testing::Test {
protected:
    // The functions append to plain vectors without a lock. That holds only because they are
    // expected to run on the loop's thread, which is also the one that reads the vectors.
    host::NativeDialogs native() {
        return {
            .askYesNo = [this](const std::string& title, const std::string& text) {
                shown_.push_back({std::this_thread::get_id(), title, text});
                return answer_;
            },
            .inform = [this](const std::string& title, const std::string& text) {
                shown_.push_back({std::this_thread::get_id(), title, text});
            },
            .launch = [this](const std::filesystem::path& executable, std::string&) {
                launched_.push_back({std::this_thread::get_id(), executable.string(), ""});
                return true;
            },
            .packageManagerNotice = [] { return std::string("Use your package manager."); },
        };
    }
    // Turns the loop on this thread until `done` is ready.
    template <class T>
    T turnUntil(std::future<T>& done) {
        while (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) loop_.runDue();
        // The future can become ready after the last turn inside the loop above, so one more turn
        // runs whatever was still queued at that moment.
        loop_.runDue();
        return done.get();
    }

    // The order of these members matters: the loop is built on the clock, and the dialogs on the
    // loop, so each outlives what refers to it.
    core::ManualClock clock_;
    core::EventLoop loop_{clock_};
    bool answer_ = true;
    std::vector<Shown> shown_;
    std::vector<Shown> launched_;
    host::MainThreadDialogs dialogs_{loop_, "Vellorian", native()};
};

TEST_F(MainThreadDialogsTest, QuestionsFromTheUpdateThreadAreShownByTheLoopsThread) {
    // Both answers are tried, so a result that ignores the native function's answer fails in one
    // of the two rounds.
    for (const bool answer : {true, false}) {
        answer_ = answer;
        // The question waits on a second thread, because this one has to stay free to turn the
        // loop.
        auto asked = std::async(std::launch::async, [&] { return dialogs_.ask("Title", "Text"); });
        EXPECT_EQ(turnUntil(asked), answer);
    }
    auto told = std::async(std::launch::async, [&] { dialogs_.tellToUsePackageManager(); });
    turnUntil(told);
    auto restarted = std::async(std::launch::async, [&] { dialogs_.restart("/games/vellorian"); });
    turnUntil(restarted);

    // Two questions and one notice make three records, so index 2 is the notice. The launch is
    // kept apart in launched_.
    ASSERT_EQ(shown_.size(), 3u);
    for (const auto& s : shown_) EXPECT_EQ(s.thread, std::this_thread::get_id()) << s.title;
    EXPECT_EQ(shown_[0].title, "Title");
    EXPECT_EQ(shown_[2].title, "Vellorian");
    EXPECT_EQ(shown_[2].text, "Use your package manager.");
    ASSERT_EQ(launched_.size(), 1u);
    EXPECT_EQ(launched_[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(loop_.quitRequested());
}

// Once the loop stops turning, a waiting question is answered "no" rather than waiting for ever.
TEST_F(MainThreadDialogsTest, AQuestionAfterTheLoopStoppedIsAnsweredNo) {
    // The flag only tells that the worker is running, not that it has entered ask, so close may
    // come before or during the question. Either order must give "no".
    std::atomic<bool> started{false};
    auto asked = std::async(std::launch::async, [&] {
        started = true;
        return dialogs_.ask("Title", "Text");
    });
    while (!started) std::this_thread::yield();
    dialogs_.close();
    EXPECT_FALSE(asked.get());
    EXPECT_FALSE(dialogs_.ask("Again", "Text"));
    // The native function would answer true here, as answer_ starts out true, so the two refusals
    // above cannot have come from it.
    EXPECT_TRUE(shown_.empty());
}

} // namespace
