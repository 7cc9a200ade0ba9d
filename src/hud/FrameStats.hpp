#pragma once
// Frame timing for the statistics panel: frames per second over each second, milliseconds per drawn
// frame (from the start to the end of the frame), and the process's memory where the system reports
// it. Times come from the caller, so tests feed them directly.
#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace game {

class FrameStats {
public:
    enum class Mode { Fps, Ms, Mb };
    static constexpr std::size_t kHistory = 74;  // samples in the graph

    struct Series {
        float current = 0, min = 0, max = 0;
        std::array<float, kHistory> history{};  // oldest first, as fractions of the series' max
        bool any = false;
        void push(float v, float graphMax);
    };

    void frameStart(double nowMs);
    void frameEnd(double nowMs);
    // Switches to the next view: FPS, MS, then MB when memory is known, back to FPS.
    void cycle();
    Mode mode() const { return mode_; }
    const Series& fps() const { return fps_; }
    const Series& ms() const { return ms_; }
    const Series& mb() const { return mb_; }
    // The panel's text for the current view, such as "60 FPS (58-60)".
    std::string label() const;
    // Injects the memory reader (tests); by default the system's resident size.
    void setMemoryReader(std::optional<double> (*reader)()) { memory_ = reader; }

    static std::optional<double> residentMegabytes();

private:
    Mode mode_ = Mode::Fps;
    Series fps_, ms_, mb_;
    double start_ = 0, secondStart_ = -1;
    int framesThisSecond_ = 0;
    std::optional<double> (*memory_)() = &residentMegabytes;
};

} // namespace game
