/*
 * Places the camera from the target's position and a heading that later frames leave alone. The
 * first run jumps straight to the wanted place; each late frame then covers a share of what is
 * left.
 */
#include "platform/character/CharacterCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Angles.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace furrow {

CharacterCamera::CharacterCamera() : Component(TickLate) {}

void CharacterCamera::OnFirstRun() {
    if (const Object* t = target.Get(); t && headingFromTarget) {
        const glm::vec3 f = t->Forward();
        // A target facing almost straight up or down has no usable heading, so the configured one
        // stays.
        if (f.x * f.x + f.z * f.z > 1e-6f) heading = HeadingDegrees(f);
    }
    Place(1.0f);
}

void CharacterCamera::OnLateFrame() {
    const float dt = GetTime().DeltaTime();
    // Exponential easing makes the pace independent of frame rate: at followSpeed 6 and 1/60 s the
    // share is about 0.095.
    Place(followSpeed > 0.0f ? 1.0f - std::exp(-followSpeed * dt) : 1.0f);
}

void CharacterCamera::Place(float share) {
    const Object* t = target.Get();
    if (!t) return;
    const glm::quat yaw = glm::angleAxis(glm::radians(heading), glm::vec3(0, 1, 0));
    const glm::vec3 look = t->Position() + glm::vec3(0, lookHeight, 0);
    const glm::vec3 wanted = t->Position() + yaw * glm::vec3(0.0f, height, -distance);
    Object& self = GetObject();
    self.SetPosition(glm::mix(self.Position(), wanted, std::clamp(share, 0.0f, 1.0f)));
    // Aims after the move, from the new position.
    self.LookAt(look);
}

}  // namespace furrow
