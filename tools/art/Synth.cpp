/*
 * Makes and shapes sound in float buffers: noise, notes and envelopes feed oscillators and a
 * plucked string, and filters, reverb, mixing and level tools then work on the result in place.
 * Random numbers and filters carry state from one call to the next, so the order of calls affects
 * the output and each independent signal needs its own filter. The oscillators keep no state and
 * take their phase, in cycles, from the caller. Lengths in seconds become sample counts through
 * one shared rounding.
 */
#include "art/Synth.h"

#include <algorithm>
#include <cmath>

namespace furrow::art {

// An xorshift generator with a final multiply. The top 53 bits, scaled by 2^-53, fill a double's
// precision and give 0 up to but not including 1. The state must not be zero, or it stays zero for
// good.
double Rng::Uniform() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<double>((state_ * 0x2545f4914f6cdd1dull) >> 11) * 0x1.0p-53;
}

double NoteHz(double midi) {
    // Note 69 is 440 Hz and each 12 steps double it, so 81 gives 880. Fractions give pitches in
    // between.
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Reads a capital letter, an optional # or b, then an octave that may be negative. Malformed names
// return -1.
int NoteNumber(std::string_view name) {
    if (name.size() < 2) return -1;
    // Semitones above C, because octaves are counted from C and not from A.
    static constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return -1;
    int note = kSteps[letter - 'A'];
    std::size_t i = 1;
    if (name[i] == '#')
        note += 1, ++i;
    else if (name[i] == 'b')
        note -= 1, ++i;
    if (i >= name.size()) return -1;
    int octave = 0;
    bool negative = false;
    if (name[i] == '-') negative = true, ++i;
    if (i >= name.size()) return -1;
    for (; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        octave = octave * 10 + (name[i] - '0');
    }
    if (negative) octave = -octave;
    // A4 gives 5 * 12 + 9 = 69, and Bb3 gives 4 * 12 + 10 = 58.
    return (octave + 1) * 12 + note;
}

// hold is the time of release. Stages of zero length are passed over before their division is
// reached.
float Adsr(double t, double attack, double decay, double sustain, double release, double hold) {
    auto level = [&](double at) {
        if (at < 0.0) return 0.0;
        if (at < attack) return at / attack;
        if (at < attack + decay) return 1.0 - (1.0 - sustain) * (at - attack) / decay;
        return sustain;
    };
    if (t < hold) return static_cast<float>(level(t));
    const double r = t - hold;
    if (r >= release) return 0.0f;
    // Falls from the level reached at release, not from sustain, so a short note doesn't jump:
    // with attack 0.1 and hold 0.05 it fades from 0.5.
    return static_cast<float>(level(hold) * (1.0 - r / release));
}

namespace {
struct Coeffs {
    double w, cosw, alpha;
};
Coeffs Prepare(double hz, double q, int rate) {
    // Keeps the frequency under half the sample rate, where these formulas stop working. At 44100
    // the limit is 19845 Hz.
    hz = std::clamp(hz, 10.0, rate * 0.45);
    const double w = kTau * hz / rate;
    return {w, std::cos(w), std::sin(w) / (2.0 * q)};
}
}  // namespace

// Dividing each coefficient by a0 here saves Run a division per sample. Steady input passes at
// gain 1.
Biquad Biquad::LowPass(double hz, double q, int rate) {
    const Coeffs c = Prepare(hz, q, rate);
    const double a0 = 1.0 + c.alpha;
    Biquad f;
    f.b0_ = (1.0 - c.cosw) / 2.0 / a0;
    f.b1_ = (1.0 - c.cosw) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2.0 * c.cosw / a0;
    f.a2_ = (1.0 - c.alpha) / a0;
    return f;
}

// The numerator sums to zero, so a constant offset is removed, while the highest frequencies pass
// at gain 1.
Biquad Biquad::HighPass(double hz, double q, int rate) {
    const Coeffs c = Prepare(hz, q, rate);
    const double a0 = 1.0 + c.alpha;
    Biquad f;
    f.b0_ = (1.0 + c.cosw) / 2.0 / a0;
    f.b1_ = -(1.0 + c.cosw) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2.0 * c.cosw / a0;
    f.a2_ = (1.0 - c.alpha) / a0;
    return f;
}

// Gain is 1 at the centre frequency whatever q is; q sets just the width.
Biquad Biquad::BandPass(double hz, double q, int rate) {
    const Coeffs c = Prepare(hz, q, rate);
    const double a0 = 1.0 + c.alpha;
    Biquad f;
    f.b0_ = c.alpha / a0;
    f.b1_ = 0.0;
    f.b2_ = -c.alpha / a0;
    f.a1_ = -2.0 * c.cosw / a0;
    f.a2_ = (1.0 - c.alpha) / a0;
    return f;
}

float Biquad::Run(float x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older values must move first, or both history slots would hold the same sample.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
}

// Leaves the history alone, so a filter can be swept during a sound without restarting from
// silence.
void Biquad::Retune(const Biquad& other) {
    b0_ = other.b0_;
    b1_ = other.b1_;
    b2_ = other.b2_;
    a1_ = other.a1_;
    a2_ = other.a2_;
}

void Biquad::Apply(Signal& s) {
    for (float& v : s) v = Run(v);
}

OnePole::OnePole(double hz, int rate) : a_(1.0 - std::exp(-kTau * hz / rate)) {}

float OnePole::Run(float x) {
    // Moves a fixed share of the way to the input: about 0.13 for 1000 Hz at 44100.
    z_ += a_ * (x - z_);
    return static_cast<float>(z_);
}

namespace {
// Correction for a jump at the phase wrap, nonzero only within one step of it on either side. It
// goes from 0 up to 1 before the wrap and from -1 back to 0 after, rounding the corner that would
// cause aliasing.
double Blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
}  // namespace

float Saw(double phase, double step) {
    const double p = phase - std::floor(phase);
    // On the wrap the raw value 1 or -1 is cancelled to 0 from both sides.
    return static_cast<float>(2.0 * p - 1.0 - Blep(p, step));
}

float Square(double phase, double step, double width) {
    const double p = phase - std::floor(phase);
    double v = p < width ? 1.0 : -1.0;
    v += Blep(p, step);
    // Phase measured from the falling edge, which needs the opposite correction to the rising one.
    double q = p - width;
    q -= std::floor(q);
    v -= Blep(q, step);
    return static_cast<float>(v);
}

// Has no jumps, only corners, so it goes uncorrected.
float Triangle(double phase) {
    const double p = phase - std::floor(phase);
    return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
}

// A loop of noise one period long is read round and round, losing a little each trip, which is
// heard as a decaying string.
Signal Pluck(double hz, double seconds, int rate, double brightness, double decay, Rng& rng) {
    const std::size_t n = Samples(seconds, rate);
    Signal out(n, 0.0f);
    const double period = rate / std::max(20.0, hz);
    const auto length = static_cast<std::size_t>(std::max(2.0, std::floor(period)));
    // At 440 Hz and 44100 the period is 100.227, so the loop holds 100 samples and the all-pass
    // takes the 0.227.
    const double frac = period - static_cast<double>(length);  // tuned by a one-sample all-pass
    std::vector<double> line(length);
    // The pick: noise, softened by a low pass that follows the brightness.
    double z = 0.0;
    const double soften = 0.15 + 0.85 * std::clamp(brightness, 0.0, 1.0);
    for (double& v : line) {
        z += soften * (rng.Bipolar() - z);
        v = z;
    }
    double mean = 0.0;
    for (double v : line) mean += v;
    mean /= static_cast<double>(length);
    // The averaging below hardly touches a constant offset, so it is removed before the loop
    // starts.
    for (double& v : line) v -= mean;
    // Loss per round trip for the wanted decay time.
    const double loops = std::max(1.0, decay * hz);
    // After decay * hz trips the gain has multiplied up to 0.001. One second at 440 Hz gives about
    // 0.984 per trip.
    const double gain = std::pow(0.001, 1.0 / loops);
    const double coef = (1.0 - frac) / (1.0 + frac);
    double apIn = 0.0, apOut = 0.0;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = line[pos];
        const double b = line[(pos + 1) % length];
        // Averaging neighbours dulls high partials faster than low ones.
        const double averaged = 0.5 * (a + b) * gain;
        const double tuned = coef * averaged + apIn - coef * apOut;
        apIn = averaged;
        apOut = tuned;
        line[pos] = tuned;
        out[i] = static_cast<float>(a);
        pos = (pos + 1) % length;
    }
    // Stops a string that is still ringing from ending in a click.
    FadeOut(out, Samples(0.01, rate));
    return out;
}

