#pragma once
// An OpenGL 3.3 core context without a window system, for tests, benchmarks and tools: SDL's
// "offscreen" video driver (EGL on Mesa). It draws into a "screen" framebuffer of its own, which
// plays the part of a window's default framebuffer (multisampled like the game window's).
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace render {

struct HeadlessError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // top row first
    // Channel c (0..3) of the pixel at (x, y), y counted from the top.
    int at(int x, int y, int c) const { return rgba[std::size_t((y * width + x) * 4 + c)]; }
};

class HeadlessContext {
public:
    // Throws HeadlessError when no context can be made.
    HeadlessContext(int width, int height, int samples = 4);
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    int width() const;
    int height() const;
    void resize(int width, int height);
    // Binds the screen framebuffer and sets the viewport.
    void bindScreen();
    // Waits for the GPU to finish (for timing).
    void finish();
    // The screen's pixels, top row first.
    Image read();
    std::string rendererName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes an RGBA PNG; returns false (and logs) when the file cannot be written.
bool writePng(const std::string& path, const Image& image);

} // namespace render
