/*
 * Moves a camera to the pose of the virtual camera chosen for it, cutting or blending when the
 * choice changes. Virtual cameras and rigs register themselves with CameraEffects, and Drive
 * receives the chosen camera and the frame's time.
 */
#include "platform/services/CameraBlendRig.h"

#include <algorithm>

#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/services/CameraEffects.h"

namespace furrow {

void VirtualCamera::OnEnabled() {
    static std::uint64_t order = 0;  // only compared, never reset: ties go to the newest
    enabledOrder_ = ++order;
    // The system may not exist yet at this point; OnFirstRun registers again through In. Add can
    // therefore see the same object twice.
    if (auto* effects = GetWorld().GetSystem<CameraEffects>()) effects->Add(*this);
}

void VirtualCamera::OnFirstRun() {
    CameraEffects::In(GetWorld()).Add(*this);
}

void CameraBlendRig::SetDefaultBlend(float seconds) {
    defaultBlend = std::max(0.0f, seconds);
}

void CameraBlendRig::OnEnabled() {
    if (auto* effects = GetWorld().GetSystem<CameraEffects>()) effects->Add(*this);
}

void CameraBlendRig::OnFirstRun() {
    CameraEffects::In(GetWorld()).Add(*this);
}

void CameraBlendRig::OnDisabled() {
    // Re-enabled later, the rig cuts to whichever camera is live then.
    live_.Reset();
    hadLive_ = false;
    blending_ = false;
}

void CameraBlendRig::Drive(VirtualCamera* best, float dt) {
    Object& camera = GetObject();
    if (!best) {
        live_.Reset();
        hadLive_ = false;
        blending_ = false;
        return;
    }
    if (live_.Get() != best) {
        live_ = best;
        // The first camera after none is cut to, as there is no earlier view to blend from.
        if (hadLive_ && defaultBlend > 0.0f) {
            // Starts from where the camera is now, so a switch during a blend stays smooth.
            fromPosition_ = camera.Position();
            fromRotation_ = camera.Rotation();
            blendElapsed_ = 0.0f;
            // Copied so that a later SetDefaultBlend leaves the running blend alone. It is above
            // zero here, which the division below needs.
            blendDuration_ = defaultBlend;
            blending_ = true;
        } else {
            blending_ = false;
        }
    }
    hadLive_ = true;

    // Read anew on each call, so a blend follows a target that moves.
    const glm::vec3 toPosition = best->GetObject().Position();
    const glm::quat toRotation = best->GetObject().Rotation();
    if (!blending_) {
        camera.SetPositionAndRotation(toPosition, toRotation);
        return;
    }
    blendElapsed_ += dt;
    const float t = std::min(1.0f, blendElapsed_ / blendDuration_);
    if (t >= 1.0f) {
        blending_ = false;
        camera.SetPositionAndRotation(toPosition, toRotation);
        return;
    }
    // Smoothstep: 0.5 seconds into a 2 second blend, t = 0.25 gives 0.0625 * 2.5 = 0.15625, a slow
    // start mirrored at the end.
    const float eased = t * t * (3.0f - 2.0f * t);
    camera.SetPositionAndRotation(glm::mix(fromPosition_, toPosition, eased),
                                  glm::slerp(fromRotation_, toRotation, eased));
}

}  // namespace furrow
