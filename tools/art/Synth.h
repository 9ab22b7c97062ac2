#pragma once

// Small sound-synthesis kit of the art tool: oscillators, envelopes, filters, a plucked
// string, a reverb and the mixing helpers the game's effects and music are made of. Everything
// is deterministic: the same code gives the same samples, so the committed clips can be checked.
#include <cstdint>
#include <string_view>
#include <vector>

namespace furrow::art {

constexpr double kTau = 6.283185307179586;

using Signal = std::vector<float>;

// A repeatable noise source (xorshift64*).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9e3779b97f4a7c15ull) {}
    double Uniform();  // 0..1
    double Bipolar() { return Uniform() * 2.0 - 1.0; }
    int Below(int n) { return static_cast<int>(Uniform() * n) % (n > 0 ? n : 1); }

private:
    std::uint64_t state_;
};

// Hz of a MIDI note number (69 is A4, 440 Hz).
double NoteHz(double midi);
// "C4", "F#3", "Bb2" to a MIDI note number; -1 when the text is not a note.
int NoteNumber(std::string_view name);

// Attack-decay-sustain-release level at t seconds of a note held for `hold` seconds.
float Adsr(double t, double attack, double decay, double sustain, double release, double hold);

// Second-order filter (the usual cookbook forms), run sample by sample.
class Biquad {
public:
    static Biquad LowPass(double hz, double q, int rate);
    static Biquad HighPass(double hz, double q, int rate);
    static Biquad BandPass(double hz, double q, int rate);
    float Run(float x);
    void Apply(Signal& s);
    // Takes other's coefficients and keeps its own state (a filter that sweeps).
    void Retune(const Biquad& other);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One-pole smoother: a gentle low pass.
class OnePole {
public:
    OnePole(double hz, int rate);
    float Run(float x);

private:
    double a_, z_ = 0;
};

// A band-limited sawtooth step (PolyBLEP); phase and step in cycles.
float Saw(double phase, double step);
float Square(double phase, double step, double width = 0.5);
float Triangle(double phase);

// A plucked string (Karplus-Strong) of `seconds`: brightness 0..1 sets the pick's tone, decay
// the seconds the note takes to fall by 60 dB.
Signal Pluck(double hz, double seconds, int rate, double brightness, double decay, Rng& rng);

// A plate-like room (comb and all-pass filters), mixed in at `wet`.
void Reverb(Signal& s, int rate, double roomSize, double damping, double wet);

// s[at..] += src * gain, growing s when needed. at in samples.
void MixAt(Signal& s, const Signal& src, std::size_t at, float gain);
// Scales so the loudest sample is `peak`.
void Normalize(Signal& s, float peak);
// Rounds peaks off smoothly (tanh) above about `knee`.
void SoftLimit(Signal& s, float knee);
void FadeIn(Signal& s, std::size_t samples);
void FadeOut(Signal& s, std::size_t samples);
// Folds everything past `length` samples back onto the start, so the clip loops seamlessly
// with its own tails, and cuts it to `length`.
void FoldLoop(Signal& s, std::size_t length);
std::size_t Samples(double seconds, int rate);

}  // namespace furrow::art
