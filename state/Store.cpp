#include "state/Store.hpp"

#include "engine/core/CallbackList.hpp"

#include <algorithm>
#include <spdlog/spdlog.h>

namespace state {
namespace {

struct Registry {
    // Each watcher is called with a round's changed stores and decides whether they concern it.
    core::CallbackList<const std::vector<StoreBase*>&> watchers;
    std::vector<StoreBase*> dirty;
    int batchDepth = 0;
    bool flushing = false;
};

Registry& registry() {
    static Registry r;
    return r;
}

// Rounds of notifications a single flush may take before we call it a feedback loop.
constexpr int kMaxRounds = 64;

} // namespace

Batch::Batch() { ++registry().batchDepth; }

Batch::~Batch() {
    if (--registry().batchDepth == 0) flushNotifications();
}

bool Batch::open() { return registry().batchDepth > 0; }

StoreBase::~StoreBase() {
    auto& d = registry().dirty;
    d.erase(std::remove(d.begin(), d.end(), this), d.end());
}

void StoreBase::changed() {
    ++version_;
    if (!dirty_) {
        dirty_ = true;
        registry().dirty.push_back(this);
    }
    if (!Batch::open()) flushNotifications();
}

void flushNotifications() {
    auto& r = registry();
    if (r.batchDepth > 0 || r.flushing) return;  // a setter inside a callback joins the running flush
    r.flushing = true;
    for (int round = 0; !r.dirty.empty(); ++round) {
        if (round == kMaxRounds) {
            spdlog::error("Store notifications keep changing the stores; giving up after {} rounds", kMaxRounds);
            for (auto* s : r.dirty) s->dirty_ = false;
            r.dirty.clear();
            break;
        }
        std::vector<StoreBase*> dirty;
        dirty.swap(r.dirty);
        for (auto* s : dirty) s->dirty_ = false;
        // Watchers added during this round wait for the next change; removed ones are skipped.
        r.watchers.call(dirty);
    }
    r.flushing = false;
}

namespace detail {
core::Connection addWatcher(std::vector<const StoreBase*> stores, std::function<bool()> changed,
                            std::function<void()> onChange) {
    // changed == null: called after every setter call on one of the stores.
    return registry().watchers.add([stores = std::move(stores), changed = std::move(changed),
                                    onChange = std::move(onChange)](const std::vector<StoreBase*>& dirty) {
        const bool touched = std::any_of(stores.begin(), stores.end(), [&](const StoreBase* s) {
            return std::find(dirty.begin(), dirty.end(), s) != dirty.end();
        });
        if (touched && (!changed || changed())) onChange();
    });
}
} // namespace detail

core::Connection watchAll(const StoreBase& store, std::function<void()> onChange) {
    return detail::addWatcher({&store}, nullptr, std::move(onChange));
}

} // namespace state
