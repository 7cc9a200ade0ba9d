#pragma once
// The day-cycle sun of a region: a directional light that circles the scene once per game day on
// a rig turned 1 radian about the vertical, with a hemisphere light that follows its strength.
#include "engine/core/Signal.hpp"
#include "engine/render/scene/Light.hpp"
#include "src/view/SceneView.hpp"

#include <functional>
#include <memory>

namespace game {

struct DayClock {
    double tod = 0;  // time of day, game seconds
    double hoursInDay = 24, minutesInHour = 60, secondsInMinute = 60;
};

class DayCycleSun {
public:
    static constexpr float kRadius = 100;

    // `clock` gives the time of day and the day configuration each frame (default: GameClock's).
    explicit DayCycleSun(SceneView& view, std::function<DayClock()> clock = {});
    ~DayCycleSun();
    DayCycleSun(const DayCycleSun&) = delete;
    DayCycleSun& operator=(const DayCycleSun&) = delete;

    void update(const DayClock& clock);
    render::Node& rig() { return *rig_; }
    render::DirectionalLight& light() { return *light_; }
    render::HemisphereLight& hemisphere() { return *hemisphere_; }

private:
    SceneView& view_;
    std::function<DayClock()> clock_;
    std::shared_ptr<render::Node> rig_;
    std::shared_ptr<render::DirectionalLight> light_;
    std::shared_ptr<render::HemisphereLight> hemisphere_;
    core::Connection update_;
};

} // namespace game
