// The game's sound effects: short, bright and soft-edged (no hard square waves, every
// transient rounded off), normalised a little below full scale.
#include <cmath>

#include "art/Art.h"

namespace furrow::art {
namespace {

// A sine gliding from hz0 to hz1 (exponentially) with a pluck envelope of `decay` seconds.
Signal Chirp(int rate, double seconds, double hz0, double hz1, double attack, double decay) {
    // The glide needs hz0 and hz1 nonzero and of the same sign, because their ratio is raised to a
    // power. With equal values the ratio is 1 and the tone stays steady, as the beeps in Parking
    // and ReverseBeep do.
    Signal s(Samples(seconds, rate));
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double hz = hz0 * std::pow(hz1 / hz0, t / seconds);
        // Phase is summed in cycles, not computed as hz * t, so the pitch can change from sample
        // to sample without a jump in the wave. For 1250 to 780 Hz, hz is about 987 halfway
        // through, the geometric mean and not the average.
        phase += hz / rate;
        // Below the attack time the exponential is above 1, so the product could overshoot when
        // attack is longer than decay; the min on the next line caps it. With both at 0.2 s, t =
        // 0.1 gives 0.5 * e^0.5, about 0.82. An attack of 0 is fine, since t < 0 is false and the
        // division is skipped.
        const double env = (t < attack ? t / attack : 1.0) * std::exp(-(t - attack) / decay);
        s[i] = static_cast<float>(std::sin(kTau * phase) * std::min(1.0, env));
    }
    return s;
}

// A struck bell or chime: inharmonic sine partials, each with its own decay.
Signal Bell(int rate, double hz, double seconds, double decay, double brightness = 1.0) {
    // The last three ratios are not whole multiples of the pitch, which gives the metallic colour.
    // The levels fall with the ratio, so the ear still takes hz as the note.
    static constexpr double kRatios[5] = {1.0, 2.0, 2.76, 4.07, 5.4};
    static constexpr double kLevels[5] = {1.0, 0.45, 0.35, 0.18, 0.1};
    Signal s(Samples(seconds, rate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // A 2 ms ramp, about 44 samples at 22050 Hz, takes the click off the strike.
        const double attack = std::min(1.0, t / 0.002);
        double v = 0.0;
        for (int p = 0; p < 5; ++p) {
            // Brightness scales the overtones but not the fundamental, so it changes the colour
            // and keeps the note's body. At 0.6 the second partial drops from 0.45 to 0.27.
            const double level = kLevels[p] * (p == 0 ? 1.0 : brightness);
            // Partial p dies 1 + p times as fast as the fundamental. With a decay of 0.12 s the
            // fifth falls to 1/e in 0.024 s, so the tone starts bright and ends close to a pure
            // sine.
            v += level * std::sin(kTau * hz * kRatios[p] * t) * std::exp(-t * (1.0 + p) / decay);
        }
        s[i] = static_cast<float>(v * attack);
    }
    return s;
}

// Filtered noise with an envelope: attack, then an exponential fall of `decay` seconds.
Signal NoiseBurst(int rate, double seconds, Biquad filter, double attack, double decay,
                  std::uint64_t seed) {
    // The seed comes from the caller, so the noise does not depend on the clock or on which sounds
    // were made before. Changing a seed changes the sound produced.
    Rng rng(seed);
    Signal s(Samples(seconds, rate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double env = (t < attack ? t / attack : 1.0) * std::exp(-(t - attack) / decay);
        // The filter runs before the envelope, so its ringing cannot smear the attack. It was
        // passed by value, so each burst works on its own copy of the filter's state.
        s[i] = filter.Run(static_cast<float>(rng.Bipolar())) * static_cast<float>(env);
    }
    return s;
}

// Last step of the one-shot sounds; the two loops skip it, because fades would leave a dip at the
// seam. The fades come before Normalize so the peak is measured on what is really left. The 20 ms
// fade-out matters because the exponential tails are cut by the buffer's end before they reach
// zero.
Signal Finish(Signal s, int rate, float peak) {
    FadeIn(s, Samples(0.002, rate));
    FadeOut(s, Samples(0.02, rate));
    Normalize(s, peak);
    return s;
}

Signal Button(int rate) {
    Signal s = Chirp(rate, 0.09, 1250.0, 780.0, 0.002, 0.025);
    // A 20 ms noise click lies over the start of the chirp and gives it a tactile edge. It is
    // mixed in before Finish so that both share one peak level.
    MixAt(s, NoiseBurst(rate, 0.02, Biquad::BandPass(3000, 1.2, rate), 0.001, 0.004, 3), 0, 0.25f);
    return Finish(s, rate, 0.6f);
}

Signal ScrollTick(int rate) {
    Signal s = Chirp(rate, 0.04, 2100.0, 1800.0, 0.001, 0.008);
    return Finish(s, rate, 0.45f);
}

Signal Typing(int rate) {
    Signal s = NoiseBurst(rate, 0.03, Biquad::BandPass(2400, 2.0, rate), 0.0005, 0.006, 11);
    MixAt(s, Chirp(rate, 0.03, 900.0, 700.0, 0.001, 0.006), 0, 0.5f);
    return Finish(s, rate, 0.4f);
}

Signal Coin(int rate) {
    // The first note lasts 0.12 s and the second enters at 0.08 s, so they overlap by 40 ms and
    // the step up a fourth has no gap. Checkpoint is built the same way, from A5 to D6.
    Signal s = Bell(rate, NoteHz(NoteNumber("B5")), 0.12, 0.12, 0.6);
    MixAt(s, Bell(rate, NoteHz(NoteNumber("E6")), 0.6, 0.35, 0.6), Samples(0.08, rate), 0.9f);
    return Finish(s, rate, 0.65f);
}

// Notes of `names` one after another, every `step` seconds, on a soft bell, the last one held.
Signal Arpeggio(int rate, std::initializer_list<const char*> names, double step, double ring,
                double brightness) {
    // The signal starts empty, so this relies on MixAt lengthening it as notes are added past its
    // end. The jingles and repeated beeps do the same.
    Signal s;
    std::size_t at = 0;
    int n = 0;
    const int count = static_cast<int>(names.size());
    for (const char* name : names) {
        // The count goes up inside this test, so it must run exactly once per note.
        const bool last = ++n == count;
        // Earlier notes ring for three steps and so overlap the ones after them. The last one gets
        // the full ring time, a decay of half of it and full level. In LevelWin, notes start at 0,
        // 0.11, 0.22 and 0.33 s, and the last rings for 1.6 s.
        MixAt(s,
              Bell(rate, NoteHz(NoteNumber(name)), last ? ring : step * 3.0,
                   last ? ring * 0.5 : 0.3, brightness),
              at, last ? 1.0f : 0.8f);
        at += Samples(step, rate);
    }
    return s;
}

Signal LevelWin(int rate) {
    // The chord below is placed at 0.33 s, three steps of 0.11 s, which is where the top C6
    // starts, to within a sample or two of rounding. Change the step or the number of notes and
    // that offset must follow.
    Signal s = Arpeggio(rate, {"C5", "E5", "G5", "C6"}, 0.11, 1.6, 0.5);
    // A warm chord under the last note.
    for (const char* name : {"C4", "E4", "G4"})
        MixAt(s, Bell(rate, NoteHz(NoteNumber(name)), 1.6, 0.9, 0.2), Samples(0.33, rate), 0.35f);
    // Reverb goes before Finish, so the fade-out and the peak level take in the reverberation too.
    Reverb(s, rate, 0.6, 0.5, 0.25);
    return Finish(s, rate, 0.7f);
}

Signal WinJingle(int rate, int variant) {
    // Variant 0 has five quick notes, about 1.56 s before reverb; any other value gives the slower
    // four-note tune, about 1.82 s.
    Signal s = variant == 0 ? Arpeggio(rate, {"G4", "B4", "D5", "G5", "B5"}, 0.09, 1.2, 0.5)
                            : Arpeggio(rate, {"F4", "A4", "C5", "F5"}, 0.14, 1.4, 0.45);
    Reverb(s, rate, 0.55, 0.5, 0.22);
    return Finish(s, rate, 0.7f);
}

// A soft brass-like "wah" that slides down, for failing.
Signal Wah(int rate, double hz0, double hz1, double seconds) {
    Signal s(Samples(seconds, rate));
    double phase = 0.0;
    // One filter serves the whole note, because its state has to carry over from sample to sample.
    Biquad tone = Biquad::LowPass(900, 0.8, rate);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double hz = hz0 + (hz1 - hz0) * t / seconds;
        // The 5 Hz vibrato of 1 % fades in over the first third of a second, so short notes stay
        // almost straight and long ones begin to waver.
        const double vib = 1.0 + 0.01 * std::sin(kTau * 5.0 * t) * std::min(1.0, t * 3.0);
        phase += hz * vib / rate;
        // The 40 ms rise and the 150 ms fall are multiplied, so they overlap in a very short note.
        // The 0.16 s one in PurchaseFailed peaks at 0.12 / 0.15 = 0.8 and comes out a little
        // softer than the note after it.
        const double env = std::min(1.0, t / 0.04) * std::min(1.0, (seconds - t) / 0.15);
        s[i] = tone.Run(Saw(phase, hz / rate) * 0.8f) * static_cast<float>(env);
    }
    return s;
}

Signal FailJingle(int rate, int variant) {
    Signal s;
    if (variant == 0) {
        // Each note sags slightly and the next starts lower: 330, 311, then 294 Hz sliding down to
        // 262. Starts are 0.32 s apart for notes of 0.3 s, which leaves 20 ms of silence between
        // them.
        MixAt(s, Wah(rate, 330, 320, 0.3), 0, 1.0f);
        MixAt(s, Wah(rate, 311, 300, 0.3), Samples(0.32, rate), 1.0f);
        MixAt(s, Wah(rate, 294, 262, 0.8), Samples(0.64, rate), 1.0f);
    } else {
        MixAt(s, Wah(rate, 262, 255, 0.35), 0, 1.0f);
        MixAt(s, Wah(rate, 247, 196, 0.9), Samples(0.38, rate), 1.0f);
    }
    Reverb(s, rate, 0.5, 0.6, 0.2);
    return Finish(s, rate, 0.6f);
}

Signal Whoosh(int rate, int variant) {
    // Higher variants are longer and sweep higher: 0.35, 0.47 and 0.59 s, with filter peaks of
    // about 3000, 3780 and 4560 Hz.
    const double seconds = 0.35 + 0.12 * variant;
    Rng rng(100 + variant);
    Signal s(Samples(seconds, rate));
    // The filter has no tuning of its own yet; the loop sets it at sample 0, before the first Run,
    // and then every 32 samples, about 1.5 ms.
    Biquad f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Unlike in most of the other generators, t is a fraction of the length here, not seconds.
        // The sweep and the envelope both peak at 0.5.
        const double t = static_cast<double>(i) / seconds / rate;  // 0..1
        const double hz = 400.0 + 2600.0 * std::sin(3.14159 * t) * (1.0 + 0.3 * variant);
        // The filter sweeps: new coefficients every few samples, the state kept.
        if (i % 32 == 0) f.Retune(Biquad::BandPass(hz, 1.5, rate));
        // Squaring the half sine makes the level leave and reach zero with no slope, so the rush
        // swells in without an audible edge.
        const double env = std::sin(3.14159 * t);
        s[i] = f.Run(static_cast<float>(rng.Bipolar())) * static_cast<float>(env * env);
    }
    return Finish(s, rate, 0.55f);
}

// A tractor horn: two reedy tones a third apart, rounded by a low pass.
Signal Horn(int rate, double hz, double seconds) {
    Signal s(Samples(seconds, rate));
    Biquad tone = Biquad::LowPass(1400, 0.9, rate);
    double a = 0.0, b = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        a += hz / rate;
        // 1.26 is close to 2^(4/12), a major third in equal temperament: 311 Hz is paired with
        // about 392. Each tone keeps its own phase, so neither disturbs the other.
        b += hz * 1.26 / rate;
        const double env = std::min(1.0, t / 0.03) * std::min(1.0, (seconds - t) / 0.06);
        const float v = Square(a, hz / rate, 0.4) * 0.5f + Square(b, hz * 1.26 / rate, 0.4) * 0.4f;
        s[i] = tone.Run(v) * static_cast<float>(env);
    }
    return s;
}

