#pragma once
// What the host runs: the game's root, created once the window exists. The host owns the event
// loop and the window, turns the loop, hands every input event to the root and asks it to draw a
// frame whenever the loop has a frame request.
#include "engine/core/EventLoop.hpp"
#include "engine/core/FrameTiming.hpp"
#include "engine/assets/AssetSource.hpp"
#include "engine/core/HostCommands.hpp"
#include "engine/platform/Window.hpp"

#include <atomic>
#include <filesystem>
#include <memory>

namespace game {

struct HostContext {
    core::EventLoop& loop;
    platform::Window& window;
    core::HostCommands& host;          // exit, resolvePath, readFile
    const assets::AssetSource& assets;  // the embedded asset table
    std::filesystem::path dataFolder = {};  // per-user data (empty: none); the saved journey lives there
};

class GameRoot {
public:
    virtual ~GameRoot() = default;
    // Called for every SDL event (already inside the loop's dispatch scope).
    virtual void handleEvent(const SDL_Event& event) = 0;
    // Draws one frame into the window's default framebuffer; the host swaps afterwards.
    virtual void drawFrame(const core::FrameTiming& timing) = 0;
    // Called on the game thread just before the process ends (Quit, the window closed): the last
    // chance to hand state to a writer, which the exit then waits for.
    virtual void beforeExit() {}
    // Set by the game while beforeExit has something to hand over (a campaign is played), so that a
    // close request seen on another thread waits for the game thread only then.
    std::atomic<bool> wantsBeforeExit{false};
};

// Defined by src/main (the App). Until then the host shows a black window.
std::unique_ptr<GameRoot> createGameRoot(HostContext& context);

} // namespace game
