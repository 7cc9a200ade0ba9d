#pragma once
// The program's one window with an OpenGL 3.3 core context (SDL2 + libepoxy).
#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace platform {

struct WindowDesc {
    std::string label = "main";
    std::string title;
    int width = 800;    // logical pixels, used whenever the window is not full-screen
    int height = 600;
    bool fullscreen = true;  // borderless, on the monitor that holds the window, desktop mode
    bool resizable = false;
    bool visible = true;
    bool focused = true;
    // 16 x 16 RGBA, row-major, 1,024 bytes; empty for the system's default icon.
    std::span<const std::uint8_t> iconRgba;
    int samples = 4;  // multisampling of the default framebuffer (falls back to none)
};

struct WindowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Window {
public:
    // Throws WindowError with SDL's description when the window or its context cannot be made.
    explicit Window(const WindowDesc& desc);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    SDL_GLContext glContext() const { return context_; }
    const std::string& label() const { return label_; }
    // Size in logical pixels (what layout uses) and in drawable pixels (what GL draws into).
    int width() const;
    int height() const;
    int drawableWidth() const;
    int drawableHeight() const;
    // Drawable pixels per logical pixel (1 on most displays, 1.5 or 2 on scaled ones).
    float pixelRatio() const;
    void swap();
    void setCursorVisible(bool visible);

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string label_;
};

// A native yes/no question. Returns true for yes; false for no or when no dialog can be shown.
bool askYesNo(const std::string& title, const std::string& message);

// The per-user data folder for `applicationId` (for example ~/.local/share/<id> on Linux),
// created when missing. Empty when the system offers none.
std::string userDataFolder(const std::string& applicationId);

} // namespace platform