Signal HornVariant(int rate, int variant) {
    // Variants 0 to 2 have a sound; any other value leaves the signal empty. Variant 1 is a double
    // hoot, with 80 ms between the short blast and the longer one.
    Signal s;
    if (variant == 0) s = Horn(rate, 311, 0.55);
    if (variant == 1) {
        MixAt(s, Horn(rate, 349, 0.18), 0, 1.0f);
        MixAt(s, Horn(rate, 349, 0.35), Samples(0.26, rate), 1.0f);
    }
    if (variant == 2) s = Horn(rate, 262, 0.8);
    return Finish(s, rate, 0.6f);
}

Signal Purchase(int rate) {
    Signal s = NoiseBurst(rate, 0.08, Biquad::HighPass(2500, 0.7, rate), 0.001, 0.02, 21);
    MixAt(s, Bell(rate, NoteHz(NoteNumber("E6")), 0.5, 0.3, 0.7), Samples(0.04, rate), 0.8f);
    MixAt(s, Bell(rate, NoteHz(NoteNumber("A6")), 0.8, 0.45, 0.6), Samples(0.12, rate), 0.8f);
    // Coin returns a finished sound, already faded and brought to a peak of 0.65, so 0.6 here puts
    // it at about 0.39 before the final Normalize.
    MixAt(s, Coin(rate), Samples(0.2, rate), 0.6f);
    return Finish(s, rate, 0.65f);
}

