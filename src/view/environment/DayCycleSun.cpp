/*
 * Lights the scene by the game clock. Each view update reads the clock and passes it to update,
 * which places the directional light on a circle and sets both light strengths. Both lights hang
 * under one turned rig node, so the circle turns with it and the destructor takes them out by
 * detaching that node alone.
 */
#include "src/view/environment/DayCycleSun.hpp"

#include "engine/render/scene/Color.hpp"
#include "src/clock/GameClock.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace game {

DayCycleSun::DayCycleSun(SceneView& view, std::function<DayClock()> clock) : view_(view), clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] {
            return DayClock{GameClock::tod(), GameClock::hoursInDay(), GameClock::minutesInHour(), GameClock::secondsInMinute()};
        };
    rig_ = std::make_shared<render::Node>();
    rig_->rotation.y = 1;
    hemisphere_ = std::make_shared<render::HemisphereLight>();
    hemisphere_->color = render::hexColor(0xf5e4bf);
    hemisphere_->groundColor = glm::vec3(1.0f);
    light_ = std::make_shared<render::DirectionalLight>();
    light_->castShadow = true;
    auto& cam = light_->shadow.camera;
    cam.left = -96;
    cam.right = 96;
    cam.top = 96;
    cam.bottom = -96;
    cam.near = 0.1f;
    cam.far = 1000;
    cam.updateProjectionMatrix();
    rig_->add(hemisphere_);
    rig_->add(light_);
    view_.scene().add(rig_);
    update_ = view_.onUpdate([this](double) {
        update(clock_());
    });
}

DayCycleSun::~DayCycleSun() { rig_->removeFromParent(); }

void DayCycleSun::update(const DayClock& c) {
    const double day = c.hoursInDay * c.minutesInHour * c.secondsInMinute;
    // Noon gives angle 0: at 43200 of 86400 seconds the light stands at (0, 100) with strength 1.
    // At 0 seconds the angle is -pi, the light is at (0, -100) and held at 0.1, while the
    // hemisphere light gets 0.3. A day of zero length counts as noon.
    const double a = day > 0 ? c.tod / day * glm::two_pi<double>() - glm::pi<double>() : 0;
    light_->position = glm::vec3(float(kRadius * std::sin(a)), float(kRadius * std::cos(a)), 0);
    light_->intensity = float(std::max(0.1, std::cos(a)));
    hemisphere_->intensity = float(std::max(0.1, 0.5 * std::cos(a) + 0.8));
}

} // namespace game
