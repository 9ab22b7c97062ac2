#pragma once

#include <algorithm>
#include <cstdint>

namespace furrow {

// The world's clock. Scaled time stops at time scale 0; real time does not.
class Time {
public:
    // Seconds of the current frame, scaled; inside a fixed step, the fixed step.
    float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Seconds since start, scaled and real.
    double TimeSinceStart() const { return time_; }
    double RealtimeSinceStartup() const { return realTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = std::max(0.0f, scale); }
    // Number of the current frame: 1 in the first frame, 0 before it.
    std::int64_t FrameCount() const { return frameCount_; }

    float FixedDeltaTime() const { return fixedDeltaTime_; }  // seconds, default 0.02 (50 Hz)
    void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = std::max(1e-4f, dt); }
    int MaxFixedStepsPerFrame() const { return maxFixedSteps_; }  // default 8
    void SetMaxFixedStepsPerFrame(int n) { maxFixedSteps_ = std::max(1, n); }
    float MaximumDeltaTime() const { return maximumDeltaTime_; }  // seconds, default 1/3
    void SetMaximumDeltaTime(float dt) { maximumDeltaTime_ = std::max(1e-3f, dt); }
    bool InFixedStep() const { return inFixedStep_; }

private:
    friend class World;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double time_ = 0.0;
    double realTime_ = 0.0;
    float timeScale_ = 1.0f;
    std::int64_t frameCount_ = 0;
    float fixedDeltaTime_ = 0.02f;
    int maxFixedSteps_ = 8;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    double fixedAccumulator_ = 0.0;
    bool inFixedStep_ = false;
};

}  // namespace furrow