Signal PurchaseFailed(int rate) {
    Signal s = Wah(rate, 220, 215, 0.16);
    MixAt(s, Wah(rate, 175, 165, 0.3), Samples(0.19, rate), 1.0f);
    return Finish(s, rate, 0.55f);
}

// Diesel firing: a thump per cylinder firing, a rough breath of noise and a little clatter.
// Every pulse sits in a circular buffer, so the loop has no seam.
Signal EngineLoop(int rate) {
    // The loop is exactly one second, so whatever repeats a whole number of times per second meets
    // itself at the seam. That holds for the 26 firings and the 52 Hz clatter; a fractional rate
    // would break it.
    const std::size_t n = Samples(1.0, rate);
    Signal s(n, 0.0f);
    Rng rng(7);
    constexpr int kFirings = 26;  // per second at idle
    for (int k = 0; k < kFirings; ++k) {
        // Each firing is shifted by up to 8 % of the interval between firings, enough to sound
        // uneven without changing the beat.
        const double start = (k + 0.08 * rng.Bipolar()) / kFirings;
        const double level = 0.8 + 0.2 * rng.Uniform();
        Biquad body = Biquad::LowPass(260, 1.2, rate);
        // A thump lasts 90 ms but firings come about 38 ms apart, so they overlap and are added
        // up. By its end the envelope is below 2 %, so cutting it off there is not heard.
        const std::size_t len = Samples(0.09, rate);
        // The first firing can start slightly before zero. Adding n before the cast keeps the
        // value positive, as a negative double must not be converted to an unsigned type, and the
        // modulo puts it near the loop's end: -67.8 becomes 21982 of 22050.
        const std::size_t at = static_cast<std::size_t>(start * static_cast<double>(n) + n) % n;
        for (std::size_t i = 0; i < len; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double env = std::min(1.0, t / 0.003) * std::exp(-t / 0.022);
            const double thump =
                std::sin(kTau * 55.0 * t) * 0.9 + body.Run(static_cast<float>(rng.Bipolar())) * 2.5;
            s[(at + i) % n] += static_cast<float>(thump * env * level);
        }
    }
    // Clatter of the valves, high and quiet.
    Biquad clatter = Biquad::BandPass(2200, 2.0, rate);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The 12th power narrows the sine to brief ticks, 52 a second, which is two per firing.
        const double tick = std::pow(0.5 + 0.5 * std::sin(kTau * 52.0 * t), 12.0);
        s[i] += clatter.Run(static_cast<float>(rng.Bipolar())) * static_cast<float>(0.12 * tick);
    }
    // Heavily smoothed, two passes so the filters' start-up is inside the loop.
    Signal twice(s);
    twice.insert(twice.end(), s.begin(), s.end());
    Biquad round = Biquad::LowPass(1800, 0.7, rate);
    round.Apply(twice);
    // Only the second copy is kept. Its first sample is filtered with the state left by the end of
    // the first copy, so the end of the loop runs on into its start.
    Signal out(twice.begin() + static_cast<long>(n), twice.end());
    Normalize(out, 0.7f);
    return out;
}

