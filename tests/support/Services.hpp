#pragma once
// What a unit under test loads and keeps time through, without a window: a manual clock, the event
// loop on it, and an asset loader over `source` (the embedded assets, or a test's own files).
//
// waitUntil() turns the loop the way the game does between frames (the workers' results come in,
// due timers and posted tasks run) until a readiness question says yes. It never sleeps: each turn
// first waits for the loader's workers to finish what is queued.
#include "engine/assets/AssetLoader.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"

#include <functional>

namespace testsupport {

struct Services {
    explicit Services(const assets::AssetSource& source, assets::AssetLoaderDesc desc = {})
        : loader(source, loop, desc) {}

    // Turns the loop until `ready()` holds; false when it still does not after `maxTurns` turns.
    // `stepMs` of manual time passes before each turn, for units that also wait on a timer.
    bool waitUntil(const std::function<bool()>& ready, int maxTurns = 1000, double stepMs = 0) {
        for (int turn = 0; turn < maxTurns && !ready(); ++turn) {
            loader.waitForWorkers();
            clock.advance(stepMs);
            loop.runDue();
        }
        return ready();
    }
    // The same for a unit with a ready() member.
    template <class Unit>
    bool waitUntilReady(const Unit& unit, int maxTurns = 1000) {
        return waitUntil([&] { return unit.ready(); }, maxTurns);
    }

    core::ManualClock clock{0};
    core::EventLoop loop{clock};
    assets::AssetLoader loader;
};

} // namespace testsupport