// Eight combs in parallel build the tail and four all-passes in series blur it. The buffer isn't
// lengthened, so leave silence at its end for the tail to ring in.
void Reverb(Signal& s, int rate, double roomSize, double damping, double wet) {
    static constexpr int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr int kAllPasses[4] = {556, 441, 341, 225};
    // The delays are counted for 44100 and scaled to keep their time at other rates.
    const double scale = rate / 44100.0;
    struct Comb {
        std::vector<float> buf;
        std::size_t pos = 0;
        float store = 0.0f;
    };
    std::vector<Comb> combs(8);
    for (int i = 0; i < 8; ++i)
        combs[i].buf.assign(static_cast<std::size_t>(kCombs[i] * scale), 0.0f);
    std::vector<std::vector<float>> aps(4);
    std::vector<std::size_t> apPos(4, 0);
    for (int i = 0; i < 4; ++i)
        aps[i].assign(static_cast<std::size_t>(kAllPasses[i] * scale), 0.0f);
    // Stays between 0.7 and 0.98; at 1 or more the tail would not die away.
    const float feedback = static_cast<float>(0.7 + 0.28 * std::clamp(roomSize, 0.0, 1.0));
    const float damp = static_cast<float>(std::clamp(damping, 0.0, 1.0) * 0.4);
    for (float& v : s) {
        const float in = v * 0.015f;
        float acc = 0.0f;
        for (Comb& c : combs) {
            const float out = c.buf[c.pos];
            c.store = out * (1.0f - damp) + c.store * damp;
            c.buf[c.pos] = in + c.store * feedback;
            c.pos = (c.pos + 1) % c.buf.size();
            acc += out;
        }
        for (int i = 0; i < 4; ++i) {
            std::vector<float>& b = aps[i];
            const float delayed = b[apPos[i]];
            const float out = delayed - acc;
            b[apPos[i]] = acc + delayed * 0.5f;
            apPos[i] = (apPos[i] + 1) % b.size();
            acc = out;
        }
        v = v * static_cast<float>(1.0 - wet * 0.5) + acc * static_cast<float>(wet * 3.0);
    }
}