Signal EngineStart(int rate) {
    // The starter cranks (pulses speeding up), then the engine catches.
    Signal s;
    Rng rng(31);
    double phase = 0.0;
    const double crank = 0.9;
    Signal starter(Samples(crank, rate));
    Biquad f = Biquad::LowPass(700, 1.0, rate);
    for (std::size_t i = 0; i < starter.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The cranking speeds up from 5 to 14 pulses a second, about eight and a half pulses in
        // all.
        const double hz = 5.0 + 9.0 * t / crank;
        phase += hz / rate;
        const double pulse = std::pow(0.5 + 0.5 * std::sin(kTau * phase), 6.0);
        // Here the frequency is multiplied by t directly, so the pitch heard rises by 120 Hz per
        // second, not 60: from 180 Hz to about 288 at the end of the crank.
        const double whine = 0.25 * std::sin(kTau * (180.0 + 60.0 * t) * t);
        starter[i] = f.Run(static_cast<float>(rng.Bipolar() * pulse * 1.2 + whine * 0.4));
    }
    MixAt(s, starter, 0, 1.0f);
    Signal run = EngineLoop(rate);
    Signal caught;
    // The caught engine needs 1.1 s and the loop is 1 s, so it is laid end to end twice and then
    // cut. This works without a click because the loop is seamless.
    for (int k = 0; k < 2; ++k) caught.insert(caught.end(), run.begin(), run.end());
    caught.resize(Samples(1.1, rate));
    for (std::size_t i = 0; i < caught.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The engine fades in over 50 ms with a surge that settles: about 1.49 times the loop's
        // level at 0.05 s, and back to almost 1 by the end.
        caught[i] *=
            static_cast<float>(std::min(1.0, t / 0.05) * (1.0 + 0.6 * std::exp(-t / 0.25)));
    }
    // It starts 50 ms before the starter stops, the same length as its fade-in, so one hands over
    // to the other without a hole.
    MixAt(s, caught, Samples(crank - 0.05, rate), 0.8f);
    return Finish(s, rate, 0.7f);
}

