// The three loops: two ambient beds (wind, birds and distant life) and a calm lyre theme. Each is
// rendered a little longer than its length and the overhang is blended back onto its start, so the
// loop point carries on exactly where the end leaves off: no click, no gap.
#include "tools/assetgen/Output.hpp"

#include <cmath>
#include <cstdint>

namespace assetgen {

namespace {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265f;

struct Rng {
    std::uint64_t s;
    explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    float unit() {  // [0, 1)
        s ^= s << 13; s ^= s >> 7; s ^= s << 17;
        return float(s >> 40) * (1.0f / 16777216.0f);
    }
    float signedUnit() { return unit() * 2.0f - 1.0f; }
};

// RBJ biquad.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    static Biquad bandpass(float freq, float q) {
        const float w = 2 * kPi * freq / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        Biquad f;
        f.b0 = alpha / a0; f.b1 = 0; f.b2 = -alpha / a0;
        f.a1 = -2 * std::cos(w) / a0; f.a2 = (1 - alpha) / a0;
        return f;
    }
    static Biquad lowpass(float freq, float q) {
        const float w = 2 * kPi * freq / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
        Biquad f;
        f.b0 = (1 - c) / 2 / a0; f.b1 = (1 - c) / a0; f.b2 = f.b0;
        f.a1 = -2 * c / a0; f.a2 = (1 - alpha) / a0;
        return f;
    }
    float operator()(float x) {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

struct Stereo {
    std::vector<float> l, r;
    explicit Stereo(std::size_t frames) : l(frames, 0.0f), r(frames, 0.0f) {}
    std::size_t frames() const { return l.size(); }
    void add(std::size_t i, float v, float pan) {  // pan -1 left .. 1 right, equal power
        if (i >= l.size()) return;
        const float a = (pan + 1) * kPi / 4;
        l[i] += v * std::cos(a);
        r[i] += v * std::sin(a);
    }
};

// Smooth random curve in [0, 1] with one new target every `period` samples.
struct Drift {
    Rng rng; float period, from, to, t = 0;
    Drift(std::uint64_t seed, float periodSeconds) : rng(seed), period(periodSeconds * kRate), from(rng.unit()), to(rng.unit()) {}
    float next() {
        if (++t >= period) { t = 0; from = to; to = rng.unit(); }
        const float x = t / period, s = x * x * (3 - 2 * x);
        return from + (to - from) * s;
    }
};

void wind(Stereo& out, std::uint64_t seed, float level) {
    Rng rng(seed);
    Biquad lowL = Biquad::lowpass(500, 0.7f), lowR = Biquad::lowpass(520, 0.7f);
    Biquad whistle = Biquad::bandpass(700, 6.0f);
    Drift gust(seed + 1, 3.5f), tone(seed + 2, 5.0f);
    float brownL = 0, brownR = 0;
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const float g = 0.35f + 0.65f * gust.next();
        brownL = brownL * 0.985f + rng.signedUnit() * 0.12f;
        brownR = brownR * 0.985f + rng.signedUnit() * 0.12f;
        const float w = whistle(rng.signedUnit()) * 0.25f * tone.next();
        out.l[i] += (lowL(brownL) + w) * g * level;
        out.r[i] += (lowR(brownR) + w * 0.8f) * g * level;
    }
}

// A songbird's phrase: a few rising or falling chirps in quick succession.
void birdPhrase(Stereo& out, std::size_t start, Rng& rng, float level) {
    const int chirps = 2 + int(rng.unit() * 5);
    const float base = 2600 + rng.unit() * 2200, sweep = (rng.signedUnit()) * 1600;
    const float pan = rng.signedUnit() * 0.8f;
    std::size_t at = start;
    for (int c = 0; c < chirps; ++c) {
        const int len = int((0.05f + rng.unit() * 0.09f) * kRate);
        float phase = 0;
        for (int k = 0; k < len; ++k) {
            const float t = k / float(len);
            const float f = base + sweep * t + 300 * std::sin(2 * kPi * 35 * k / kRate);
            phase += 2 * kPi * f / kRate;
            const float env = std::sin(kPi * t) * std::sin(kPi * t);
            out.add(at + k, std::sin(phase) * env * level, pan);
        }
        at += len + int((0.03f + rng.unit() * 0.08f) * kRate);
    }
}

void birds(Stereo& out, std::uint64_t seed, float perSecond, float level) {
    Rng rng(seed);
    for (double t = rng.unit() * 2.0; t < out.frames() / double(kRate) - 1.5; t += (0.3 + rng.unit() * 2.0) / perSecond)
        birdPhrase(out, std::size_t(t * kRate), rng, level * (0.4f + 0.6f * rng.unit()));
}

// Far-off life: a murmur of voices and, now and then, a bell or a hammer on metal.
void distantLife(Stereo& out, std::uint64_t seed, float murmur, float strikesPerMinute) {
    Rng rng(seed);
    Biquad voice = Biquad::bandpass(420, 1.2f), voice2 = Biquad::bandpass(900, 2.0f);
    Drift syllables(seed + 3, 0.18f), crowd(seed + 4, 6.0f);
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const float n = rng.signedUnit();
        const float v = (voice(n) + 0.4f * voice2(n)) * syllables.next() * (0.4f + 0.6f * crowd.next());
        out.add(i, v * murmur, 0.3f * std::sin(i * 2e-5f));
    }
    const double gap = 60.0 / strikesPerMinute;
    for (double t = 1.0 + rng.unit() * gap; t < out.frames() / double(kRate) - 3.0; t += gap * (0.5 + rng.unit())) {
        const bool bell = rng.unit() < 0.5f;
        const float f0 = bell ? 620 + rng.unit() * 200 : 1400 + rng.unit() * 500;
        const float ratios[] = {1.0f, 2.76f, 5.40f, 8.93f};
        const float decay = bell ? 1.6f : 0.25f, pan = rng.signedUnit() * 0.7f;
        const int len = int(decay * 4 * kRate);
        const std::size_t at = std::size_t(t * kRate);
        Biquad far = Biquad::lowpass(2500, 0.7f);  // distance takes the edge off
        for (int k = 0; k < len; ++k) {
            const float s = k / float(kRate);
            float v = 0;
            for (int p = 0; p < 4; ++p) v += std::sin(2 * kPi * f0 * ratios[p] * s) * std::exp(-s * (p + 1) / decay) / (p + 1);
            out.add(at + k, far(v) * 0.05f, pan);
        }
    }
}

