#include "engine/core/ExitGuard.hpp"

#include <atomic>
#include <shared_mutex>

namespace core {
namespace {

// Scopes share the lock; the exit path takes it alone and never gives it back.
std::shared_mutex& exitLock() {
    static std::shared_mutex lock;
    return lock;
}

std::atomic<bool> begun{false};

} // namespace

CompleteBeforeExit::CompleteBeforeExit() { exitLock().lock_shared(); }

CompleteBeforeExit::~CompleteBeforeExit() { exitLock().unlock_shared(); }

void waitForWorkBeforeExit() {
    exitLock().lock();
    begun = true;
}

bool exitBegun() { return begun; }

} // namespace core