Signal Parking(int rate) {
    // Three beeps of 0.12 s start every 0.18 s, which leaves 60 ms of silence between them.
    Signal s;
    for (int i = 0; i < 3; ++i)
        MixAt(s, Chirp(rate, 0.12, 1320, 1320, 0.004, 0.05), Samples(0.18 * i, rate), 1.0f);
    return Finish(s, rate, 0.5f);
}

Signal Checkpoint(int rate) {
    Signal s = Bell(rate, NoteHz(NoteNumber("A5")), 0.08, 0.1, 0.5);
    MixAt(s, Bell(rate, NoteHz(NoteNumber("D6")), 0.7, 0.4, 0.5), Samples(0.07, rate), 1.0f);
    return Finish(s, rate, 0.6f);
}

Signal Star(int rate) {
    Signal s = Arpeggio(rate, {"E6", "G6", "B6", "E7"}, 0.05, 0.7, 0.3);
    Reverb(s, rate, 0.7, 0.4, 0.3);
    return Finish(s, rate, 0.5f);
}

Signal Transition(int rate) {
    // The whoosh arrives already normalised to 0.55, so the rising chirp at 0.3 stays under it.
    // The second Finish sets the level of the sum.
    Signal s = Whoosh(rate, 1);
    MixAt(s, Chirp(rate, 0.3, 400, 900, 0.05, 0.15), 0, 0.3f);
    return Finish(s, rate, 0.5f);
}

Signal Thud(int rate, double hz, double seconds, std::uint64_t seed) {
    // The pitch drops from 1.6 times hz, for example from 112 to 70 Hz, which reads as a blow and
    // not as a note. The result is left without fades or normalising, so that callers can layer it
    // first.
    Signal s = Chirp(rate, seconds, hz * 1.6, hz, 0.002, seconds * 0.3);
    MixAt(s, NoiseBurst(rate, seconds * 0.5, Biquad::LowPass(500, 0.8, rate), 0.001, 0.03, seed), 0,
          0.6f);
    return s;
}

Signal Impact(int rate) {
    Signal s = Thud(rate, 70, 0.4, 41);
    MixAt(s, NoiseBurst(rate, 0.15, Biquad::BandPass(1500, 1.0, rate), 0.001, 0.03, 42), 0, 0.3f);
    return Finish(s, rate, 0.7f);
}

Signal GroundImpact(int rate) {
    return Finish(Thud(rate, 50, 0.5, 43), rate, 0.7f);
}

Signal Pop(int rate) {
    return Finish(Chirp(rate, 0.09, 300, 1100, 0.002, 0.02), rate, 0.6f);
}

