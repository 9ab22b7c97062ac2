/*
 * Builds interleaved sine samples, wraps them as a named clip asset and measures the RMS of a
 * block.
 */
#pragma once

// Sine tones for the audio tests, and their loudness.
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Assets.h"

namespace furrow::test {

// Writes the same value to each channel of a frame. For example, 0.1 s at 8000 Hz in 2 channels is
// 800 frames and 1600 floats.
inline std::vector<float> Sine(float seconds, int rate, int channels, float hz = 440.0f) {
    const int frames = static_cast<int>(std::lround(seconds * rate));
    std::vector<float> s(static_cast<std::size_t>(frames * channels));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            s[static_cast<std::size_t>(f * channels + c)] =
                0.5f * std::sin(2.0f * std::numbers::pi_v<float> * hz * f / rate);
    return s;
}

inline Asset<AudioClip> Tone(float seconds, int channels = 1, int rate = 8000) {
    auto clip = AudioClip::FromFloats("tone", Sine(seconds, rate, channels), channels, rate);
    return {clip, "tone"};
}

// Sums in double to limit rounding over long blocks; an empty block gives 0 instead of a division
// by zero.
inline float Rms(const std::vector<float>& s) {
    double sum = 0.0;
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / s.size()));
}

}  // namespace furrow::test
