#pragma once
// Pieces the development scenes share: the calibration grid, the white ground tile, and waiting for
// a few assets before a scene is built.
#include "engine/assets/AssetLoader.hpp"
#include "engine/core/Signal.hpp"
#include "engine/render/Mesh.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace game {

// A 10 x 10 line grid with 10 divisions in the x-z plane: centre lines #444444, the others #888888,
// unlit and not tone mapped, so that the screen shows exactly those greys.
std::shared_ptr<render::Mesh> makeCalibrationGrid();

// A 10 x 10 plane facing up at its group's origin, receiving shadows, with `material`.
std::shared_ptr<render::Mesh> makeGroundTile(std::shared_ptr<render::Material> material);

// Calls `then` once, as soon as every handle given has loaded (at once when they already have).
// A handle that fails keeps it waiting: the scene stays not ready, as with any failed asset.
class AssetWait {
public:
    bool done() const { return done_; }

    template <class... Handles>
    static std::unique_ptr<AssetWait> forHandles(std::function<void()> then, const Handles&... handles) {
        auto ready = [=] { return (handles->ready() && ...); };
        auto wait = std::unique_ptr<AssetWait>(new AssetWait(ready, std::move(then)));
        (wait->watch(handles), ...);
        wait->check();
        return wait;
    }

private:
    AssetWait(std::function<bool()> allReady, std::function<void()> then)
        : allReady_(std::move(allReady)), then_(std::move(then)) {}
    template <class H>
    void watch(const H& handle) {
        if (handle->state() == assets::LoadState::Pending) connections_.push_back(handle->whenSettled([this] { check(); }));
    }
    void check();
    std::function<bool()> allReady_;
    std::function<void()> then_;
    std::vector<core::Connection> connections_;
    bool done_ = false;
};

} // namespace game
