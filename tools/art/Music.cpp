// Country-style music: a picked or strummed guitar with an upright bass on the boom-chick, a
// banjo roll, brushed drums and a lead (whistle, fiddle or harmonica) playing a written tune.
// Every track is a whole number of bars and folds its tails onto its start, so it loops
// without a seam.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "art/Art.h"

namespace furrow::art {
namespace {

// Turns short written songs into looping audio, synthesising notes one by one and adding them up.
// A Song holds chords, a melody text and switches for the instruments; Render parses both, works
// out when each note falls, gets its samples from an instrument function and mixes them into one
// stem per instrument. The stems are balanced, given reverb, folded into a loop and levelled. One
// random generator, seeded by the song, runs through the whole render, so the order in which notes
// are made shapes the result. MusicTracks pairs paths with functions that do this work when
// called.
enum class Lead { Whistle, Fiddle, Harmonica };

struct Song {
    double bpm = 100.0;
    int beatsPerBar = 4;
    // The loop is as long as this list: sixteen chords in 4/4 at 100 bpm make 16 * 2.4 = 38.4 s,
    // whatever the melody adds up to.
    std::vector<std::string> chords;  // one per bar: "G", "Em", "D7", "F#m"
    std::string melody;               // "G4:2 r:1 ..." lengths in eighths, '|' between bars
    Lead lead = Lead::Whistle;
    double swing = 0.0;  // share of an eighth the off-beat eighths are late, 0..0.5
    bool strum = true;
    bool banjo = false;
    bool drums = false;
    // Has an effect only with drums on: Render then adds a softer hit half-way through each beat,
    // beside the louder backbeat.
    bool trainBeat = false;  // snare on every eighth, accents on 2 and 4
    double leadGain = 0.32;
    std::uint64_t seed = 1;
};

struct Chord {
    int root = 0;  // pitch class, C = 0
    bool minor = false;
    bool seventh = false;
};

Chord ParseChord(const std::string& name) {
    // A sharp or flat takes the second character, so "F#m" is looked up as "F#4" and "Em" as "E4".
    // The octave just completes the note name; the remainder by 12 drops it again.
    const int note = NoteNumber(
        name.substr(0, name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1) + "4");
    if (note < 0) throw std::runtime_error("bad chord " + name);
    Chord c;
    c.root = note % 12;
    c.minor = name.find('m') != std::string::npos;
    c.seventh = name.find('7') != std::string::npos;
    return c;
}

// The note of a pitch class nearest above `low`.
int Above(int pitchClass, int low) {
    // Starts from the pitch class in the octave that holds `low` and climbs if that is too low, so
    // a class of 0..11 lands in low..low+11. For D (2) above 43: 36 + 2 = 38 is below 43, so the
    // answer is 50.
    int n = low - (low % 12) + pitchClass;
    while (n < low) n += 12;
    return n;
}

struct NoteEvent {
    double start = 0.0;   // eighths from the song's start
    double length = 0.0;  // eighths
    int midi = -1;
};

std::vector<NoteEvent> ParseMelody(const std::string& text) {
    std::vector<NoteEvent> out;
    std::string spaced = text;
    // Bar lines are only for the eye, and no bar is checked for length. They must become spaces
    // before the split, since the songs' adjacent literals join as "|D4:2", which would otherwise
    // be read as one token with a bad name.
    std::replace(spaced.begin(), spaced.end(), '|', ' ');
    std::istringstream in(spaced);
    std::string token;
    double at = 0.0;
    while (in >> token) {
        const auto colon = token.find(':');
        if (colon == std::string::npos) throw std::runtime_error("bad note " + token);
        const double length = std::stod(token.substr(colon + 1));
        const std::string name = token.substr(0, colon);
        // A rest makes no event but still moves time on: "G4:2 r:1 A4:1" gives notes at 0 and 3.
        if (name != "r") {
            const int midi = NoteNumber(name);
            if (midi < 0) throw std::runtime_error("bad note " + token);
            out.push_back({at, length, midi});
        }
        at += length;
    }
    return out;
}

// ---- instruments: each returns one note, starting at its first sample

Signal LeadNote(Lead lead, double hz, double seconds, int rate, Rng& rng) {
    const double release = 0.09;
    Signal s(Samples(seconds + release, rate));
    // Phases count cycles and are summed sample by sample because the pitch bends: taking the sine
    // of f * t with a moving f would make the phase jump.
    double phase = 0.0, phase2 = 0.0;
    Biquad tone = Biquad::LowPass(lead == Lead::Fiddle ? 3200 : 2400, 0.7, rate);
    Biquad body = Biquad::BandPass(lead == Lead::Fiddle ? 900 : hz * 2.0, 1.2, rate);
    Biquad breath = Biquad::BandPass(hz * 2.0, 6.0, rate);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Vibrato waits 0.12 s and then grows over 0.2 s, so short notes stay straight and held
        // ones sing. At full depth it swings 0.22 of a semitone each way.
        const double depth = std::min(1.0, std::max(0.0, (t - 0.12) / 0.2));
        const double vibratoHz = lead == Lead::Fiddle ? 5.6 : 5.0;
        const double bend = std::pow(2.0, 0.22 / 12.0 * depth * std::sin(kTau * vibratoHz * t));
        const double f = hz * bend;
        phase += f / rate;
        // The second reed is 0.3 percent sharp and beats slowly against the first: about 1.3 times
        // a second at 440 Hz.
        phase2 += f * 1.003 / rate;
        float v = 0.0f;
        double attack = 0.03;
        switch (lead) {
            case Lead::Whistle:
                v = static_cast<float>(std::sin(kTau * phase) +
                                       0.08 * std::sin(2.0 * kTau * phase));
                v += breath.Run(static_cast<float>(rng.Bipolar())) * 0.25f;
                break;
            case Lead::Fiddle: {
                const float saw = Saw(phase, f / rate);
                v = tone.Run(saw) * 0.7f + body.Run(saw) * 0.6f;
                attack = 0.06;
                break;
            }
            case Lead::Harmonica: {
                const float reeds = Square(phase, f / rate, 0.35) + Square(phase2, f / rate, 0.35);
                v = tone.Run(reeds * 0.45f);
                v *= static_cast<float>(1.0 - 0.12 * (0.5 + 0.5 * std::sin(kTau * 6.0 * t)));
                break;
            }
        }
        s[i] = v * Adsr(t, attack, 0.12, 0.8, release, seconds);
    }
    return s;
}

Signal GuitarString(double hz, double seconds, int rate, Rng& rng) {
    Signal s = Pluck(hz, seconds, rate, 0.5, 1.6, rng);
    Biquad warm = Biquad::LowPass(3200, 0.7, rate);
    warm.Apply(s);
    FadeOut(s, Samples(0.05, rate));
    return s;
}

Signal BassNote(double hz, double seconds, int rate, Rng& rng) {
    Signal s = Pluck(hz, seconds, rate, 0.25, 1.2, rng);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        s[i] = s[i] * 0.6f + static_cast<float>(0.45 * std::sin(kTau * hz * t) *
                                                std::exp(-t / 0.5) * std::min(1.0, t / 0.005));
    }
    Biquad round = Biquad::LowPass(700, 0.7, rate);
    round.Apply(s);
    FadeOut(s, Samples(0.04, rate));
    return s;
}

