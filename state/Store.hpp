#pragma once
// Stores: plain state records with setters. Readers watch a selection of one or more stores and are
// called back when the selected value changes (compared with ==, so one level deep for tuples and
// records). Notifications are batched: inside a Batch (every input event, timer and frame callback
// of the event loop runs in one) they wait until the outermost Batch closes, and each watcher is then
// called at most once with every change applied. Outside a Batch they are delivered at once.
#include "engine/core/Signal.hpp"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace state {

class StoreBase;

class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    static bool open();
};

// Delivers pending notifications now (a no-op while a Batch is open).
void flushNotifications();

class StoreBase {
public:
    StoreBase() = default;
    StoreBase(const StoreBase&) = delete;
    StoreBase& operator=(const StoreBase&) = delete;
    virtual ~StoreBase();
    // Counts setter calls (also those that store an equal value).
    std::uint64_t version() const { return version_; }

protected:
    // Every setter calls this after changing the state.
    void changed();

private:
    friend void flushNotifications();
    std::uint64_t version_ = 0;
    bool dirty_ = false;
};

template <class State>
class Store : public StoreBase {
public:
    const State& state() const { return state_; }
    const State* operator->() const { return &state_; }
    // Tests only: back to the defaults, as one setter call.
    void resetToDefaults() { update([](State& s) { s = State{}; }); }

protected:
    template <class F>
    void update(F&& mutate) {
        std::forward<F>(mutate)(state_);
        changed();
    }
    State state_{};
};

namespace detail {
core::Connection addWatcher(std::vector<const StoreBase*> stores, std::function<bool()> changed,
                            std::function<void()> onChange);
}

// Calls `onChange` whenever `select()` gives a value that differs from the one it gave before.
// `select` reads any of `stores`.
template <class Select>
[[nodiscard]] core::Connection watch(std::initializer_list<const StoreBase*> stores, Select select,
                                     std::function<void()> onChange) {
    using Value = std::decay_t<decltype(select())>;
    auto last = std::make_shared<Value>(select());
    auto changed = [select = std::move(select), last]() mutable {
        Value now = select();
        if (now == *last) return false;
        *last = std::move(now);
        return true;
    };
    return detail::addWatcher(std::vector<const StoreBase*>(stores), std::move(changed), std::move(onChange));
}

// Calls `onChange` after every setter call of `store`, even one that stores an equal value.
[[nodiscard]] core::Connection watchAll(const StoreBase& store, std::function<void()> onChange);

} // namespace state
