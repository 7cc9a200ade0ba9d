#pragma once
// A small synchronous signal: handlers run in connection order, on the caller's thread.
// Connections are RAII handles; a handler may disconnect itself (or others) while it runs.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace core {

class Connection {
public:
    Connection() = default;
    explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
    Connection(Connection&& o) noexcept : disconnect_(std::exchange(o.disconnect_, nullptr)) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) { reset(); disconnect_ = std::exchange(o.disconnect_, nullptr); }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { reset(); }
    void reset() { if (auto d = std::exchange(disconnect_, nullptr)) d(); }
    // Keeps the handler connected for the life of the signal.
    void release() { disconnect_ = nullptr; }
    explicit operator bool() const { return static_cast<bool>(disconnect_); }
private:
    std::function<void()> disconnect_;
};

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    Signal() : slots_(std::make_shared<Slots>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection connect(Handler h) {
        auto id = ++slots_->nextId;
        slots_->list.push_back({id, std::make_shared<Handler>(std::move(h))});
        std::weak_ptr<Slots> weak = slots_;
        return Connection([weak, id] {
            if (auto s = weak.lock()) std::erase_if(s->list, [id](const Slot& x) { return x.id == id; });
        });
    }

    void emit(Args... args) const {
        // Copy so that handlers may connect or disconnect while we iterate; a handler disconnected
        // before its turn does not run.
        auto snapshot = slots_->list;
        for (const auto& slot : snapshot) {
            bool alive = false;
            for (const auto& s : slots_->list) if (s.id == slot.id) { alive = true; break; }
            if (alive) (*slot.handler)(args...);
        }
    }

    std::size_t size() const { return slots_->list.size(); }

private:
    struct Slot { unsigned long long id; std::shared_ptr<Handler> handler; };
    struct Slots { std::vector<Slot> list; unsigned long long nextId = 0; };
    std::shared_ptr<Slots> slots_;
};

} // namespace core
