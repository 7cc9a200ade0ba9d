#pragma once
// The root of a scene graph.
#include "engine/render/Node.hpp"

namespace render {

class Scene : public Node {};

} // namespace render
