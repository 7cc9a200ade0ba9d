#include "engine/platform/SharedGlContext.hpp"

#include <spdlog/spdlog.h>

namespace platform {

std::unique_ptr<SharedGlContext> SharedGlContext::create(std::string& error) {
    SDL_Window* drawingWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext drawing = SDL_GL_GetCurrentContext();
    if (!drawingWindow || !drawing) {
        error = "no GL context is current";
        return nullptr;
    }
    // The window attributes are those the drawing context was made with (the last ones set), so
    // both contexts have the same version and profile, as sharing needs.
    SDL_Window* window = SDL_CreateWindow("uploads", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) error = SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Making a context makes it current: the drawing context comes back at once.
    SDL_GL_MakeCurrent(drawingWindow, drawing);
    if (!context) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return std::unique_ptr<SharedGlContext>(new SharedGlContext(window, context));
}

SharedGlContext::~SharedGlContext() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
}

bool SharedGlContext::makeCurrent() {
    if (SDL_GL_MakeCurrent(window_, context_) == 0) return true;
    spdlog::warn("The upload thread cannot make its GL context current: {}", SDL_GetError());
    return false;
}

void SharedGlContext::release() { SDL_GL_MakeCurrent(window_, nullptr); }

} // namespace platform
