#pragma once
// The cameras a view may draw through: scenes push theirs as the default for as long as they hold
// the handle; the most recent one still held wins, else the view's own fallback camera.
#include "engine/core/CallbackList.hpp"
#include "engine/core/Lifetime.hpp"
#include "engine/core/Signal.hpp"
#include "engine/render/scene/Camera.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace game {

class CameraStack {
public:
    explicit CameraStack(std::shared_ptr<render::Camera> fallback) : fallback_(std::move(fallback)) {}
    CameraStack(const CameraStack&) = delete;
    CameraStack& operator=(const CameraStack&) = delete;

    render::Camera& current() const { return *currentPtr(); }
    std::shared_ptr<render::Camera> currentPtr() const;
    // Makes `camera` the default until the returned handle goes away (a handle may outlive the stack).
    [[nodiscard]] core::Connection push(std::shared_ptr<render::Camera> camera);
    // Fires after the current camera changed.
    core::Signal<>& changed() { return changed_; }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<render::Camera> camera;
    };
    std::shared_ptr<render::Camera> fallback_;
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    core::Signal<> changed_;
    core::Lifetime lifetime_;
};

} // namespace game
