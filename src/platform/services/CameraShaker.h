#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace furrow {

// Shakes the camera object it sits on. Each ShakeOnce fades in, then straight out again;
// shakes running at once add up. The offset is laid on top of the pose the camera's own
// controller set that frame (after every late update) and taken off again before the next
// frame starts, so the controller never sees it and it never builds up.
class CameraShaker : public Component {
public:
    FURROW_FIELDS(CameraShaker);
    // Metres of movement per unit of magnitude, along the camera's own x, y, z axes.
    FURROW_FIELD(glm::vec3, defaultPositionInfluence){0.15f, 0.15f, 0.15f};
    // Degrees of turn per unit of magnitude, about the camera's own x, y, z axes.
    FURROW_FIELD(glm::vec3, defaultRotationInfluence){1.0f, 1.0f, 1.0f};

    // magnitude: strength (scales both influences); roughness: how fast the noise moves
    // (about that many swings a second); fade times in seconds of scaled time, 0 = at once.
    void ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime);
    void ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime,
                   const glm::vec3& positionInfluence, const glm::vec3& rotationInfluence);
    // Ends every shake now; the camera is back at its own pose from the next frame on.
    void StopShaking() { shakes_.clear(); }

    int ActiveShakes() const { return static_cast<int>(shakes_.size()); }
    // The offset laid on the camera this frame: metres in its own axes, degrees about them.
    const glm::vec3& PositionOffset() const { return positionOffset_; }
    const glm::vec3& RotationOffset() const { return rotationOffset_; }

protected:
    void OnEnabled() override;
    void OnFirstRun() override;
    void OnDisabled() override;

private:
    friend class CameraEffects;
    struct Shake {
        float magnitude = 0.0f;
        float roughness = 0.0f;
        float fadeIn = 0.0f;
        float fadeOut = 0.0f;
        glm::vec3 positionInfluence{0.0f};
        glm::vec3 rotationInfluence{0.0f};
        glm::vec3 seed{0.0f};  // where on the noise line each axis starts
        float tick = 0.0f;
        float fade = 0.0f;  // 0..1
        bool fadingIn = true;
    };
    // Advances the shakes by dt seconds and lays their sum on the camera.
    void ApplyOffset(float dt);
    // Takes the offset off again, unless someone has moved the camera since.
    void RemoveOffset();

    std::vector<Shake> shakes_;
    std::minstd_rand random_{20240501u};
    glm::vec3 positionOffset_{0.0f};
    glm::vec3 rotationOffset_{0.0f};
    bool applied_ = false;
    glm::vec3 basePosition_{0.0f};
    glm::quat baseRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 writtenPosition_{0.0f};
    glm::quat writtenRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

// Smooth 1D gradient noise in -1..1, 0 at whole numbers.
float ShakeNoise(float x);

}  // namespace furrow
