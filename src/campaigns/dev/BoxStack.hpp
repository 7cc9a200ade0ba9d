#pragma once
// Three unit boxes (blue, green, red from the bottom) with a white ball on top, standing on its
// group's origin; all cast and receive shadows. The demo scene's colour references.
#include "engine/render/scene/Node.hpp"

#include <memory>

namespace game {

// The stack's group; set its position and scale as the scene wants.
std::shared_ptr<render::Node> makeBoxStack();

} // namespace game
