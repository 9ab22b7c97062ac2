/*
 * Keeps the camera work of a frame in order. Components join one of three lists, which are pruned
 * before use, so leaving takes no call: being disabled or destroyed is enough. Input must run
 * between two Animate calls, because a shaker takes its base pose from whatever the camera holds
 * when Animate reaches it.
 */
#include "platform/services/CameraEffects.h"

#include <algorithm>

#include "platform/services/CameraBlendRig.h"
#include "platform/services/CameraShaker.h"

namespace furrow {
namespace {

template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& item) {
    if (std::find(list.begin(), list.end(), Ref<T>(&item)) == list.end()) list.emplace_back(&item);
}

// Drops the destroyed and the disabled; they add themselves again when enabled.
template <class T>
void Prune(std::vector<Ref<T>>& list) {
    std::erase_if(list, [](const Ref<T>& r) { return !r || !r->IsActiveAndEnabled(); });
}

}  // namespace

CameraEffects& CameraEffects::In(World& world) {
    if (auto* existing = world.GetSystem<CameraEffects>()) return *existing;
    return *world.AddSystem(std::make_unique<CameraEffects>());
}

void CameraEffects::Add(CameraBlendRig& rig) {
    AddOnce(rigs_, rig);
}

void CameraEffects::Add(CameraShaker& shaker) {
    AddOnce(shakers_, shaker);
}

void CameraEffects::Add(VirtualCamera& camera) {
    AddOnce(cameras_, camera);
}

void CameraEffects::Input(World&) {
    // A pruned shaker leaves no offset behind, since its OnDisabled has already removed it.
    Prune(shakers_);
    for (std::size_t i = 0; i < shakers_.size(); ++i)
        if (CameraShaker* s = shakers_[i].Get()) s->RemoveOffset();
}

VirtualCamera* CameraEffects::BestCamera() {
    Prune(cameras_);
    VirtualCamera* best = nullptr;
    for (const auto& ref : cameras_) {
        VirtualCamera* c = ref.Get();
        // Two cameras of priority 10 with enabledOrder_ 3 and 7 give the one with 7.
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->enabledOrder_ > best->enabledOrder_))
            best = c;
    }
    return best;
}

void CameraEffects::Animate(World& world) {
    const float dt = world.GetTime().DeltaTime();
    Prune(rigs_);
    if (!rigs_.empty()) {
        // Null when no virtual camera is enabled; the rigs are driven all the same.
        VirtualCamera* best = BestCamera();
        // Indexing stays valid should Drive cause an Add that grows the list.
        for (std::size_t i = 0; i < rigs_.size(); ++i)
            if (CameraBlendRig* r = rigs_[i].Get()) r->Drive(best, dt);
    }
    Prune(shakers_);
    for (std::size_t i = 0; i < shakers_.size(); ++i)
        if (CameraShaker* s = shakers_[i].Get()) s->ApplyOffset(dt);
}

}  // namespace furrow
