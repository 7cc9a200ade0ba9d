/*
 * Runs upload jobs one at a time on a thread that owns a shared GL context. submit() queues a
 * ticket, run() takes tickets in order, and each settles as Done or Dropped. The mutex guards the
 * queue, the running ticket and the decision between those two outcomes, so cancel() and the
 * thread agree on who disposes of a job's results.
 */
#include "engine/render/textures/UploadWorker.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <future>

#include <pthread.h>

namespace render {

namespace {

// A function-local static is constructed on first use, so the setter works even during static
// initialisation.
UploadContextFactory& factorySlot() {
    static UploadContextFactory factory;
    return factory;
}

} // namespace

void setUploadContextFactory(UploadContextFactory factory) { factorySlot() = std::move(factory); }
const UploadContextFactory& uploadContextFactory() { return factorySlot(); }

// Blocks until the thread has tried the context, so ok_ is settled before submit() can read it.
// The wait also keeps `started`, captured by reference, in scope until the answer arrives. A null
// context starts no thread.
UploadWorker::UploadWorker(std::unique_ptr<UploadContext> context) {
    if (!context) return;
    std::promise<bool> started;
    auto answer = started.get_future();
    thread_ = std::thread([this, &started, ctx = std::move(context)]() mutable {
        pthread_setname_np(pthread_self(), "gl-upload");
        if (!ctx->makeCurrent()) {
            started.set_value(false);
            return;
        }
        started.set_value(true);
        run(std::move(ctx));
    });
    ok_ = answer.get();
    if (!ok_) thread_.join();
}

// Queued jobs are dropped without running; the running one is only asked to stop, and join() waits
// until it returns.
UploadWorker::~UploadWorker() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& t : queue_) {
            t->cancelled_.store(true, std::memory_order_relaxed);
            t->state_.store(UploadState::Dropped, std::memory_order_release);
        }
        queue_.clear();
        if (running_) running_->cancelled_.store(true, std::memory_order_relaxed);
    }
    wake_.notify_all();
    thread_.join();
}

std::shared_ptr<UploadTicket> UploadWorker::submit(std::function<bool(const UploadTicket&)> work,
                                                   std::function<void()> discard) {
    auto ticket = std::make_shared<UploadTicket>();
    ticket->work_ = std::move(work);
    ticket->discard_ = std::move(discard);
    // With no thread to run the job, the ticket comes back already Dropped and neither callback is
    // called.
    if (!ok_) {
        ticket->state_.store(UploadState::Dropped, std::memory_order_release);
        return ticket;
    }
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(ticket);
    }
    wake_.notify_one();
    return ticket;
}

// True means the job finished and its results are the caller's to take. False means they will not
// be delivered: a queued job is dropped at once, while a running one is flagged and settled later
// by run().
bool UploadWorker::cancel(UploadTicket& ticket) {
    const std::lock_guard lock(mutex_);
    const UploadState s = ticket.state_.load(std::memory_order_relaxed);
    if (s == UploadState::Done) return true;
    ticket.cancelled_.store(true, std::memory_order_relaxed);
    if (s == UploadState::Queued) {
        // Never started: nothing to clean up, and the thread must not start it.
        std::erase_if(queue_, [&](const auto& t) { return t.get() == &ticket; });
        ticket.state_.store(UploadState::Dropped, std::memory_order_release);
        settled_.notify_all();
    }
    return false;
}

// Blocks until the ticket settles; the state is checked under the lock, so a notification between
// check and sleep cannot be missed.
void UploadWorker::wait(const UploadTicket& ticket) {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [&] {
        const UploadState s = ticket.state_.load(std::memory_order_relaxed);
        return s == UploadState::Done || s == UploadState::Dropped;
    });
}

std::size_t UploadWorker::pending() const {
    const std::lock_guard lock(mutex_);
    return queue_.size() + (running_ ? 1 : 0);
}

void UploadWorker::run(std::unique_ptr<UploadContext> context) {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        const std::shared_ptr<UploadTicket> ticket = queue_.front();
        queue_.pop_front();
        ticket->state_.store(UploadState::Running, std::memory_order_relaxed);
        running_ = ticket;
        // Unlocked during the job so that submit(), cancel() and pending() do not wait for an
        // upload.
        lock.unlock();
        // The job reads its cancel flag between its steps; a job that stopped early cleaned up.
        const bool finished = ticket->work_(*ticket);
        lock.lock();
        running_.reset();
        // The flag is read under the lock that cancel() holds: either cancel() sees Done and the
        // caller takes the results, or the job is Dropped and its results are released here.
        const bool unwanted = ticket->cancelled_.load(std::memory_order_relaxed);
        // A job that returned false gets no discard call. The state stays Running during the
        // discard, so wait() returns only after the results are released.
        if (finished && unwanted && ticket->discard_) {
            lock.unlock();
            ticket->discard_();
            lock.lock();
        }
        ticket->state_.store(finished && !unwanted ? UploadState::Done : UploadState::Dropped, std::memory_order_release);
        // Frees whatever the callbacks captured now, even if the caller keeps the ticket for long.
        ticket->work_ = nullptr;
        ticket->discard_ = nullptr;
        settled_.notify_all();
    }
    lock.unlock();
    // The context is released on the thread that made it current, before that thread ends.
    context->release();
}

} // namespace render
