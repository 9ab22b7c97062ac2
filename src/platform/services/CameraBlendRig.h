#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace furrow {

// A placed viewpoint. The enabled one with the highest priority drives the camera that
// carries the rig; its pose is this object's world position and rotation.
class VirtualCamera : public Component {
public:
    FURROW_FIELDS(VirtualCamera);
    FURROW_FIELD(int, priority) = 10;  // higher wins; a tie goes to the one enabled last

protected:
    void OnEnabled() override;
    void OnFirstRun() override;

private:
    friend class CameraEffects;
    std::uint64_t enabledOrder_ = 0;
};

// The brain on the main camera: each frame (after every late update) it puts its camera at
// the live virtual camera's pose, and when another one takes over it blends there over
// defaultBlend seconds of scaled time, easing in and out. With no virtual camera enabled it
// leaves the camera alone.
class CameraBlendRig : public Component {
public:
    FURROW_FIELDS(CameraBlendRig);
    FURROW_FIELD(float, defaultBlend) = 2.0f;  // seconds a switch takes, >= 0; 0 cuts

    // Scene-callable: the blend time of the switches that start from now on.
    void SetDefaultBlend(float seconds);

    // The virtual camera driving the camera now (the target while blending), or null.
    VirtualCamera* LiveCamera() const { return live_.Get(); }
    bool IsBlending() const { return blending_; }

protected:
    void OnEnabled() override;
    void OnFirstRun() override;
    void OnDisabled() override;

private:
    friend class CameraEffects;
    void Drive(VirtualCamera* best, float dt);

    Ref<VirtualCamera> live_;
    bool hadLive_ = false;  // some virtual camera drove the camera last frame
    bool blending_ = false;
    float blendElapsed_ = 0.0f;
    float blendDuration_ = 0.0f;
    glm::vec3 fromPosition_{0.0f};
    glm::quat fromRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace furrow