Signal Clap(int rate) {
    Signal s;
    Rng rng(55);
    for (int i = 0; i < 14; ++i) {
        // Each clap has its own pitch, between 1100 and 1600 Hz, and its own seed, so the 14 do
        // not sound like one sample repeated.
        Signal one = NoiseBurst(rate, 0.08, Biquad::BandPass(1100 + 500 * rng.Uniform(), 1.4, rate),
                                0.001, 0.012, 60 + i);
        MixAt(s, one, Samples(0.07 * i + 0.03 * rng.Uniform(), rate),
              0.6f + 0.4f * static_cast<float>(rng.Uniform()));
    }
    Reverb(s, rate, 0.5, 0.5, 0.2);
    return Finish(s, rate, 0.6f);
}

Signal Fall(int rate) {
    // A slide whistle going down.
    Signal s(Samples(0.9, rate));
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The pitch falls to 0.3 of its start, from 1400 to 420 Hz, and passes about 767 halfway.
        // Equal times cover equal musical intervals, so the fall sounds even.
        const double hz = 1400.0 * std::pow(0.3, t / 0.9) * (1.0 + 0.01 * std::sin(kTau * 6 * t));
        phase += hz / rate;
        const double env = std::min(1.0, t / 0.03) * std::min(1.0, (0.9 - t) / 0.1);
        s[i] =
            static_cast<float>((std::sin(kTau * phase) + 0.15 * std::sin(2 * kTau * phase)) * env);
    }
    return Finish(s, rate, 0.5f);
}

Signal GlassBreaking(int rate) {
    Signal s = NoiseBurst(rate, 0.3, Biquad::HighPass(3000, 0.7, rate), 0.001, 0.05, 70);
    Rng rng(71);
    // Eight shards ring out 40 ms apart, from 0.02 to 0.3 s, each at a random pitch from 2500 to
    // 6000 Hz.
    for (int i = 0; i < 8; ++i)
        MixAt(s, Bell(rate, 2500 + 3500 * rng.Uniform(), 0.4, 0.12, 0.2),
              Samples(0.02 + 0.04 * i, rate), 0.3f);
    return Finish(s, rate, 0.55f);
}

Signal Thunder(int rate) {
    Signal s = NoiseBurst(rate, 2.5, Biquad::LowPass(180, 0.7, rate), 0.05, 0.8, 80);
    // A brighter, shorter crack joins 0.1 s into the low rumble and dies away well before it.
    MixAt(s, NoiseBurst(rate, 1.2, Biquad::LowPass(400, 0.7, rate), 0.01, 0.25, 81),
          Samples(0.1, rate), 0.6f);
    return Finish(s, rate, 0.7f);
}

Signal Flash(int rate) {
    Signal s = Chirp(rate, 0.35, 2000, 4200, 0.2, 0.2);
    // The burst starts at 0.3 s and lasts 0.05, so it ends together with the 0.35 s rising whine
    // and closes it like a shutter.
    MixAt(s, NoiseBurst(rate, 0.05, Biquad::HighPass(2000, 0.7, rate), 0.001, 0.01, 90),
          Samples(0.3, rate), 0.8f);
    return Finish(s, rate, 0.45f);
}

Signal GearSwitch(int rate) {
    Signal s = NoiseBurst(rate, 0.12, Biquad::BandPass(900, 2.0, rate), 0.001, 0.015, 95);
    // The thud comes 40 ms after the click, so the ear gets two events: the lever, then the gear.
    MixAt(s, Thud(rate, 120, 0.12, 96), Samples(0.04, rate), 0.5f);
    return Finish(s, rate, 0.55f);
}

Signal Headlight(int rate) {
    Signal s = NoiseBurst(rate, 0.05, Biquad::BandPass(2600, 3.0, rate), 0.0005, 0.006, 97);
    MixAt(s, Chirp(rate, 0.05, 1500, 1200, 0.001, 0.008), 0, 0.5f);
    return Finish(s, rate, 0.5f);
}

Signal ReverseBeep(int rate) {
    // Each beep lasts 0.35 s and the next starts at 0.7, so sound and silence are equal. The clip
    // ends with the second beep, without a silence after it.
    Signal s;
    for (int i = 0; i < 2; ++i)
        MixAt(s, Chirp(rate, 0.35, 1000, 1000, 0.01, 0.3), Samples(0.7 * i, rate), 1.0f);
    return Finish(s, rate, 0.45f);
}