Signal BanjoNote(double hz, double seconds, int rate, Rng& rng) {
    Signal s = Pluck(hz, seconds, rate, 0.9, 0.45, rng);
    Biquad thin = Biquad::HighPass(220, 0.7, rate);
    thin.Apply(s);
    Biquad soft = Biquad::LowPass(5000, 0.7, rate);
    soft.Apply(s);
    return s;
}

// Makes the brushed hits, which differ in band, length and decay. The filter is taken by value, so
// each hit works on its own copy.
Signal Noise(int rate, double seconds, Biquad filter, double decay, Rng& rng) {
    Signal s(Samples(seconds, rate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        s[i] = filter.Run(static_cast<float>(rng.Bipolar())) *
               static_cast<float>(std::min(1.0, t / 0.001) * std::exp(-t / decay));
    }
    return s;
}

Signal Kick(int rate) {
    Signal s(Samples(0.3, rate));
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The pitch drops from 110 Hz towards 50 Hz within a few hundredths of a second, which
        // makes the thump.
        phase += (50.0 + 60.0 * std::exp(-t / 0.03)) / rate;
        s[i] = static_cast<float>(std::sin(kTau * phase) * std::exp(-t / 0.11) *
                                  std::min(1.0, t / 0.002));
    }
    return s;
}

