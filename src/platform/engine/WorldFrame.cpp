#include "platform/engine/World.h"

#include <algorithm>
#include <chrono>

#include "platform/engine/Preferences.h"
#include "platform/engine/WorldDetail.h"

namespace furrow {

using world_detail::kFixed;
using world_detail::kFrame;
using world_detail::kLate;

// ---------------------------------------------------------------- frame

void World::ForEachSystem(const std::function<void(WorldSystem&)>& fn) {
    // By index: a hook may add a system; it joins from the next hook on.
    for (std::size_t i = 0; i < systems_.size(); ++i) fn(*systems_[i].second);
}

// One frame, in this order:
//   1. input and pointer events            (systems' Input)
//   2. first runs                          (components enabled since the last frame)
//   3. fixed steps, 0..cap of them         (OnFixedStep, then systems' FixedStep: physics,
//                                           trigger enter and leave)
//   4. every-frame update                  (OnFrame)
//   5. timed sequences and timed calls resume
//   6. late update                         (OnLateFrame: cameras)
//   7. animation                           (systems' Animate)
//   8. deferred destroys, then scene loads
//   9. render and audio                    (systems' Present)
//  10. work ahead of need, within its budget (AddIdleWork)
void World::Step(float realDeltaTime) {
    realDeltaTime = std::max(0.0f, realDeltaTime);
    ++time_.frameCount_;
    time_.unscaledDeltaTime_ = realDeltaTime;
    // The clock counts the frame's seconds as whole ticks, rounded once, so waits and fixed
    // steps land on the frame they should however many frames they span.
    const std::int64_t real = Time::ToTicks(realDeltaTime);
    time_.deltaTime_ = std::min(realDeltaTime, time_.maximumDeltaTime_) * time_.timeScale_;
    std::int64_t scaled = Time::ToTicks(time_.deltaTime_);
    // Never more game time than this frame's fixed steps can run: a frame too long for them
    // slows the whole game down alike, so physics and the clocks never part (a countdown that
    // ran on while the tractors stood still would decide a level by the frame rate).
    if (time_.timeScale_ > 0.0f) {
        const std::int64_t step = FixedStepTicks();
        const std::int64_t room =
            step * time_.maxFixedSteps_ + (step - 1) - time_.fixedAccumulator_;
        if (scaled > room) {
            scaled = std::max<std::int64_t>(0, room);
            time_.deltaTime_ = static_cast<float>(Time::ToSeconds(scaled));
        }
    }
    time_.deltaTicks_ = scaled;
    time_.realTicks_ = Time::AddTicks(time_.realTicks_, real);
    time_.timeTicks_ = Time::AddTicks(time_.timeTicks_, scaled);
    time_.realTime_ = Time::ToSeconds(time_.realTicks_);
    time_.time_ = Time::ToSeconds(time_.timeTicks_);
    SetSequenceClock();

    ForEachSystem([&](WorldSystem& s) { s.Input(*this); });
    RunFirstRuns();
    RunFixedSteps();
    WalkTicks(kFrame, &Component::OnFrame);
    ResumeSequences();
    RunInvokes();
    WalkTicks(kLate, &Component::OnLateFrame);
    ForEachSystem([&](WorldSystem& s) { s.Animate(*this); });
    FlushDestroys();
    ProcessSceneLoads();
    FlushDestroys();
    ForEachSystem([&](WorldSystem& s) { s.Present(*this); });
    if (prefs_) prefs_->Poll();
    componentGraveyard_.clear();
    graveyard_.clear();
    RunIdleWork();
}

void World::AddIdleWork(Component& owner, std::function<bool()> step) {
    if (owner.destroyed_ || !step) return;
    // Joins at the next walk: a step may add work while it runs.
    idleWorkAdded_.push_back({Ref<Component>(&owner), std::move(step)});
}

// Turn about, each piece of work a step at a time, until the budget is spent; at least one step
// a frame, so that work goes on however slow the clock says the machine is.
void World::RunIdleWork() {
    for (IdleWork& w : idleWorkAdded_) idleWork_.push_back(std::move(w));
    idleWorkAdded_.clear();
    if (idleWork_.empty()) return;
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(kIdleWorkBudget);
    do {
        if (nextIdleWork_ >= idleWork_.size()) nextIdleWork_ = 0;
        IdleWork& work = idleWork_[nextIdleWork_];
        if (!work.owner || work.step())
            idleWork_.erase(idleWork_.begin() + static_cast<std::ptrdiff_t>(nextIdleWork_));
        else
            ++nextIdleWork_;
    } while (!idleWork_.empty() && Clock::now() < end);
}

void World::RunFirstRuns() {
    if (firstRuns_.empty()) return;
    // Those queued meanwhile wait for the next frame; both lists keep their room.
    std::vector<Ref<Component>>& queue = firstRunsNow_;
    queue.swap(firstRuns_);
    for (auto& ref : queue) {
        Component* c = ref.Get();
        if (!c) continue;
        c->firstRunQueued_ = false;
        if (!c->running_ || c->firstRunDone_) continue;
        c->firstRunDone_ = true;
        c->OnFirstRun();
    }
    queue.clear();
}

std::int64_t World::FixedStepTicks() const {
    return std::max<std::int64_t>(1, Time::ToTicks(time_.fixedDeltaTime_));
}

void World::RunFixedSteps() {
    if (time_.timeScale_ <= 0.0f) return;
    const std::int64_t step = FixedStepTicks();
    time_.fixedAccumulator_ += time_.deltaTicks_;
    int steps = 0;
    while (time_.fixedAccumulator_ >= step) {
        if (steps == time_.maxFixedSteps_) {
            // The frame's time was cut to fit the cap; only a fixed step made longer since
            // (or a cap lowered) lands here. Drop the rest rather than spiral.
            time_.fixedAccumulator_ %= step;
            break;
        }
        time_.inFixedStep_ = true;
        WalkTicks(kFixed, &Component::OnFixedStep);
        ForEachSystem([&](WorldSystem& s) { s.FixedStep(*this, time_.fixedDeltaTime_); });
        time_.inFixedStep_ = false;
        time_.fixedAccumulator_ -= step;
        ++steps;
    }
}

void World::Quit() {
    if (quitRequested_) return;  // the quit notification goes out once
    ForEachObject([](Object& o) {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.created_ && !c.destroyed_) c.OnApplicationQuit();
        }
    });
    quitRequested_ = true;
}

}  // namespace furrow