// Blends the rendered overhang (the frames past `frames`) onto the start, for beds of noise.
void crossfadeLoop(Stereo& s, std::size_t frames) {
    const std::size_t fade = s.frames() - frames;
    for (std::size_t i = 0; i < fade; ++i) {
        const float t = (i + 0.5f) / fade;
        const float in = std::sin(t * kPi / 2), outGain = std::cos(t * kPi / 2);
        s.l[i] = s.l[i] * in + s.l[frames + i] * outGain;
        s.r[i] = s.r[i] * in + s.r[frames + i] * outGain;
    }
    s.l.resize(frames);
    s.r.resize(frames);
}

// Adds the overhang onto the start, for music whose notes ring on past the loop point.
void foldLoop(Stereo& s, std::size_t frames) {
    for (std::size_t i = frames; i < s.frames(); ++i) {
        s.l[i - frames] += s.l[i];
        s.r[i - frames] += s.r[i];
    }
    s.l.resize(frames);
    s.r.resize(frames);
}

std::vector<float> interleave(const Stereo& s, float gain) {
    std::vector<float> out(s.frames() * 2);
    for (std::size_t i = 0; i < s.frames(); ++i) {
        out[i * 2] = std::tanh(s.l[i] * gain);
        out[i * 2 + 1] = std::tanh(s.r[i] * gain);
    }
    return out;
}