// ---- the arrangement

Signal Render(const Song& song, int rate) {
    // Shared by all the notes below in the order they are made. Turning an instrument off or
    // moving a call shifts the numbers that later notes get, so the same seed then gives a
    // slightly different take.
    Rng rng(song.seed);
    const double beat = 60.0 / song.bpm;
    const double eighth = beat / 2.0;
    const int bars = static_cast<int>(song.chords.size());
    const double barSeconds = beat * song.beatsPerBar;
    const std::size_t loop = Samples(barSeconds * bars, rate);
    auto at = [&](double seconds) { return Samples(seconds, rate); };
    // Off-beat eighths come late by the swing.
    auto eighthTime = [&](double eighths) {
        const double whole = std::floor(eighths);
        const double frac = eighths - whole;
        // An eighth is off when its whole part is odd. With swing 0.15 at 100 bpm an eighth is 0.3
        // s, so eighth 1 starts at 0.345 s. Bars hold an even number of eighths (8 or 6), so
        // counting from the beat, the bar or the song's start agrees on which ones are late.
        const bool off = static_cast<long long>(whole) % 2 == 1;
        return (whole + frac + (off ? song.swing : 0.0)) * eighth;
    };

    Signal strum, bass, banjo, drums, lead;
    for (int bar = 0; bar < bars; ++bar) {
        const Chord c = ParseChord(song.chords[static_cast<std::size_t>(bar)]);
        const int third = c.minor ? 3 : 4;
        const int base = Above(c.root, 43);  // G2 .. F#3
        // Root, fifth, octave, the third above that, then the upper fifth or the flat seventh. D7
        // has base 50 and gives 50, 57, 62, 66, 72; the strum plays them an octave up.
        const std::vector<int> voicing = {base, base + 7, base + 12, base + 12 + third,
                                          c.seventh ? base + 22 : base + 19};
        const double t0 = bar * barSeconds;
        // Boom-chick: bass on the strong beats (root, then fifth), strums between.
        for (int b = 0; b < song.beatsPerBar; ++b) {
            const double t = t0 + b * beat;
            const bool strong = song.beatsPerBar == 3 ? b == 0 : b % 2 == 0;
            if (strong) {
                // In four the bass plays the root and then the fifth below it: for G, 43 - 12 = 31
                // on the first beat and 43 - 5 = 38 on the third. In three the root alone marks
                // the bar.
                const int note = (song.beatsPerBar == 3 || b == 0) ? base - 12 : base - 5;
                MixAt(bass, BassNote(NoteHz(note), beat * 1.6, rate, rng), at(t), 1.0f);
                if (song.drums) MixAt(drums, Kick(rate), at(t), 0.55f);
            } else if (song.strum) {
                for (std::size_t k = 0; k < voicing.size(); ++k) {
                    // The strings are struck low to high, 11 ms apart with a little random shift,
                    // so the last sounds about 44 ms after the first.
                    const double delay = 0.011 * static_cast<double>(k) + 0.002 * rng.Uniform();
                    const float gain = 0.55f + 0.1f * static_cast<float>(k) / 4.0f;
                    MixAt(strum, GuitarString(NoteHz(voicing[k] + 12), beat * 0.95, rate, rng),
                          at(t + delay), gain);
                }
            }
            if (song.drums) {
                const bool backbeat = song.beatsPerBar == 4 ? b % 2 == 1 : b != 0;
                if (backbeat)
                    MixAt(drums, Noise(rate, 0.25, Biquad::BandPass(2600, 0.7, rate), 0.09, rng),
                          at(t), 0.9f);
                if (song.trainBeat)
                    MixAt(drums, Noise(rate, 0.15, Biquad::BandPass(3200, 0.8, rate), 0.04, rng),
                          at(t + eighthTime(1)), 0.45f);
                for (int e = 0; e < 2; ++e)
                    MixAt(drums, Noise(rate, 0.06, Biquad::HighPass(6500, 0.7, rate), 0.02, rng),
                          at(t + eighthTime(e)), e == 0 ? 0.35f : 0.22f);
            }
        }
        // A forward roll on the banjo: eight picks a bar over the chord's high notes.
        if (song.banjo) {
            const int hi = Above(c.root, 62);
            // The last entry is a fixed G whatever the chord, like a banjo's drone string; the
            // other three follow the chord. D gives 57, 62, 66, 67, and the roll then plays 57 62
            // 67 57 62 67 57 66.
            const std::vector<int> strings = {Above((c.root + 7) % 12, 55), hi, hi + third, 67};
            static constexpr int kRoll[8] = {0, 1, 3, 0, 1, 3, 0, 2};
            const int picks = song.beatsPerBar * 2;
            for (int p = 0; p < picks; ++p)
                MixAt(banjo,
                      BanjoNote(NoteHz(strings[static_cast<std::size_t>(kRoll[p % 8])]),
                                eighth * 3.0, rate, rng),
                      at(t0 + eighthTime(p)), p % 2 == 0 ? 0.9f : 0.7f);
        }
    }
    for (const NoteEvent& n : ParseMelody(song.melody)) {
        const double start = eighthTime(n.start);
        // Both ends go through the swing, so a late eighth also lengthens the note before it. The
        // 0.02 s taken off parts one note from the next, and the 0.05 s floor keeps a very short
        // one from ending up with no length.
        const double end = eighthTime(n.start + n.length);
        MixAt(lead,
              LeadNote(song.lead, NoteHz(n.midi), std::max(0.05, end - start - 0.02), rate, rng),
              at(start), 1.0f);
    }

    Signal mix;
    MixAt(mix, strum, 0, song.banjo ? 0.16f : 0.28f);
    MixAt(mix, bass, 0, 0.3f);
    MixAt(mix, banjo, 0, 0.2f);
    MixAt(mix, drums, 0, 0.16f);
    MixAt(mix, lead, 0, static_cast<float>(song.leadGain));
    // Room for ringing notes and reverb past the loop's end; anything beyond 3 s is dropped here.
    mix.resize(loop + Samples(3.0, rate), 0.0f);
    // Reverb and filter must come before the fold, so that their tails are carried round to the
    // start with the rest.
    Reverb(mix, rate, 0.55, 0.55, 0.2);
    Biquad master = Biquad::LowPass(9000, 0.7, rate);
    master.Apply(mix);
    FoldLoop(mix, loop);
    // Scaling to 0.8 first gives the limiter the same peak to work on for each song; the last
    // scaling sets the final level.
    Normalize(mix, 0.8f);
    SoftLimit(mix, 0.7f);
    Normalize(mix, 0.62f);
    return mix;
}

