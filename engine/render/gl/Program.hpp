#pragma once
// A linked GLSL program with a uniform-location cache and the texture-unit bookkeeping of one draw.
#include "engine/render/Material.hpp"
#include "engine/render/gl/GlObjects.hpp"

#include <string>
#include <unordered_map>

namespace render::gl {

class Program {
public:
    // Throws std::runtime_error with the compiler's log when a stage does not compile or link.
    Program(const std::string& vertex, const std::string& fragment);
    GLuint id() const { return name_.get(); }
    GLint location(const char* uniform);
    void use() const { glUseProgram(name_.get()); }

private:
    ProgramName name_;
    std::unordered_map<std::string, GLint> locations_;
};

GLuint compileShader(GLenum type, const std::string& source);

} // namespace render::gl
