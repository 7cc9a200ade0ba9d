/*
 * Turns two GLSL sources into a linked program and looks up its uniforms. The constructor moves
 * the new name into name_ only after a successful link, so each earlier return leaves the program
 * invalid with the reason in error_. Uniform locations are asked of the driver once per name and
 * then served from the cache.
 */
#include "engine/render/gl/Program.hpp"

#include "engine/render/gl/Shaders.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <vector>

namespace render::gl {
namespace {
// The driver's log of a shader or program: `getiv` and `getLog` are the matching pair of GL calls.
template <class GetIv, class GetLog>
std::string infoLog(GLuint object, GetIv getiv, GetLog getLog) {
    GLint len = 0;
    getiv(object, GL_INFO_LOG_LENGTH, &len);
    // The extra zero byte keeps the result a valid empty string when the driver reports a length
    // of 0.
    std::vector<char> log(std::size_t(std::max(len, 0)) + 1, '\0');
    if (len > 0) getLog(object, len, nullptr, log.data());
    return log.data();
}

// The compiled shader, or 0 with `error` set to the compiler's log.
GLuint compile(GLenum type, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader does not compile: " +
            infoLog(s, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(s);
    return 0;
}
} // namespace

Program::Program(const std::string& vertex, const std::string& fragment) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error_);
    // The fragment stage is not tried after a vertex failure, so error_ keeps the vertex log.
    const GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment, error_) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        spdlog::error("GL program not built: {}", error_);
        return;
    }
    ProgramName p(glCreateProgram());
    glAttachShader(p.get(), vs);
    glAttachShader(p.get(), fs);
    // Attribute locations take effect only at the next link, so they are bound before it. The same
    // numbers in each program let one vertex layout serve them all. A mat4 attribute takes four
    // locations in a row from kInstanceMatrixLocation.
    glBindAttribLocation(p.get(), 0, "position");
    glBindAttribLocation(p.get(), 1, "normal");
    glBindAttribLocation(p.get(), 2, "uv");
    glBindAttribLocation(p.get(), 3, "color");
    glBindAttribLocation(p.get(), kInstanceMatrixLocation, "instanceMatrix");
    glBindAttribLocation(p.get(), kInstanceColorLocation, "instanceColor");
    glLinkProgram(p.get());
    // The shaders are still attached, so GL only marks them here and frees them along with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.get(), GL_LINK_STATUS, &ok);
    if (!ok) {
        error_ = "program does not link: " + infoLog(p.get(), glGetProgramiv, glGetProgramInfoLog);
        spdlog::error("GL program not built: {}", error_);
        return;
    }
    name_ = std::move(p);
}

GLint Program::location(const char* uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    // A missing uniform gives -1, which is cached too; GL silently ignores a glUniform call on
    // location -1, so callers can set uniforms that a variant lacks.
    const GLint loc = name_ ? glGetUniformLocation(name_.get(), uniform) : -1;
    locations_.emplace(uniform, loc);
    return loc;
}

} // namespace render::gl