Song MenuTheme() {
    Song s;
    s.bpm = 100;
    s.chords = {"G", "G", "C", "G", "G", "G", "D", "D", "G", "G", "C", "C", "G", "D", "G", "G"};
    s.melody =
        "D4:2 G4:2 B4:2 A4:2 | G4:4 r:2 D4:2 | E4:2 G4:2 C5:2 B4:2 | B4:3 A4:1 G4:4 |"
        "D4:2 G4:2 B4:2 D5:2 | D5:3 B4:1 G4:4 | A4:2 F#4:2 A4:2 D5:2 | C5:2 B4:2 A4:4 |"
        "B4:2 D5:2 D5:2 B4:2 | G4:2 A4:2 B4:4 | C5:2 E5:2 E5:2 D5:2 | C5:2 B4:2 A4:4 |"
        "B4:2 G4:2 D4:2 G4:2 | A4:3 B4:1 A4:2 F#4:2 | G4:8 | r:8";
    s.lead = Lead::Whistle;
    s.drums = true;
    s.swing = 0.15;
    s.seed = 11;
    return s;
}

Song GameplayTheme() {
    Song s;
    s.bpm = 124;
    s.chords = {"D", "D", "G", "D", "D", "D", "A", "A", "D", "D", "G", "G", "D", "A", "D", "D"};
    s.melody =
        "F#4:1 A4:1 D5:2 D5:1 E5:1 F#5:2 | E5:1 D5:1 B4:2 A4:4 | B4:1 D5:1 G5:2 G5:1 F#5:1 E5:2 |"
        "F#5:2 D5:2 A4:4 | F#4:1 A4:1 D5:2 D5:1 E5:1 F#5:2 | A5:2 F#5:2 D5:4 |"
        "E5:1 F#5:1 E5:2 C#5:2 A4:2 | B4:1 C#5:1 E5:2 E5:4 | r:4 F#5:1 E5:1 D5:2 |"
        "A4:2 B4:2 D5:4 | G5:2 F#5:1 E5:1 D5:2 B4:2 | D5:2 B4:2 G4:4 | F#4:2 A4:2 D5:2 F#5:2 |"
        "E5:2 C#5:2 A4:2 C#5:2 | D5:6 r:2 | r:8";
    s.lead = Lead::Fiddle;
    s.banjo = true;
    s.drums = true;
    s.trainBeat = true;
    s.leadGain = 0.26;
    s.seed = 12;
    return s;
}

