#pragma once
// A GL context that shares its objects with the one current when it is made, for a worker thread
// (the texture upload thread). It gets a hidden 1 x 1 window of its own to be current on: a
// window's surface may be current in one thread only on some systems (EGL).
#include <SDL2/SDL.h>

#include <memory>
#include <string>

namespace platform {

class SharedGlContext {
public:
    // On the thread whose context is current; that context stays current. Null, with the reason
    // in `error`, when the system will not make one (no current context, or sharing refused).
    static std::unique_ptr<SharedGlContext> create(std::string& error);
    // On the thread that made it, once no thread has it current any more.
    ~SharedGlContext();
    SharedGlContext(const SharedGlContext&) = delete;
    SharedGlContext& operator=(const SharedGlContext&) = delete;

    // On the worker thread.
    bool makeCurrent();
    void release();

private:
    SharedGlContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    SDL_Window* window_;
    SDL_GLContext context_;
};

} // namespace platform
