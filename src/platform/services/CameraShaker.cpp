/*
 * Turns short shakes into one camera offset per frame. ShakeOnce queues a shake, ApplyOffset
 * advances them all, sums their noise and writes the shaken pose, and RemoveOffset restores the
 * base pose saved just before. The two must alternate: a second ApplyOffset without a removal
 * would take the shaken pose as its base and the offset would build up.
 */
#include "platform/services/CameraShaker.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/services/CameraEffects.h"

namespace furrow {
namespace {

// Gradient in -1..1 for a lattice point; unsigned arithmetic wraps without undefined overflow.
float Gradient(std::int64_t i) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 0x27d4eb2du;
    h ^= h >> 15;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    // The low 16 bits, 0..65535, become 0..2 and then -1..1.
    return static_cast<float>(h & 0xffffu) / 32767.5f - 1.0f;
}

}  // namespace

float ShakeNoise(float x) {
    const float cell = std::floor(x);
    const float f = x - cell;
    const auto i = static_cast<std::int64_t>(cell);
    const float a = Gradient(i) * f;
    const float b = Gradient(i + 1) * (f - 1.0f);
    // Quintic blend whose slope is 0 at both ends, so neighbouring cells join without a kink. For
    // x = 2.25, f is 0.25 and u about 0.104, so the left gradient still dominates.
    const float u = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
    // 1D gradient noise stays within -0.5..0.5; stretch it to -1..1.
    return std::clamp(2.0f * (a + u * (b - a)), -1.0f, 1.0f);
}

void CameraShaker::ShakeOnce(float magnitude, float roughness, float fadeInTime,
                             float fadeOutTime) {
    ShakeOnce(magnitude, roughness, fadeInTime, fadeOutTime, defaultPositionInfluence,
              defaultRotationInfluence);
}

void CameraShaker::ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime,
                             const glm::vec3& positionInfluence,
                             const glm::vec3& rotationInfluence) {
    Shake s;
    s.magnitude = std::max(0.0f, magnitude);
    s.roughness = std::max(0.0f, roughness);
    s.fadeIn = std::max(0.0f, fadeInTime);
    s.fadeOut = std::max(0.0f, fadeOutTime);
    s.positionInfluence = positionInfluence;
    s.rotationInfluence = rotationInfluence;
    std::uniform_real_distribution<float> start(0.0f, 1000.0f);
    // Separate starts keep the three axes from moving in step.
    s.seed = {start(random_), start(random_), start(random_)};
    shakes_.push_back(s);
}

void CameraShaker::OnEnabled() {
    // The system may not exist yet at this point; OnFirstRun creates it if needed. Adding twice is
    // harmless, as the list takes a component once.
    if (auto* effects = GetWorld().GetSystem<CameraEffects>()) effects->Add(*this);
}

void CameraShaker::OnFirstRun() {
    CameraEffects::In(GetWorld()).Add(*this);
}

void CameraShaker::OnDisabled() {
    // Disabled shakers are pruned before Input reaches them, so the offset has to come off here.
    RemoveOffset();
}

void CameraShaker::ApplyOffset(float dt) {
    glm::vec3 position(0.0f);
    glm::vec3 rotation(0.0f);
    for (Shake& s : shakes_) {
        if (s.fadingIn) {
            // With dt 0.1 and fadeIn 0.5 the fade grows by 0.2 a call. A zero time skips the
            // division and jumps to full strength; fading out starts on the next call.
            s.fade = s.fadeIn > 0.0f ? s.fade + dt / s.fadeIn : 1.0f;
            if (s.fade >= 1.0f) {
                s.fade = 1.0f;
                s.fadingIn = false;
            }
        } else {
            s.fade = s.fadeOut > 0.0f ? s.fade - dt / s.fadeOut : 0.0f;
        }
        if (s.fade <= 0.0f) continue;
        // Scaling by the fade makes the noise slow down as the shake dies away.
        s.tick += dt * s.roughness * s.fade;
        const float amplitude = s.magnitude * s.fade;
        const glm::vec3 noise(ShakeNoise(s.tick + s.seed.x), ShakeNoise(s.tick + s.seed.y),
                              ShakeNoise(s.tick + s.seed.z));
        position += noise * amplitude * s.positionInfluence;
        rotation += noise * amplitude * s.rotationInfluence;
    }
    // A new shake met with dt 0 also has fade 0, so fadingIn is tested to keep it.
    std::erase_if(shakes_, [](const Shake& s) { return !s.fadingIn && s.fade <= 0.0f; });
    positionOffset_ = position;
    rotationOffset_ = rotation;
    if (position == glm::vec3(0.0f) && rotation == glm::vec3(0.0f)) return;

    Object& camera = GetObject();
    basePosition_ = camera.LocalPosition();
    baseRotation_ = camera.LocalRotation();
    // The offset is in the camera's own axes; the base rotation turns it into the axes of the
    // local position.
    camera.SetLocalPosition(basePosition_ + baseRotation_ * position);
    camera.SetLocalRotation(baseRotation_ * glm::quat(glm::radians(rotation)));
    // Read back, so that RemoveOffset compares with what the object really holds.
    writtenPosition_ = camera.LocalPosition();
    writtenRotation_ = camera.LocalRotation();
    applied_ = true;
}

void CameraShaker::RemoveOffset() {
    if (!applied_) return;
    applied_ = false;
    Object& camera = GetObject();
    // A pose written after ours (a controller outside the frame, a teleport) stands as it is.
    if (camera.LocalPosition() == writtenPosition_) camera.SetLocalPosition(basePosition_);
    // Position and rotation are judged apart: after a move that changed only the position, the
    // rotation is still restored.
    if (camera.LocalRotation() == writtenRotation_) camera.SetLocalRotation(baseRotation_);
}

}  // namespace furrow
