/*
 * Computes float fields and 8-bit images row by row on several threads, and times named steps. The
 * loops over whole images go through parallelRows, whose callers write only to their own rows or
 * columns, so no locking is needed. Blurring alternates between two buffers, and cavity shading
 * builds on that blur by comparing heights with their blurred surroundings. Results come back as
 * new fields or images, leaving the inputs unchanged.
 */
#include "tools/assetgen/Raster.hpp"

#include <atomic>
#include <thread>

namespace assetgen {

// Threads claim blocks of 16 rows from a shared counter, so a thread with cheap rows simply takes
// more. With 40 rows the blocks start at 0, 16 and 32, and the last stops at 39. The calling
// thread works too, and the call returns only after every row is done. Rows run in no fixed order,
// so body must not depend on another row's result.
void parallelRows(int rows, const std::function<void(int)>& body) {
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<int> next{0};
    constexpr int kBlock = 16;
    auto worker = [&] {
        for (;;) {
            const int start = next.fetch_add(kBlock);
            if (start >= rows) return;
            for (int y = start; y < std::min(rows, start + kBlock); ++y) body(y);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < n; ++i) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();
}

float Field::sample(float x, float y) const {
    x = std::clamp(x, 0.0f, static_cast<float>(width - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(height - 1));
    // Stopping one short of the last texel keeps a right-hand neighbour: at width 4, x = 3 gives
    // x0 = 2 and fx = 1, which yields texel 3 exactly. A width of 1 falls back to texel 0 for
    // both.
    const int x0 = std::min(static_cast<int>(x), width - 2 < 0 ? 0 : width - 2);
    const int y0 = std::min(static_cast<int>(y), height - 2 < 0 ? 0 : height - 2);
    const float fx = x - x0, fy = y - y0;
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float a = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float b = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return a + (b - a) * fy;
}

// The field must not be empty, as both iterators are dereferenced.
void Field::minMax(float& lo, float& hi) const {
    auto [a, b] = std::minmax_element(v.begin(), v.end());
    lo = *a;
    hi = *b;
}

RgbImage normalMap(const Field& h, float strength, bool wrap) {
    RgbImage out(h.width, h.height);
    parallelRows(h.height, [&](int y) {
        std::uint8_t* p = out.row(y);
        for (int x = 0; x < h.width; ++x, p += 3) {
            auto s = [&](int xx, int yy) { return wrap ? h.wrapped(xx, yy) : h.clamped(xx, yy); };
            const float dx = (s(x + 1, y) - s(x - 1, y)) * 0.5f * strength;
            const float dy = (s(x, y + 1) - s(x, y - 1)) * 0.5f * strength;
            const float inv = 1.0f / std::sqrt(dx * dx + dy * dy + 1.0f);
            // Moves each component from -1..1 to 0..1. Flat ground gives (0.5, 0.5, 1), stored as
            // 128, 128, 255.
            put(p, {(-dx * inv) * 0.5f + 0.5f, (-dy * inv) * 0.5f + 0.5f, inv * 0.5f + 0.5f});
        }
    });
    return out;
}

namespace {

// Slides a window of 2r + 1 texels, so the cost per texel doesn't grow with r. For r = 1 the sum
// starts with texels -1, 0 and 1, then gains 2 and drops -1. The two fields must be distinct,
// because texels already passed are read again when they leave the window.
void blurRows(const Field& in, Field& out, int r, bool wrap) {
    parallelRows(in.height, [&](int y) {
        const float inv = 1.0f / static_cast<float>(2 * r + 1);
        float sum = 0.0f;
        for (int k = -r; k <= r; ++k) sum += wrap ? in.wrapped(k, y) : in.clamped(k, y);
        for (int x = 0; x < in.width; ++x) {
            out.at(x, y) = sum * inv;
            const float add = wrap ? in.wrapped(x + r + 1, y) : in.clamped(x + r + 1, y);
            const float sub = wrap ? in.wrapped(x - r, y) : in.clamped(x - r, y);
            sum += add - sub;
        }
    });
}

// Running sums down the columns, a whole row at a time, so memory is read in order.
void blurColumns(const Field& in, Field& out, int r, bool wrap) {
    const int w = in.width;
    auto rowAt = [&](int y) {
        if (wrap) { y %= in.height; if (y < 0) y += in.height; }
        else y = std::clamp(y, 0, in.height - 1);
        return &in.v[static_cast<std::size_t>(y) * w];
    };
    const float inv = 1.0f / static_cast<float>(2 * r + 1);
    // Two halves of the columns in parallel.
    parallelRows(2, [&](int half) {
        // An odd width gives the spare column to the second half: 5 splits into 0..1 and 2..4.
        const int x0 = half == 0 ? 0 : w / 2, x1 = half == 0 ? w / 2 : w;
        std::vector<float> sum(static_cast<std::size_t>(x1 - x0), 0.0f);
        for (int k = -r; k <= r; ++k) {
            const float* row = rowAt(k);
            for (int x = x0; x < x1; ++x) sum[x - x0] += row[x];
        }
        for (int y = 0; y < in.height; ++y) {
            float* o = &out.v[static_cast<std::size_t>(y) * w];
            const float* add = rowAt(y + r + 1);
            const float* sub = rowAt(y - r);
            for (int x = x0; x < x1; ++x) {
                o[x] = sum[x - x0] * inv;
                sum[x - x0] += add[x] - sub[x];
            }
        }
    });
}

} // namespace

// Each pass ends back in a, so zero passes return an unchanged copy.
Field boxBlur(const Field& f, int radius, int passes, bool wrap) {
    Field a = f, b(f.width, f.height);
    for (int p = 0; p < passes; ++p) {
        blurRows(a, b, radius, wrap);
        blurColumns(b, a, radius, wrap);
    }
    return a;
}

Field cavityOcclusion(const Field& h, const std::vector<int>& radii, float strength, bool wrap) {
    Field ao(h.width, h.height);
    std::fill(ao.v.begin(), ao.v.end(), 0.0f);
    for (int r : radii) {
        const Field blurred = boxBlur(h, r, 2, wrap);
        parallelRows(h.height, [&](int y) {
            for (int x = 0; x < h.width; ++x) {
                // Only texels lower than their surroundings darken. Dividing by the radius, which
                // must be above zero, keeps wide blurs from dominating: 0.4 below at radius 4 adds
                // 0.1, and strength 4 turns that into 0.6.
                const float below = std::max(0.0f, blurred.at(x, y) - h.at(x, y));
                ao.at(x, y) += below / static_cast<float>(r);
            }
        });
    }
    for (float& v : ao.v) v = std::clamp(1.0f - v * strength, 0.0f, 1.0f);
    return ao;
}

RgbImage grey(const Field& f) {
    RgbImage out(f.width, f.height);
    parallelRows(f.height, [&](int y) {
        std::uint8_t* p = out.row(y);
        for (int x = 0; x < f.width; ++x, p += 3) {
            const std::uint8_t g = toByte(f.at(x, y));
            p[0] = p[1] = p[2] = g;
        }
    });
    return out;
}

Field resample(const Field& f, int width, int height) {
    Field out(width, height);
    // Maps the end texels onto each other: going from 5 to 9 wide steps by 0.5, so x = 8 reads
    // texel 4. The max avoids dividing by zero for a single column.
    const float sx = static_cast<float>(f.width - 1) / std::max(1, width - 1);
    const float sy = static_cast<float>(f.height - 1) / std::max(1, height - 1);
    parallelRows(height, [&](int y) {
        for (int x = 0; x < width; ++x) out.at(x, y) = f.sample(x * sx, y * sy);
    });
    return out;
}

} // namespace assetgen

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace assetgen {
namespace {
double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace
// Only the pointer is kept, so the name must outlive the timer.
StepTimer::StepTimer(const char* name) : name_(name), start_(nowSeconds()) {}
// Reports at scope exit, so timers sharing a scope overlap and print in reverse order of creation.
StepTimer::~StepTimer() {
    if (std::getenv("ASSETGEN_TIMING")) std::printf("  %-28s %6.2f s\n", name_, nowSeconds() - start_);
}
} // namespace assetgen