std::size_t framesOf(double seconds) { return std::size_t(std::llround(seconds * kRate)); }

// Plucked string (Karplus-Strong) with a soft attack.
void pluck(Stereo& out, std::size_t at, float freq, float level, float pan, Rng& rng) {
    const int period = std::max(2, int(std::lround(kRate / freq)));
    std::vector<float> line(period);
    for (float& v : line) v = rng.signedUnit();
    const int len = 4 * kRate;
    float prev = 0;
    for (int k = 0; k < len; ++k) {
        const int idx = k % period;
        const float v = line[idx];
        line[idx] = 0.996f * 0.5f * (v + prev);
        prev = v;
        const float attack = std::min(1.0f, k / 120.0f);
        out.add(at + k, v * level * attack, pan);
    }
}

float noteHz(int semitonesFromD4) { return 293.66f * std::pow(2.0f, semitonesFromD4 / 12.0f); }

void theme(Output& out) {
    const double seconds = 22.0;
    const std::size_t frames = framesOf(seconds);
    Stereo s(frames + framesOf(4.5));
    Rng rng(0x7E3E);
    // Drone on D and A, tuned to whole cycles per loop so it runs on across the loop point.
    for (std::size_t i = 0; i < s.frames(); ++i) {
        const double t = double(i) / kRate;
        const double d = 1615.0 / seconds, a = 2420.0 / seconds;
        const float swell = 0.75f + 0.25f * float(std::sin(2 * M_PI * t * 2.0 / seconds));
        const float v = float(0.5 * std::sin(2 * M_PI * d * t) + 0.35 * std::sin(2 * M_PI * a * t) +
                              0.12 * std::sin(2 * M_PI * 2 * a * t));
        s.add(i, v * 0.05f * swell, 0.0f);
    }
    // D dorian melody over 32 beats (0.6875 s each); -1 rests. Degrees in semitones from D4.
    const int melody[32] = {0, -1, 3, 5, 7, -1, 5, 3, 2, -1, 0, -1, -2, 0, 2, -1,
                            3, -1, 5, 7, 9, 7, 5, -1, 3, 2, 0, -1, -5, -1, 0, -1};
    const double beat = seconds / 32.0;
    for (int b = 0; b < 32; ++b) {
        if (melody[b] >= -12 && melody[b] != -1) pluck(s, framesOf(b * beat), noteHz(melody[b]), 0.32f, 0.15f, rng);
        // Accompaniment: a broken chord, one pluck per beat, an octave down.
        const int chord[4] = {-12, -5, -9, -5};
        const int bar = (b / 8) % 4;
        const int roots[4] = {0, -2, 3, 0};
        pluck(s, framesOf(b * beat + beat * 0.5), noteHz(chord[b % 4] + roots[bar]), 0.16f, -0.35f, rng);
    }
    foldLoop(s, frames);
    out.put("/assets/regiontheme-CLHZc3el.wav", encodeWav(interleave(s, 2.2f)));
}

void bed(Output& out, std::string_view key, double seconds, std::uint64_t seed, float birdRate,
         float murmur, float strikes) {
    const std::size_t frames = framesOf(seconds);
    Stereo s(frames + framesOf(2.0));
    wind(s, seed, 0.22f);
    birds(s, seed + 10, birdRate, 0.06f);
    distantLife(s, seed + 20, murmur, strikes);
    crossfadeLoop(s, frames);
    out.put(key, encodeWav(interleave(s, 1.6f)));
}

} // namespace

void generateSounds(Output& out) {
    bed(out, "/assets/stage-worldloop-CUOOADeR.wav", 58.7, 0xB0A1, 0.35f, 0.004f, 2.0f);
    bed(out, "/assets/stage-regionloop-Z_jh7GgU.wav", 56.6, 0xB0A2, 0.8f, 0.012f, 5.0f);
    theme(out);
}

} // namespace assetgen
