#pragma once

// Internal to the autoplay bot: its fingers on the screen, what it can see, and its driver.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/Angles.h"
#include "platform/engine/Ref.h"

namespace furrow {

class Input;
class Object;
class UiSystem;
class VehicleController;
class World;

namespace autoplay {

// The fingers the bot puts on the screen: each one is pressed, moved and lifted through the
// input system as a touch screen's would be. Positions are window pixels, y down.
class Fingers {
public:
    enum Finger : int { Steer, Gas, Brake, Tap, Arrow, Count };

    explicit Fingers(Input& input) : input_(input) {}
    void Hold(Finger f, glm::vec2 at);  // down (or moved there if down already)
    void Lift(Finger f);
    bool IsDown(Finger f) const { return down_[f]; }
    glm::vec2 Where(Finger f) const { return at_[f]; }
    // A tap: down now, up two frames later (call Update each frame).
    void TapAt(glm::vec2 at);
    bool Tapping() const { return tapFrames_ > 0; }
    void Update();
    void LiftAll();

private:
    Input& input_;
    bool down_[Count] = {};
    glm::vec2 at_[Count] = {};
    int tapFrames_ = 0;
};

// What the bot sees of the interface: shown elements, where they are, whether a finger put
// there would land on them.
class Eyes {
public:
    explicit Eyes(World& world);
    // A new scene (or the same one loaded again) since the last call.
    bool NewScene();
    // The first object of the name that is shown (active in the hierarchy), or null.
    Object* Shown(std::string_view name) const;
    // The first object of the name, shown or not, or null.
    Object* Find(std::string_view name) const;
    // Its centre in window pixels (y down).
    glm::vec2 Centre(const Object& o) const;
    // A finger at the object's centre lands on it (or on something inside it).
    bool Reachable(const Object& o) const;
    // Shown, reachable and (for a button) usable.
    bool CanTap(const Object& o) const;
    glm::vec2 ScreenSize() const;
    // Canvas units of the reference layout to window pixels.
    float UnitsToPixels() const;
    // The text of a Text element on the object or below it ("" when none).
    std::string TextOf(const Object& o) const;

private:
    // Every object of the scene by name, gathered once per scene: looking the whole tree
    // through for each question would cost more than the frame itself.
    const std::vector<Ref<Object>>& Named(std::string_view name) const;

    World& world_;
    UiSystem* ui_;
    Ref<Object> seenRoot_;
    mutable Ref<Object> scannedRoot_;  // the scene's first root when it was gathered
    mutable std::unordered_map<std::string, std::vector<Ref<Object>>> byName_;
};

// A point of a path on the ground, and how fast to drive towards it (km/h).
struct Waypoint {
    glm::vec2 at;
    float speed = 10.0f;
};

// Turns a wanted heading and speed into the on-screen driving controls: the steering wheel,
// the arrows or the stick, and the pedals.
class Driver {
public:
    Driver(World& world, Fingers& fingers, Eyes& eyes) : world_(world), f_(fingers), eyes_(eyes) {}

    // steer -1..1 (right positive), speed km/h wanted (negative: backwards).
    void Drive(const VehicleController& v, float steer, float speed);
    // Full throttle (or none) and nothing else, steering as asked: a tug of war's pull.
    void Pull(float steer, bool gas = true);
    void Stop(const VehicleController& v);
    void LetGo();

    // Follows a path by pure pursuit; true when its last point is reached.
    bool Follow(const VehicleController& v, const std::vector<Waypoint>& path, std::size_t& next,
                float lookAhead = 5.0f, float reach = 2.5f);
    // Steer towards a point from the vehicle (-1..1).
    float SteerTowards(const VehicleController& v, glm::vec2 target) const;

private:
    void Steer(float steer);
    void Pedals(const VehicleController& v, float speed);

    double Now() const;

    World& world_;
    Fingers& f_;
    Eyes& eyes_;
    // The arrows steer by being held for a share of the time: seconds of holding owed (or
    // held ahead), so the share comes out right at any frame rate.
    float arrowOwed_ = 0.0f;
    double lastSteer_ = -1.0;  // game time of the last arrow steer
    double grabbedAt_ = 0.0;   // game time the steering finger went down on the wheel
};

// The vehicle's position and heading on the ground.
glm::vec2 Flat(const glm::vec3& v);
float HeadingDegrees(const Object& o);
using furrow::AngleDelta;

}  // namespace autoplay
}  // namespace furrow
