#include "state/Store.hpp"

#include <algorithm>
#include <spdlog/spdlog.h>

namespace state {
namespace {

struct Watcher {
    std::uint64_t id;
    std::vector<const StoreBase*> stores;
    std::function<bool()> changed;  // null: called after every setter call
    std::function<void()> onChange;
};

struct Registry {
    std::vector<std::shared_ptr<Watcher>> watchers;
    std::vector<StoreBase*> dirty;
    std::uint64_t nextId = 0;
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
        // Snapshot: watchers added during this round wait for the next change; removed ones are skipped.
        const auto watchers = r.watchers;
        for (const auto& w : watchers) {
            if (w.use_count() == 1) continue;  // removed while we were iterating
            const bool touched = std::any_of(w->stores.begin(), w->stores.end(), [&](const StoreBase* s) {
                return std::find(dirty.begin(), dirty.end(), s) != dirty.end();
            });
            if (!touched) continue;
            if (!w->changed || w->changed()) w->onChange();
        }
    }
    r.flushing = false;
}

namespace detail {
core::Connection addWatcher(std::vector<const StoreBase*> stores, std::function<bool()> changed,
                            std::function<void()> onChange) {
    auto& r = registry();
    auto w = std::make_shared<Watcher>(Watcher{++r.nextId, std::move(stores), std::move(changed), std::move(onChange)});
    const auto id = w->id;
    r.watchers.push_back(std::move(w));
    return core::Connection([id] {
        auto& list = registry().watchers;
        std::erase_if(list, [id](const std::shared_ptr<Watcher>& x) { return x->id == id; });
    });
}
} // namespace detail

core::Connection watchAll(const StoreBase& store, std::function<void()> onChange) {
    return detail::addWatcher({&store}, nullptr, std::move(onChange));
}

} // namespace state
