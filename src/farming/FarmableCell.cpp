/*
 * Turns a tool's touch on a field cell into visible change and progress. The trigger callback
 * picks a reaction by the cell's kind; the reaction passes the gate, marks the cell as reacted,
 * and then changes its look, counts towards a drop or starts the tool's animation. Progress lives
 * on the session's bar, which the cells share, so a step has to be added before the bar is tested
 * for full. Trailer cells finish later, in sequences that wait for the animation.
 */
#include "farming/FarmableCell.h"

#include "farming/FarmingDetail.h"
#include "farming/FarmingTool.h"
#include "farming/Spawner.h"
#include "gameplay/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/animation/TweenAnimation.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Slider.h"

namespace furrow {

namespace {

// Bit numbers within reported_, so each problem gets its own single log line per cell.
enum Problem { kNoCollider, kNoBar, kNoSpawner };

}  // namespace

void FarmableCell::OnTriggerEnter(Collider* other) {
    if (!other) return;
    FarmingTool* ft = other->GetObject().GetComponent<FarmingTool>();
    if (!ft) return;  // the tractor's body, the farmer, a loose object
    switch (cellType) {
        case FarmCell::Simple:
            return SimpleFarmCell(ft);
        case FarmCell::Spawner:
            return FarmCellSpawner(ft);
        case FarmCell::Collectible:
            return FarmCellCollectible(ft);
        case FarmCell::TrailerCollectible:
            return FarmTrailerCollectible(ft);
    }
}

// A refused touch leaves reacted_ false, so the cell can still be worked later.
bool FarmableCell::Gate(const FarmingTool* ft) const {
    const BoxCollider* working = ft ? ft->GetObject().GetComponent<BoxCollider>() : nullptr;
    return working && working->Enabled();
}

// reacted_ covers a trailer cell whose collider is still on during the animation; a missing
// collider also counts as worked.
bool FarmableCell::Worked() const {
    const BoxCollider* own = bCollider.Get();
    return reacted_ || !own || !own->Enabled();
}

Slider* FarmableCell::Bar() {
    GameManager* gm = GameManager::GetInstance(GetWorld());
    Slider* bar = gm ? gm->farmingProgress.Get() : nullptr;
    if (!bar) ReportOnce(reported_, kNoBar, *this, "FarmableCell: the progress bar is not set");
    return bar;
}

// At the default step of 0.0015, about 667 steps fill an empty bar.
void FarmableCell::AddStep() {
    if (Slider* bar = Bar()) bar->SetValue(bar->Value() + cropProgress);
}

// A missing bar counts as not full, so no completion event is raised without one.
bool FarmableCell::BarFull() {
    const Slider* bar = Bar();
    return bar && bar->Value() >= 1.0f;
}

void FarmableCell::DisableCollider() {
    if (BoxCollider* c = bCollider.Get())
        c->SetEnabled(false);
    else
        ReportOnce(reported_, kNoCollider, *this, "FarmableCell: bCollider is not set");
}

void FarmableCell::Work() {
    AddStep();
    farming_detail::Show(upperObj, false);
    farming_detail::Show(belowObj, true);
    DisableCollider();
}

void FarmableCell::Drop(FarmingTool& ft) {
    if (Spawner* s = ft.spawner.Get())
        s->InstantiateObject();
    else
        ReportOnce(reported_, kNoSpawner, *this, "FarmableCell: the tool has no spawner");
}

void FarmableCell::SimpleFarmCell(FarmingTool* ft) {
    if (!Gate(ft)) return;
    reacted_ = true;
    Work();
    if (BarFull()) OnFarmable.Raise();
}

// Both bounds are exclusive; the last upper bound is compared in double precision.
bool FarmableCell::InSpawnWindow(float value) {
    // A small step can land in one window repeatedly: from 0.2995, steps of 0.0015 give 0.301,
    // 0.3025 and 0.304, three drops, before 0.3055 leaves it. The last window is narrower than
    // that step, so going from 0.99 to 0.9915 misses it.
    return (value > 0.3f && value < 0.305f) || (value > 0.4f && value < 0.405f) ||
           (value > 0.6f && value < 0.605f) || (value > 0.8f && value < 0.804f) ||
           (value > 0.9f && value < 0.904f) ||
           (value > 0.9901f && static_cast<double>(value) < 0.9912003);
}

void FarmableCell::FarmCellSpawner(FarmingTool* ft) {
    if (!Gate(ft)) return;
    reacted_ = true;
    Work();
    // Read after Work, so the window test includes this cell's own step.
    if (const Slider* bar = Bar(); bar && InSpawnWindow(bar->Value())) Drop(*ft);
    if (BarFull()) OnFarmable.Raise();
}

// The counter lives on the tool and the threshold on the cell: every spawnTotal-th collectible
// cell the tool touches, in whichever field, drops one object and moves the bar.
void FarmableCell::FarmCellCollectible(FarmingTool* ft) {
    if (!Gate(ft)) return;
    reacted_ = true;
    if (auto* tween = GetObject().GetComponent<TweenAnimation>()) tween->Play();
    ft->spawnedIndex += 1;
    // With spawnTotal 3, touches one and two only count and the third drops. Cells may differ in
    // threshold, so a count already past this cell's own also drops.
    if (ft->spawnedIndex >= spawnTotal) {
        Drop(*ft);
        AddStep();
        ft->spawnedIndex = 0;
    }
    DisableCollider();
    if (BarFull()) OnFarmCollectible.Raise();
}

// The trigger stays on until the tool's animation has played, so a second touch meanwhile
// reacts again.
void FarmableCell::FarmTrailerCollectible(FarmingTool* ft) {
    if (!Gate(ft)) return;
    reacted_ = true;
    if (auto* mesh = GetObject().GetComponent<MeshRenderer>()) mesh->SetEnabled(false);
    // Played before the sequences start, because they wait for the length of the animator's
    // current state.
    ft->PlayAnimation(animName);
    StartSequence(AnimationDisableDelay(ft));
    AddStep();
    if (BarFull()) StartSequence(AnimationEventDelay(ft));
}

namespace {

// Seconds of the tool animator's current state on its first layer, read now.
float CurrentAnimationLength(const FarmingTool* tool) {
    // Without a tool or animator the wait is zero seconds, and the sequence still completes.
    const Animator* animator = tool ? tool->Animator() : nullptr;
    return animator ? animator->CurrentStateLength(0) : 0.0f;
}

void ShowParticles(const FarmingTool* tool, bool shown) {
    if (Object* particles = tool ? tool->ParticlesContainer() : nullptr)
        particles->SetActive(shown);
}

}  // namespace

// The tool is held by Ref because it may be destroyed during the wait; the particles are then
// skipped, but the cell's collider is still switched off.
Sequence FarmableCell::AnimationDisableDelay(Ref<FarmingTool> tool) {
    ShowParticles(tool.Get(), false);
    co_await Wait(CurrentAnimationLength(tool.Get()));
    ShowParticles(tool.Get(), true);
    DisableCollider();
}

// Leaves the particles hidden; the other sequence, started by the same touch, shows them again.
Sequence FarmableCell::AnimationEventDelay(Ref<FarmingTool> tool) {
    ShowParticles(tool.Get(), false);
    co_await Wait(CurrentAnimationLength(tool.Get()));
    OnFarmCollectible.Raise();
}

}  // namespace furrow
