/*
 * Makes one template serve several kinds of GL object by taking the delete function as a
 * parameter, so a buffer owner cannot be passed where a texture owner is wanted. The make
 * functions generate a name and hand it to its owner; 0 means nothing is owned. Deleting is a
 * direct GL call, so the object's context must be current when an owner dies.
 */
#pragma once
// Move-only owners of GL names: each deletes its object when it goes away. Only the renderer's
// own files include this header.
#include <epoxy/gl.h>

#include <utility>

namespace render::gl {

template <void (*Delete)(GLuint)>
class Name {
public:
    Name() = default;
    explicit Name(GLuint n) : n_(n) {}
    Name(Name&& o) noexcept : n_(std::exchange(o.n_, 0)) {}
    Name& operator=(Name&& o) noexcept {
        // Moving onto itself would otherwise delete the object and leave 0 here.
        if (this != &o) {
            reset();
            n_ = std::exchange(o.n_, 0);
        }
        return *this;
    }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    ~Name() { reset(); }
    GLuint get() const { return n_; }
    explicit operator bool() const { return n_ != 0; }
    void reset() {
        if (n_) Delete(n_);
        // Zeroed so that the destructor after a reset() does not delete a name GL may have given
        // out again.
        n_ = 0;
    }

private:
    GLuint n_ = 0;
};

inline void deleteBuffer(GLuint n) { glDeleteBuffers(1, &n); }
inline void deleteVertexArray(GLuint n) { glDeleteVertexArrays(1, &n); }
inline void deleteTexture(GLuint n) { glDeleteTextures(1, &n); }
inline void deleteFramebuffer(GLuint n) { glDeleteFramebuffers(1, &n); }
inline void deleteRenderbuffer(GLuint n) { glDeleteRenderbuffers(1, &n); }
inline void deleteProgram(GLuint n) { glDeleteProgram(n); }

using Buffer = Name<deleteBuffer>;
using VertexArray = Name<deleteVertexArray>;
using TextureName = Name<deleteTexture>;
using Framebuffer = Name<deleteFramebuffer>;
using Renderbuffer = Name<deleteRenderbuffer>;
using ProgramName = Name<deleteProgram>;

// n starts at 0, so a failed generation yields an empty owner.
inline Buffer makeBuffer() { GLuint n = 0; glGenBuffers(1, &n); return Buffer(n); }
inline VertexArray makeVertexArray() { GLuint n = 0; glGenVertexArrays(1, &n); return VertexArray(n); }
inline TextureName makeTexture() { GLuint n = 0; glGenTextures(1, &n); return TextureName(n); }
inline Framebuffer makeFramebuffer() { GLuint n = 0; glGenFramebuffers(1, &n); return Framebuffer(n); }
inline Renderbuffer makeRenderbuffer() { GLuint n = 0; glGenRenderbuffers(1, &n); return Renderbuffer(n); }

} // namespace render::gl