Signal IndicatorBeep(int rate) {
    Signal s = Chirp(rate, 0.05, 1800, 1600, 0.001, 0.01);
    // The second click is lower and comes 0.4 s later, which makes the pair a tick and a tock.
    MixAt(s, Chirp(rate, 0.05, 1300, 1200, 0.001, 0.01), Samples(0.4, rate), 1.0f);
    return Finish(s, rate, 0.45f);
}

// A voiced call: a buzzy tone through two formants that glide, with a gentle vibrato.
Signal Call(int rate, double seconds, double hz0, double hz1, double f1a, double f1b, double f2,
            double vibrato) {
    Signal s(Samples(seconds, rate));
    double phase = 0.0;
    Biquad a, b;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double u = t / seconds;
        const double hz = (hz0 + (hz1 - hz0) * u) * (1.0 + vibrato * std::sin(kTau * 6.0 * t));
        phase += hz / rate;
        if (i % 32 == 0) {
            // The first formant goes from f1a to f1b at mid-call and back, like a mouth opening
            // and closing: 300, 700, 300 Hz in Moo. The second stays at f2. The test above is true
            // at sample 0, so both filters are tuned before they first run.
            a.Retune(Biquad::BandPass(f1a + (f1b - f1a) * std::sin(3.14159 * u), 3.0, rate));
            b.Retune(Biquad::BandPass(f2, 4.0, rate));
        }
        const float source = Saw(phase, hz / rate);
        // The fall takes 0.2 s, so shorter calls start already reduced and never reach full level.
        // Oink's 0.18 s grunts peak at 0.6 and Cluck's 0.08 s ones at about 0.13, while its final
        // 0.32 s squawk reaches 1 and stands out.
        const double env = std::min(1.0, t / 0.06) * std::min(1.0, (seconds - t) / 0.2);
        s[i] = (a.Run(source) + b.Run(source) * 0.5f) * static_cast<float>(env);
    }
    return s;
}

Signal Moo(int rate) {
    return Finish(Call(rate, 1.3, 120, 95, 300, 700, 1100, 0.01), rate, 0.6f);
}

Signal Baa(int rate) {
    return Finish(Call(rate, 0.8, 420, 380, 700, 900, 2100, 0.06), rate, 0.55f);
}

Signal Oink(int rate) {
    Signal s;
    for (int i = 0; i < 2; ++i)
        MixAt(s, Call(rate, 0.18, 260, 200, 500, 900, 1800, 0.0), Samples(0.24 * i, rate), 1.0f);
    Biquad nasal = Biquad::LowPass(2200, 0.8, rate);
    // The filter runs over the finished pair of grunts, so both get the same muffled tone and its
    // state carries across the gap.
    nasal.Apply(s);
    return Finish(s, rate, 0.5f);
}

// A whinny: high, falling, with a quick shake, through the nose.
Signal Neigh(int rate) {
    // A vibrato of 8 % at 6 Hz is wide enough to be heard as a shake; Moo uses 1 %.
    Signal s = Call(rate, 1.2, 760, 360, 900, 1500, 2600, 0.08);
    Biquad nose = Biquad::LowPass(3000, 0.7, rate);
    nose.Apply(s);
    return Finish(s, rate, 0.5f);
}

// A startled hen: three quick clucks rising to a squawk, over a flutter of wings.
Signal Cluck(int rate) {
    Signal s;
    const double starts[] = {0.0, 0.13, 0.26};
    // The calls run from 520 to 460, 610 to 600 and 700 to 740 Hz, so only the last one rises. It
    // is also four times as long as the others.
    for (int i = 0; i < 3; ++i)
        MixAt(s,
              Call(rate, i == 2 ? 0.32 : 0.08, 520 + 90 * i, 460 + 140 * i, 800, 1200, 2400, 0.0),
              Samples(starts[i], rate), 1.0f);
    for (int i = 0; i < 6; ++i)
        MixAt(s, NoiseBurst(rate, 0.05, Biquad::BandPass(1800, 1.2, rate), 0.002, 0.03, 130 + i),
              Samples(0.04 + 0.08 * i, rate), 0.15f);
    return Finish(s, rate, 0.5f);
}

