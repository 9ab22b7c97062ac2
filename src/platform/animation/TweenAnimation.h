#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/animation/Tween.h"
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Messages.h"

namespace furrow {

enum class TweenAnimationType : std::uint8_t {
    PunchScale,     // scale swings out by amount and settles back
    PunchPosition,  // local position swings out by amount (metres) and settles back
    PunchRotation,  // rotation swings by amount (Euler degrees) and settles back
    MoveBy,         // local position moves by amount (metres)
    RotateBy,       // rotates by amount (Euler degrees, local)
    ScaleTo,        // local scale goes to amount
};

// A tween of its own object's transform set up in the scene, played on demand. Each play starts
// from the transform the first play found, so punches never drift. Disabling it mid-play puts
// the transform back there.
class TweenAnimation final : public Component {
public:
    FURROW_FIELDS(TweenAnimation);
    FURROW_FIELD(TweenAnimationType, type) = TweenAnimationType::PunchScale;
    FURROW_FIELD(glm::vec3, amount){0.2f};  // see the type: punch, offset, degrees or target scale
    FURROW_FIELD(float, duration) = 0.5f;   // seconds per loop
    FURROW_FIELD(float, delay) = 0.0f;      // seconds before it starts moving
    FURROW_FIELD(int, loops) = 1;           // -1 forever
    FURROW_FIELD(LoopType, loopType) = LoopType::Restart;
    // Moves, turns and scales; punches follow their own swing
    FURROW_FIELD(Ease, ease) = Ease::OutQuad;
    FURROW_FIELD(int, vibrato) = 10;         // punches: swings before settling, 1 or more
    FURROW_FIELD(float, elasticity) = 1.0f;  // punches: 0..1, how far swings go back past the start
    FURROW_FIELD(bool, unscaledTime) = false;  // real time, also while the time scale is 0
    FURROW_FIELD(bool, playOnEnable) = false;
    FURROW_FIELD(CallbackList, onComplete);  // after the last loop

    // Starts it unless it is playing.
    void Play();
    // Starts it again from the beginning.
    void Restart();
    // Stops it where it is.
    void Stop();
    bool IsPlaying() const { return tween_.IsActive(); }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Apply(float progress);
    void Rewind();

    TweenHandle tween_;
    bool hasBase_ = false;
    glm::vec3 basePosition_{0.0f};
    glm::quat baseRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 baseScale_{1.0f};
};

}  // namespace furrow
