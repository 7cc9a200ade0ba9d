// The upload thread's hand-over rules, with a context that needs no GPU: jobs run in order on the
// thread with its context current, and whatever a job made belongs to exactly one side when it is
// cancelled at any moment (never started, stopped half-way, finished but unwanted, taken).
#include "engine/render/textures/UploadWorker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace render;

namespace {

struct ContextLog {
    std::atomic<int> current{0}, released{0};
    std::thread::id thread;
};

class FakeContext final : public UploadContext {
public:
    FakeContext(ContextLog& log, bool works) : log_(log), works_(works) {}
    bool makeCurrent() override {
        log_.thread = std::this_thread::get_id();
        if (works_) ++log_.current;
        return works_;
    }
    void release() override { ++log_.released; }

private:
    ContextLog& log_;
    bool works_;
};

// A gate the test opens to let a job go on: the job waits at it between its steps, so the test
// decides in which step a cancel arrives, without sleeping.
class Gate {
public:
    void open() {
        { const std::lock_guard lock(m_); open_ = true; }
        cv_.notify_all();
    }
    void arriveAndWait() {
        std::unique_lock lock(m_);
        arrived_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return open_; });
    }
    void waitForArrival() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return arrived_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false, arrived_ = false;
};

// What a job made and whether it was released, as a texture name would be.
struct Made {
    std::atomic<int> made{0}, cleaned{0}, discarded{0};
};

// A job of two steps with a look at the cancel flag between them (as the texture upload does
// between its row bands); it cleans up what it made when it stops early.
std::shared_ptr<UploadTicket> twoStepJob(UploadWorker& w, Made& m, Gate* between = nullptr) {
    return w.submit(
        [&m, between](const UploadTicket& t) {
            ++m.made;
            if (between) between->arriveAndWait();
            if (t.cancelled()) {
                ++m.cleaned;
                return false;
            }
            return true;
        },
        [&m] { ++m.discarded; });
}

TEST(UploadWorkerTest, RunsJobsInOrderOnItsThreadWithTheContextCurrent) {
    ContextLog log;
    std::vector<int> order;
    {
        UploadWorker worker(std::make_unique<FakeContext>(log, true));
        ASSERT_TRUE(worker.ok());
        std::vector<std::shared_ptr<UploadTicket>> tickets;
        for (int i = 0; i < 5; ++i)
            tickets.push_back(worker.submit([&order, i](const UploadTicket&) { order.push_back(i); return true; }, {}));
        for (auto& t : tickets) {
            worker.wait(*t);
            EXPECT_EQ(t->state(), UploadState::Done);
        }
        EXPECT_EQ(worker.pending(), 0u);
        EXPECT_NE(log.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(log.current, 1);
    EXPECT_EQ(log.released, 1);  // released before the thread ended
}

TEST(UploadWorkerTest, AContextTheThreadCannotUseLeavesNoThreadAndTakesNoJob) {
    ContextLog log;
    UploadWorker refused(std::make_unique<FakeContext>(log, false));
    EXPECT_FALSE(refused.ok());
    bool ran = false;
    auto t = refused.submit([&ran](const UploadTicket&) { ran = true; return true; }, {});
    EXPECT_EQ(t->state(), UploadState::Dropped);
    UploadWorker none(nullptr);
    EXPECT_FALSE(none.ok());
    EXPECT_FALSE(ran);
}

// Each moment a cancel can come, and who then releases what the job made.
TEST(UploadWorkerTest, ACancelledJobsResultsAreReleasedOnceByOneSide) {
    ContextLog log;
    struct Case {
        const char* name;
        enum { Queued, Running, FinishedUntaken, Taken } when;
        bool callerReleases;  // what cancel() answers
        int made, cleaned, discarded;
        UploadState end;
    };
    const Case cases[] = {
        {"queued behind another", Case::Queued, false, 0, 0, 0, UploadState::Dropped},
        {"between its steps", Case::Running, false, 1, 1, 0, UploadState::Dropped},
        {"after its last step, before it is done", Case::FinishedUntaken, false, 1, 0, 1, UploadState::Dropped},
        {"done", Case::Taken, true, 1, 0, 0, UploadState::Done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UploadWorker worker(std::make_unique<FakeContext>(log, true));
        Made m;
        Gate gate;
        std::shared_ptr<UploadTicket> ticket;
        bool answer = false;
        switch (c.when) {
        case Case::Queued: {
            Made first;
            Gate hold;
            auto busy = twoStepJob(worker, first, &hold);
            hold.waitForArrival();
            ticket = twoStepJob(worker, m);
            answer = worker.cancel(*ticket);
            hold.open();
            worker.wait(*busy);
            break;
        }
        case Case::Running:
            ticket = twoStepJob(worker, m, &gate);
            gate.waitForArrival();
            answer = worker.cancel(*ticket);
            gate.open();
            break;
        case Case::FinishedUntaken: {
            // The job's last step cancels it, as the game thread would at that very moment.
            UploadWorker* w = &worker;
            std::shared_ptr<UploadTicket>* self = &ticket;
            std::mutex started;
            std::unique_lock hold(started);
            ticket = worker.submit(
                [&m, w, self, &started, &answer](const UploadTicket&) {
                    const std::lock_guard wait(started);  // until `ticket` is set
                    ++m.made;
                    answer = w->cancel(**self);
                    return true;
                },
                [&m] { ++m.discarded; });
            hold.unlock();
            break;
        }
        case Case::Taken:
            ticket = twoStepJob(worker, m);
            worker.wait(*ticket);
            answer = worker.cancel(*ticket);
            break;
        }
        worker.wait(*ticket);
        EXPECT_EQ(answer, c.callerReleases);
        EXPECT_EQ(ticket->state(), c.end);
        EXPECT_EQ(m.made, c.made);
        EXPECT_EQ(m.cleaned, c.cleaned);
        EXPECT_EQ(m.discarded, c.discarded);
        EXPECT_EQ(worker.pending(), 0u);
    }
}

// Going away while a job runs: the job is told to stop at its next step and the thread is joined;
// queued jobs never run.
TEST(UploadWorkerTest, GoingAwayStopsTheRunningJobAndDropsTheQueue) {
    ContextLog log;
    Made running, queued;
    Gate gate;
    std::shared_ptr<UploadTicket> a, b;
    std::thread opener;
    {
        UploadWorker worker(std::make_unique<FakeContext>(log, true));
        a = twoStepJob(worker, running, &gate);
        b = twoStepJob(worker, queued);
        gate.waitForArrival();
        // Opens the gate once the destructor below has flagged the running job.
        opener = std::thread([&gate, job = a] {
            while (!job->cancelled()) std::this_thread::yield();
            gate.open();
        });
    }
    opener.join();
    EXPECT_EQ(running.made, 1);
    EXPECT_EQ(running.cleaned, 1);
    EXPECT_EQ(a->state(), UploadState::Dropped);
    EXPECT_EQ(queued.made, 0);
    EXPECT_EQ(b->state(), UploadState::Dropped);
    EXPECT_EQ(log.released, 1);
}

} // namespace
