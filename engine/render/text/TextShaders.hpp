#pragma once
// GLSL of the text material (see TextMaterial.hpp).
#include "engine/render/gl/Shaders.hpp"

#include <string>

namespace render::gl {

std::string textVertex();
std::string textFragment(const OutputVariant& out);

} // namespace render::gl
