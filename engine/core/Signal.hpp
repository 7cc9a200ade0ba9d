#pragma once
// A small synchronous signal: handlers run in connection order, on the caller's thread.
// Connections are RAII handles; a handler may disconnect itself (or others) while it runs.
#include "engine/core/CallbackList.hpp"

namespace core {

template <class... Args>
class Signal {
public:
    using Handler = typename CallbackList<Args...>::Callback;

    [[nodiscard]] Connection connect(Handler h) { return handlers_.add(std::move(h)); }
    void emit(Args... args) const { handlers_.call(args...); }
    std::size_t size() const { return handlers_.size(); }

private:
    CallbackList<Args...> handlers_;
};

} // namespace core
