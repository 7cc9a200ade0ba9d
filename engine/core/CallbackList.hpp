#pragma once
// Callbacks called in the order they were added, on the caller's thread. Each add() returns a
// Connection that removes the callback when reset or destroyed. A callback may add or remove
// callbacks (itself included) while the list is being called: one removed before its turn is not
// called, one added during a call waits for the next call. A Connection may outlive the list.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace core {

// Owns the removal of a callback (or any other undo action); move-only, runs it once.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    Connection(Connection&& o) noexcept : disconnect_(std::exchange(o.disconnect_, nullptr)) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            reset();
            disconnect_ = std::exchange(o.disconnect_, nullptr);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { reset(); }
    void reset() {
        if (auto d = std::exchange(disconnect_, nullptr)) d();
    }
    // Keeps the callback for the life of the list.
    void release() { disconnect_ = nullptr; }
    explicit operator bool() const { return static_cast<bool>(disconnect_); }

private:
    std::function<void()> disconnect_;
};

template <class... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    CallbackList() : entries_(std::make_shared<Entries>()) {}
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    [[nodiscard]] Connection add(Callback callback) {
        auto entry = std::make_shared<Entry>(Entry{std::move(callback), true});
        entries_->push_back(entry);
        std::weak_ptr<Entries> list = entries_;
        std::weak_ptr<Entry> weak = entry;
        return Connection([list, weak] {
            auto e = weak.lock();
            if (!e) return;
            e->connected = false;
            if (auto l = list.lock()) std::erase(*l, e);
        });
    }

    // Calls every callback connected now, in order, skipping those removed meanwhile.
    void call(Args... args) const {
        const Entries snapshot = *entries_;  // shares the entries: their flags stay live
        for (const auto& e : snapshot)
            if (e->connected) e->callback(args...);
    }

    std::size_t size() const { return entries_->size(); }
    bool empty() const { return entries_->empty(); }

private:
    struct Entry {
        Callback callback;
        bool connected;
    };
    using Entries = std::vector<std::shared_ptr<Entry>>;
    std::shared_ptr<Entries> entries_;
};

} // namespace core
