#include "engine/render/gl/Program.hpp"

#include <stdexcept>
#include <vector>

namespace render::gl {
namespace {
// The driver's log of a shader or program: `getiv` and `getLog` are the matching pair of GL calls.
template <class GetIv, class GetLog>
std::string infoLog(GLuint object, GetIv getiv, GetLog getLog) {
    GLint len = 0;
    getiv(object, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(std::size_t(len) + 1);
    getLog(object, len, nullptr, log.data());
    return log.data();
}
} // namespace

GLuint compileShader(GLenum type, const std::string& source) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        const std::string log = infoLog(s, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(s);
        throw std::runtime_error("shader compile failed: " + log);
    }
    return s;
}

Program::Program(const std::string& vertex, const std::string& fragment) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertex);
    GLuint fs = 0;
    try {
        fs = compileShader(GL_FRAGMENT_SHADER, fragment);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glBindAttribLocation(p, 0, "position");
    glBindAttribLocation(p, 1, "normal");
    glBindAttribLocation(p, 2, "uv");
    glBindAttribLocation(p, 3, "color");
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    name_ = ProgramName(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) throw std::runtime_error("program link failed: " + infoLog(p, glGetProgramiv, glGetProgramInfoLog));
}

GLint Program::location(const char* uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    const GLint loc = glGetUniformLocation(name_.get(), uniform);
    locations_.emplace(uniform, loc);
    return loc;
}

} // namespace render::gl