// Grows s when src runs past its end, so nothing is cut off.
void MixAt(Signal& s, const Signal& src, std::size_t at, float gain) {
    if (s.size() < at + src.size()) s.resize(at + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) s[at + i] += src[i] * gain;
}

void Normalize(Signal& s, float peak) {
    float top = 0.0f;
    for (float v : s) top = std::max(top, std::abs(v));
    // Silence is left as it is, avoiding a division by zero.
    if (top <= 0.0f) return;
    const float k = peak / top;
    for (float& v : s) v *= k;
}

void SoftLimit(Signal& s, float knee) {
    for (float& v : s) {
        const float a = std::abs(v);
        if (a <= knee) continue;
        const float over = (a - knee) / (1.0f - knee);
        const float shaped = knee + (1.0f - knee) * std::tanh(over);
        v = v < 0.0f ? -shaped : shaped;
    }
}

void FadeIn(Signal& s, std::size_t samples) {
    samples = std::min(samples, s.size());
    for (std::size_t i = 0; i < samples; ++i)
        s[i] *= static_cast<float>(i) / static_cast<float>(samples);
}

void FadeOut(Signal& s, std::size_t samples) {
    samples = std::min(samples, s.size());
    const std::size_t start = s.size() - samples;
    // Using i + 1 makes the last sample exactly zero: four samples are scaled by 0.75, 0.5, 0.25
    // and 0.
    for (std::size_t i = 0; i < samples; ++i)
        s[start + i] *= 1.0f - static_cast<float>(i + 1) / static_cast<float>(samples);
}

// Adds whatever rings past the loop's end onto its start, so the repeat carries the tail. With
// length 100, samples 130 and 230 both land on 30.
void FoldLoop(Signal& s, std::size_t length) {
    if (length == 0) return;
    if (s.size() < length) s.resize(length, 0.0f);
    for (std::size_t i = length; i < s.size(); ++i) s[i % length] += s[i];
    s.resize(length);
}

std::size_t Samples(double seconds, int rate) {
    return static_cast<std::size_t>(std::max(0.0, std::round(seconds * rate)));
}

}  // namespace furrow::art
