/*
 * Opens a window with an OpenGL context through SDL and wraps a few of SDL's services around it.
 * The constructor starts SDL video, sets the GL attributes, makes the window and then the context,
 * and leaves that context current on the calling thread, which its own closing glGetString already
 * needs. Sizes are asked of SDL at every call, so a resize needs no bookkeeping here. Failures
 * during construction throw, while the dialog and folder helpers fall back to a plain return
 * value.
 */
#include "engine/platform/Window.hpp"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

namespace platform {
namespace {

// Held as a function-local static: it runs once, and if it throws, the next Window tries again.
// Without a destructor, SDL video outlives each window.
struct SdlVideo {
    SdlVideo() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw WindowError(SDL_GetError());
    }
};

SDL_Window* createWindow(const WindowDesc& d, int samples) {
    // These attributes are global SDL state, read when the window and context are made, so they
    // come first. They also stay set, and SharedGlContext::create builds on them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (d.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;  // borderless, no display mode change
    if (d.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= d.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    // No position of our own: the system places the window.
    return SDL_CreateWindow(d.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, d.width, d.height, flags);
}

} // namespace

Window::Window(const WindowDesc& desc) : label_(desc.label) {
    static SdlVideo video;
    window_ = createWindow(desc, desc.samples);
    // The retry sets both multisample attributes back to 0, so nothing of the failed request
    // remains.
    if (!window_ && desc.samples > 0) window_ = createWindow(desc, 0);  // no multisampled visual here
    if (!window_) throw WindowError(SDL_GetError());
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        // Copied before SDL_DestroyWindow can change SDL's error text. The window is destroyed by
        // hand because a throwing constructor never reaches the destructor.
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        throw WindowError(why);
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(1);
    // Any other size, empty included, keeps the default icon. The surface only borrows the
    // caller's pixels, and SDL keeps its own copy of the icon.
    if (desc.iconRgba.size() == 16 * 16 * 4) {
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(desc.iconRgba.data()), 16, 16,
                                                               32, 16 * 4, SDL_PIXELFORMAT_RGBA32);
        if (icon) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
    }
    if (desc.focused) SDL_RaiseWindow(window_);
    spdlog::info("Window \"{}\" {}x{} (drawable {}x{}), {}", label_, width(), height(), drawableWidth(),
                 drawableHeight(), reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

int Window::width() const {
    int w = 0;
    SDL_GetWindowSize(window_, &w, nullptr);
    return w;
}
int Window::height() const {
    int h = 0;
    SDL_GetWindowSize(window_, nullptr, &h);
    return h;
}
int Window::drawableWidth() const {
    int w = 0;
    SDL_GL_GetDrawableSize(window_, &w, nullptr);
    return w;
}
int Window::drawableHeight() const {
    int h = 0;
    SDL_GL_GetDrawableSize(window_, nullptr, &h);
    return h;
}
// 1600 drawable pixels over 800 logical ones give 2; a zero width gives 1 instead of a division by
// zero.
float Window::pixelRatio() const {
    const int w = width();
    return w > 0 ? static_cast<float>(drawableWidth()) / static_cast<float>(w) : 1.0f;
}
void Window::swap() { SDL_GL_SwapWindow(window_); }
void Window::setCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

bool askYesNo(const std::string& title, const std::string& message) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, nullptr, title.c_str(), message.c_str(), 2, buttons, nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        spdlog::warn("Cannot show the question \"{}\": {}", title, SDL_GetError());
        return false;
    }
    // Only the Yes button has id 1, so Escape or any other way out counts as no.
    return pressed == 1;
}

std::string userDataFolder(const std::string& applicationId) {
    char* path = SDL_GetPrefPath("", applicationId.c_str());
    if (!path) return {};
    // SDL allocated the string, so it is copied and then given back with SDL_free.
    std::string result = path;
    SDL_free(path);
    return result;
}

} // namespace platform
