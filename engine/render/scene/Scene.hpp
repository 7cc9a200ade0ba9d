#pragma once
// The root of a scene graph.
#include "engine/render/scene/Node.hpp"

namespace render {

class Scene : public Node {};

} // namespace render
