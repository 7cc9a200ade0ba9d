/*
 * Opens a hidden 16 x 16 SDL window only to obtain an OpenGL 3.3 core context; the drawing goes to
 * a separate RenderTarget, whose size is independent of the window. The constructor ends in
 * resize, which creates that target, so the size queries, bindScreen and read can rely on it.
 * Reading resolves the target, copies its pixels out and flips the rows.
 */
#include "engine/render/headless/HeadlessContext.hpp"

#include "engine/render/textures/RenderTarget.hpp"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

namespace render {

struct HeadlessContext::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<RenderTarget> screen;
    int samples = 0;
};

HeadlessContext::HeadlessContext(int width, int height, int samples) : impl_(std::make_unique<Impl>()) {
    // Keep any driver the caller chose; otherwise use the one that needs no display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw HeadlessError(std::string("SDL video: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    impl_->window = SDL_CreateWindow("headless", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // A throwing constructor never reaches the destructor, so each failure path undoes by hand
    // what succeeded before it.
    if (!impl_->window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw HeadlessError(std::string("SDL window: ") + SDL_GetError());
    }
    impl_->context = SDL_GL_CreateContext(impl_->window);
    if (!impl_->context) {
        SDL_DestroyWindow(impl_->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw HeadlessError(std::string("GL context: ") + SDL_GetError());
    }
    impl_->samples = samples;
    resize(width, height);
}

HeadlessContext::~HeadlessContext() {
    // The target goes first, while the context it was made in still exists.
    impl_->screen.reset();
    SDL_GL_DeleteContext(impl_->context);
    SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int HeadlessContext::width() const { return impl_->screen->width(); }
int HeadlessContext::height() const { return impl_->screen->height(); }

void HeadlessContext::resize(int w, int h) {
    // The replacement starts without the old picture and keeps the sample count given at
    // construction.
    impl_->screen = std::make_unique<RenderTarget>(RenderTargetDesc{w, h, ColorFormat::RGBA8, impl_->samples, true, false});
    bindScreen();
}

void HeadlessContext::bindScreen() { impl_->screen->bindForDrawing(); }

void HeadlessContext::finish() { glFinish(); }

Image HeadlessContext::read() {
    impl_->screen->resolve();
    Image img;
    img.width = width();
    img.height = height();
    std::vector<std::uint8_t> bottomUp(std::size_t(img.width * img.height * 4));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->screen->readFramebuffer().name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    img.rgba.resize(bottomUp.size());
    const std::size_t row = std::size_t(img.width) * 4;
    // GL returns the bottom row first: at height 3, output row 0 comes from row 2 and row 2 from
    // row 0.
    for (int y = 0; y < img.height; ++y)
        std::copy_n(bottomUp.data() + row * std::size_t(img.height - 1 - y), row, img.rgba.data() + row * std::size_t(y));
    bindScreen();
    return img;
}

std::string HeadlessContext::rendererName() const {
    return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}

} // namespace render