Song RadioWaltz() {
    Song s;
    s.bpm = 96;
    // Three beats make six eighths a bar, so the melody's bars add up to 6 and the loop lasts 30
    // s.
    s.beatsPerBar = 3;
    s.chords = {"C", "C", "F", "C", "C", "C", "G", "G", "C", "C", "F", "F", "C", "G", "C", "C"};
    s.melody =
        "E4:2 G4:2 C5:2 | C5:4 B4:2 | A4:2 C5:2 F5:2 | E5:4 C5:2 | G4:2 C5:2 E5:2 | D5:4 C5:2 |"
        "B4:2 D5:2 G5:2 | F5:4 D5:2 | E5:2 D5:2 C5:2 | G4:4 E4:2 | F4:2 A4:2 C5:2 | A4:4 F4:2 |"
        "E4:2 G4:2 C5:2 | D5:2 B4:2 G4:2 | C5:6 | r:6";
    s.lead = Lead::Harmonica;
    s.leadGain = 0.3;
    s.seed = 21;
    return s;
}

Song RadioShuffle() {
    Song s;
    s.bpm = 112;
    s.chords = {"A", "A", "D", "A", "E", "D", "A", "E", "A", "A", "D", "A", "E", "D", "A", "A"};
    s.melody =
        "E4:2 A4:2 C#5:3 B4:1 | A4:4 r:2 C#5:2 | D5:2 F#5:2 D5:2 A4:2 | C#5:4 A4:4 |"
        "B4:2 E5:2 G#4:2 B4:2 | A4:2 F#4:2 D4:4 | E4:2 A4:2 C#5:2 E5:2 | D5:2 B4:2 G#4:4 |"
        "C#5:2 E5:2 A5:3 E5:1 | C#5:4 r:4 | D5:2 F#5:2 A5:2 F#5:2 | E5:4 C#5:4 |"
        "B4:2 D5:2 E5:2 G#5:2 | F#5:2 D5:2 A4:4 | A4:2 C#5:2 E5:2 C#5:2 | A4:6 r:2";
    s.lead = Lead::Whistle;
    s.swing = 0.3;
    s.drums = true;
    s.seed = 22;
    return s;
}

