#pragma once
// A linked GLSL program with a uniform-location cache.
#include "engine/render/gl/GlObjects.hpp"

#include <string>
#include <unordered_map>

namespace render::gl {

class Program {
public:
    // Compiles and links. A stage that does not compile or a program that does not link leaves the
    // program invalid (valid() is false, error() holds the driver's log) instead of throwing: game
    // code writes shader hooks, and one mistake there must cost one material, not the game.
    Program(const std::string& vertex, const std::string& fragment);
    bool valid() const { return bool(name_); }
    const std::string& error() const { return error_; }
    GLuint id() const { return name_.get(); }
    GLint location(const char* uniform);
    void use() const { glUseProgram(name_.get()); }

private:
    ProgramName name_;
    std::string error_;
    std::unordered_map<std::string, GLint> locations_;
};

} // namespace render::gl
