#pragma once

#include <vector>

#include "platform/engine/World.h"

namespace furrow {

class CameraBlendRig;
class CameraShaker;
class VirtualCamera;

// Drives the camera rigs and shakers of a world at fixed points of the frame: after every
// late update (Animate) each rig puts its camera at its virtual camera's pose and then each
// shaker lays its offset on top; at the start of the next frame (Input) the offsets come off
// again. Components add themselves while they are enabled; the world gets this system the
// first time one of them runs, or from the app at start-up.
class CameraEffects : public WorldSystem {
public:
    // The world's instance, added if it has none. Not from inside another system's hook:
    // components call it from their first run.
    static CameraEffects& In(World& world);

    void Add(CameraBlendRig& rig);
    void Add(CameraShaker& shaker);
    void Add(VirtualCamera& camera);

    void Input(World& world) override;
    void Animate(World& world) override;

private:
    // The enabled virtual camera with the highest priority, newest first on a tie.
    VirtualCamera* BestCamera();

    std::vector<Ref<CameraBlendRig>> rigs_;
    std::vector<Ref<CameraShaker>> shakers_;
    std::vector<Ref<VirtualCamera>> cameras_;
};

}  // namespace furrow