Song RadioBreakdown() {
    Song s;
    s.bpm = 140;
    s.chords = {"G", "G", "C", "G", "G", "G", "D", "D", "G", "G", "C", "G", "D", "D", "G", "G"};
    s.melody =
        "G4:1 B4:1 D5:1 G5:1 D5:1 B4:1 G4:2 | A4:1 B4:1 A4:1 G4:1 E4:2 D4:2 |"
        "E4:1 G4:1 C5:1 E5:1 D5:1 C5:1 A4:2 | B4:2 G4:2 G4:4 |"
        "G4:1 B4:1 D5:1 G5:1 F#5:1 E5:1 D5:2 | B4:1 D5:1 B4:1 A4:1 G4:4 |"
        "F#4:1 A4:1 D5:1 F#5:1 E5:1 D5:1 C5:2 | A4:2 F#4:2 D4:4 |"
        "G4:1 B4:1 D5:1 G5:1 D5:1 B4:1 G4:2 | B4:2 D5:2 G5:4 | E5:1 G5:1 E5:1 C5:1 A4:2 C5:2 |"
        "B4:2 A4:2 G4:4 | A4:1 B4:1 C5:1 D5:1 E5:1 F#5:1 G5:2 | F#5:2 D5:2 A4:4 |"
        "G4:2 B4:2 D5:2 B4:2 | G4:6 r:2";
    s.lead = Lead::Fiddle;
    s.banjo = true;
    // Leaves the weak beats to the drums and the banjo; the strum stem stays empty.
    s.strum = false;
    s.drums = true;
    s.trainBeat = true;
    s.leadGain = 0.24;
    s.seed = 23;
    return s;
}

// Between stations: a hiss whose band sweeps, whistles of neighbouring carriers and scraps
// of far-off tunes fading in and out.
Signal Tuning(int rate, std::uint64_t seed) {
    Rng rng(seed);
    const double seconds = 2.5;
    Signal s(Samples(seconds, rate));
    Biquad band;
    double whistle = 0.0, scrap = 0.0;
    const double scrapHz = 300.0 + 200.0 * rng.Uniform();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The hiss band moves between 200 and 1600 Hz. Retuning every 32 samples saves working out
        // a filter for each one, and i = 0 sets it before first use.
        if (i % 32 == 0)
            band.Retune(
                Biquad::BandPass(900.0 + 700.0 * std::sin(kTau * 0.45 * t + seed), 0.9, rate));
        const float hiss = band.Run(static_cast<float>(rng.Bipolar())) * 0.5f;
        const double sweep = 600.0 + 2400.0 * std::pow(std::sin(kTau * 0.3 * t + 0.7 * seed), 2.0);
        whistle += sweep / rate;
        // A bell curve lets the scrap of tune through once: centred on 0.9 s for an even seed and
        // 1.3 s for an odd one, and down to 37 percent a quarter second either side.
        const double near = std::exp(-std::pow((t - 0.9 - 0.4 * (seed % 2)) / 0.25, 2.0));
        scrap += scrapHz * (1.0 + 0.02 * std::sin(kTau * 4.0 * t)) / rate;
        const double tune = std::sin(kTau * scrap) * (0.5 + 0.5 * std::sin(kTau * 3.0 * t));
        s[i] = hiss + static_cast<float>(0.12 * std::sin(kTau * whistle) + 0.35 * tune * near);
    }
    FadeIn(s, Samples(0.1, rate));
    FadeOut(s, Samples(0.3, rate));
    Normalize(s, 0.4f);
    return s;
}

}  // namespace

std::vector<SoundAsset> MusicTracks() {
    constexpr int kRate = 32000;
    // The songs are built inside the functions, so listing the tracks renders nothing yet.
    auto ogg = [](std::string name, std::function<Signal(int)> make) {
        return SoundAsset{"audio/music/" + name + ".ogg", kRate, SoundFormat::Ogg, std::move(make)};
    };
    return {
        ogg("menu", [](int r) { return Render(MenuTheme(), r); }),
        ogg("gameplay", [](int r) { return Render(GameplayTheme(), r); }),
        ogg("radio_waltz", [](int r) { return Render(RadioWaltz(), r); }),
        ogg("radio_shuffle", [](int r) { return Render(RadioShuffle(), r); }),
        ogg("radio_breakdown", [](int r) { return Render(RadioBreakdown(), r); }),
        SoundAsset{"audio/music/tuning.ogg", 22050, SoundFormat::Ogg,
                   [](int r) { return Tuning(r, 1); }},
        SoundAsset{"audio/music/tuning_1.ogg", 22050, SoundFormat::Ogg,
                   [](int r) { return Tuning(r, 2); }},
    };
}

}  // namespace furrow::art