// A working implement, one second that loops: soil hissing past blades in waves, or the hum
// and rattle of a machine.
Signal WorkLoop(int rate, bool soil) {
    const std::size_t n = Samples(1.0, rate);
    // Two loop lengths are generated, and FoldLoop then gets n as the length of the loop. The 3,
    // 66 and 11 Hz rates below complete whole cycles in a second, so the second half repeats the
    // first in everything but the noise.
    Signal s(n * 2, 0.0f);
    Rng rng(soil ? 120 : 121);
    Biquad band = soil ? Biquad::BandPass(900, 0.8, rate) : Biquad::BandPass(1400, 1.5, rate);
    double hum = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const float noise = band.Run(static_cast<float>(rng.Bipolar()));
        if (soil) {
            const double waves = 0.6 + 0.4 * std::sin(kTau * 3.0 * t);
            s[i] = noise * static_cast<float>(waves);
        } else {
            hum += 66.0 / rate;
            // The 8th power turns the sine into 11 short rattles a second. They lift the noise
            // from 0.3 to 0.8, so it never drops out between them.
            const double rattle = std::pow(0.5 + 0.5 * std::sin(kTau * 11.0 * t), 8.0);
            s[i] =
                static_cast<float>(0.5 * std::sin(kTau * hum) + 0.25 * std::sin(2 * kTau * hum)) +
                noise * static_cast<float>(0.3 + 0.5 * rattle);
        }
    }
    FoldLoop(s, n);
    Normalize(s, 0.5f);
    return s;
}

}  // namespace

// Nothing is synthesised here: each entry only holds its path, rate, format and a function to call
// later. The name becomes the file name, so it has to be unique.
std::vector<SoundAsset> EffectSounds() {
    // Ogg: a fifth of the bytes of 16-bit PCM, which the page downloads.
    auto ogg = [](std::string name, std::function<Signal(int)> make) {
        return SoundAsset{"audio/sfx/" + name + ".ogg", 22050, SoundFormat::Ogg, std::move(make)};
    };
    // Functions that take only a rate are listed directly; those with a variant or a flag are
    // wrapped in a lambda that fixes it. Variant 0 has the plain name and the others add their
    // number, as in horn, horn_1 and horn_2.
    std::vector<SoundAsset> out = {
        ogg("button", Button),
        ogg("scroll", ScrollTick),
        ogg("typing", Typing),
        ogg("coin", Coin),
        ogg("level_win", LevelWin),
        ogg("win", [](int r) { return WinJingle(r, 0); }),
        ogg("win_1", [](int r) { return WinJingle(r, 1); }),
        ogg("fail", [](int r) { return FailJingle(r, 0); }),
        ogg("fail_1", [](int r) { return FailJingle(r, 1); }),
        ogg("whoosh", [](int r) { return Whoosh(r, 0); }),
        ogg("whoosh_1", [](int r) { return Whoosh(r, 1); }),
        ogg("whoosh_2", [](int r) { return Whoosh(r, 2); }),
        ogg("horn", [](int r) { return HornVariant(r, 0); }),
        ogg("horn_1", [](int r) { return HornVariant(r, 1); }),
        ogg("horn_2", [](int r) { return HornVariant(r, 2); }),
        ogg("purchase", Purchase),
        ogg("purchase_failed", PurchaseFailed),
        ogg("engine_loop", EngineLoop),
        ogg("engine_start", EngineStart),
        ogg("parking", Parking),
        ogg("checkpoint", Checkpoint),
        ogg("star", Star),
        ogg("transition", Transition),
        ogg("impact", Impact),
        ogg("ground_impact", GroundImpact),
        ogg("pop", Pop),
        ogg("clap", Clap),
        ogg("fall", Fall),
        ogg("glass_breaking", GlassBreaking),
        ogg("thunder", Thunder),
        ogg("flash", Flash),
        ogg("gear_switch", GearSwitch),
        ogg("headlight", Headlight),
        ogg("reverse_beep", ReverseBeep),
        ogg("indicator_beep", IndicatorBeep),
        ogg("moo", Moo),
        ogg("baa", Baa),
        ogg("oink", Oink),
        ogg("neigh", Neigh),
        ogg("cluck", Cluck),
        ogg("plough_work", [](int r) { return WorkLoop(r, true); }),
        ogg("machine_work", [](int r) { return WorkLoop(r, false); }),
    };
    return out;
}

}  // namespace furrow::art
