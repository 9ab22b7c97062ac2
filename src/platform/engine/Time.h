#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace furrow {

// The world's clock. Scaled time stops at time scale 0; real time does not.
//
// Time is kept in whole microseconds: a frame's seconds are rounded to ticks once, so waits
// and fixed steps count frames exactly (a 5 s wait at 0.02 s frames takes 250 frames), where
// summing float seconds would drift below the target after a few hundred frames.
class Time {
public:
    static constexpr std::int64_t kTicksPerSecond = 1'000'000;
    // Seconds as ticks, rounded to the nearest; negative and NaN are 0, huge values saturate.
    static std::int64_t ToTicks(double seconds) {
        if (!(seconds > 0.0)) return 0;
        constexpr double kMax = 4.0e18;  // ~127,000 years: far from overflow when added up
        const double ticks = seconds * static_cast<double>(kTicksPerSecond);
        return ticks >= kMax ? static_cast<std::int64_t>(kMax) : std::llround(ticks);
    }
    // a + b for ticks that are never negative, stopping at the largest value.
    static std::int64_t AddTicks(std::int64_t a, std::int64_t b) {
        return b > std::numeric_limits<std::int64_t>::max() - a
                   ? std::numeric_limits<std::int64_t>::max()
                   : a + b;
    }
    static double ToSeconds(std::int64_t ticks) {
        return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
    }

    // Seconds of the current frame, scaled; inside a fixed step, the fixed step.
    float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Seconds since start, scaled and real.
    double TimeSinceStart() const { return time_; }
    double RealtimeSinceStartup() const { return realTime_; }
    std::int64_t TicksSinceStart() const { return timeTicks_; }
    std::int64_t RealTicksSinceStartup() const { return realTicks_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) {
        timeScale_ = std::isfinite(scale) ? std::max(0.0f, scale) : 0.0f;
    }
    // Number of the current frame: 1 in the first frame, 0 before it.
    std::int64_t FrameCount() const { return frameCount_; }

    float FixedDeltaTime() const { return fixedDeltaTime_; }  // seconds, default 0.02 (50 Hz)
    void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = std::max(1e-4f, dt); }
    // Default 17: enough for the longest frame (MaximumDeltaTime) at the default step. A frame
    // that needs more runs the cap and counts only that much game time.
    int MaxFixedStepsPerFrame() const { return maxFixedSteps_; }
    void SetMaxFixedStepsPerFrame(int n) { maxFixedSteps_ = std::max(1, n); }
    float MaximumDeltaTime() const { return maximumDeltaTime_; }  // seconds, default 1/3
    void SetMaximumDeltaTime(float dt) { maximumDeltaTime_ = std::max(1e-3f, dt); }
    bool InFixedStep() const { return inFixedStep_; }

private:
    friend class World;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    std::int64_t deltaTicks_ = 0;  // the frame's scaled ticks
    std::int64_t timeTicks_ = 0;
    std::int64_t realTicks_ = 0;
    double time_ = 0.0;      // timeTicks_ in seconds
    double realTime_ = 0.0;  // realTicks_ in seconds
    float timeScale_ = 1.0f;
    std::int64_t frameCount_ = 0;
    float fixedDeltaTime_ = 0.02f;
    int maxFixedSteps_ = 17;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    std::int64_t fixedAccumulator_ = 0;  // ticks
    bool inFixedStep_ = false;
};

}  // namespace furrow
