#pragma once
// One thread with a shared GL context that runs upload jobs in the order they were queued. It
// knows nothing of textures: a job is a function that does its GL work and says whether it got
// to the end; the caller keeps the job's ticket to ask how it went and to cancel it.
//
// Ownership of what a job makes (a texture name, a fence) passes at one well-defined moment: a
// job that ends uncancelled is Done and its results belong to the game thread from then on; a job
// cancelled before that cleans up after itself on the upload thread (`cancelled` tells it to stop
// between steps). cancel() says which of the two happened, so nothing is deleted twice or lost.
#include "engine/render/textures/UploadContext.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace render {

enum class UploadState { Queued, Running, Done, Dropped };

class UploadTicket {
public:
    // Done is published after everything the job wrote: a caller that reads Done sees its results.
    UploadState state() const { return state_.load(std::memory_order_acquire); }
    // True once the game thread asked the job to stop (read by the job between its steps).
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

private:
    friend class UploadWorker;
    std::function<bool(const UploadTicket&)> work_;
    std::function<void()> discard_;
    std::atomic<bool> cancelled_{false};
    std::atomic<UploadState> state_{UploadState::Queued};  // changed under the worker's mutex
};

class UploadWorker {
public:
    // Starts the thread and waits until it has made `context` current. When that fails (or there is
    // no context) ok() is false and the thread is gone; nothing can be queued.
    explicit UploadWorker(std::unique_ptr<UploadContext> context);
    // Cancels what is queued, lets a running job stop at its next step, and joins the thread.
    ~UploadWorker();
    UploadWorker(const UploadWorker&) = delete;
    UploadWorker& operator=(const UploadWorker&) = delete;

    bool ok() const { return ok_; }
    // `work` runs on the upload thread with the context current. It returns true when it finished
    // its job, false when it stopped because the ticket was cancelled (having cleaned up). When it
    // finished but was cancelled meanwhile, `discard` runs after it, on the upload thread, to
    // release what it made.
    std::shared_ptr<UploadTicket> submit(std::function<bool(const UploadTicket&)> work, std::function<void()> discard);
    // Asks the job to stop. True when it had already finished: its results are the caller's to
    // release. False: the job never runs, or cleans up itself.
    bool cancel(UploadTicket& ticket);
    // Blocks until the job is Done or Dropped.
    void wait(const UploadTicket& ticket);
    // Jobs queued or running.
    std::size_t pending() const;

private:
    void run(std::unique_ptr<UploadContext> context);

    mutable std::mutex mutex_;
    std::condition_variable wake_, settled_;
    std::deque<std::shared_ptr<UploadTicket>> queue_;
    std::shared_ptr<UploadTicket> running_;
    bool stopping_ = false;
    bool ok_ = false;
    std::thread thread_;
};

} // namespace render
