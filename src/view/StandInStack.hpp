#pragma once
// Scenes that stand in for a view's own scene (the loading scene while a campaign loads): each
// stands in until its handle goes away, and the latest one still held is the one drawn and picked in.
#include "engine/core/CallbackList.hpp"
#include "engine/core/Lifetime.hpp"
#include "engine/render/scene/Scene.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace game {

class StandInStack {
public:
    // `changed` runs whenever a stand-in comes or goes (the view redraws then).
    explicit StandInStack(std::function<void()> changed) : changed_(std::move(changed)) {}
    StandInStack(const StandInStack&) = delete;
    StandInStack& operator=(const StandInStack&) = delete;

    // Null while nothing stands in.
    render::Scene* top() const { return entries_.empty() ? nullptr : entries_.back().second.get(); }
    // A handle may outlive the stack.
    [[nodiscard]] core::Connection push(std::shared_ptr<render::Scene> scene);

private:
    std::function<void()> changed_;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<render::Scene>>> entries_;
    std::uint64_t nextId_ = 1;
    core::Lifetime lifetime_;
};

} // namespace game
