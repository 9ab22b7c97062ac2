// The bot's hands and eyes: fingers through the input system, the interface as drawn, and the
// driving controls.
#include <algorithm>
#include <cmath>

#include "app/AutoplayDetail.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow::autoplay {
namespace {

// The bot's touch screen: a device number of its own, as a second screen would have.
constexpr std::int64_t kBotTouchDevice = -300;
constexpr float kWheelUnitsForFullLock = 250.0f;  // 200 degrees at 0.8 degrees per unit
constexpr float kStickUnits = 100.0f;             // the sticks' radius, canvas units

}  // namespace

glm::vec2 Flat(const glm::vec3& v) {
    return {v.x, v.z};
}

float HeadingDegrees(const Object& o) {
    return furrow::HeadingDegrees(o.Forward());
}

// ---------------------------------------------------------------- fingers

void Fingers::Hold(Finger f, glm::vec2 at) {
    if (!down_[f]) {
        input_.PressFinger(kBotTouchDevice, f, at);
        down_[f] = true;
    } else if (at != at_[f]) {
        input_.MoveFinger(kBotTouchDevice, f, at);
    }
    at_[f] = at;
}

void Fingers::Lift(Finger f) {
    if (!down_[f]) return;
    input_.ReleaseFinger(kBotTouchDevice, f, at_[f]);
    down_[f] = false;
}

void Fingers::TapAt(glm::vec2 at) {
    if (tapFrames_ > 0) return;
    Hold(Tap, at);
    tapFrames_ = 3;  // lifted two frames after the press is seen
}

void Fingers::Update() {
    if (tapFrames_ > 0 && --tapFrames_ == 1) Lift(Tap);
}

void Fingers::LiftAll() {
    for (int f = 0; f < Count; ++f) Lift(static_cast<Finger>(f));
    tapFrames_ = 0;
}

// ---------------------------------------------------------------- eyes

Eyes::Eyes(World& world) : world_(world), ui_(world.GetSystem<UiSystem>()) {}

bool Eyes::NewScene() {
    const auto& roots = world_.ActiveScene().roots;
    Object* first = roots.empty() ? nullptr : roots.front().get();
    if (seenRoot_ && seenRoot_.Get() == first) return false;
    seenRoot_ = first;
    return true;
}

const std::vector<Ref<Object>>& Eyes::Named(std::string_view name) const {
    const auto& roots = world_.ActiveScene().roots;
    Object* first = roots.empty() ? nullptr : roots.front().get();
    // Gathered again for each scene: a scene loaded again has objects of its own.
    if (!scannedRoot_ || scannedRoot_.Get() != first) {
        scannedRoot_ = first;
        byName_.clear();
        world_.ForEachObject([this](Object& o) { byName_[o.Name()].emplace_back(&o); });
    }
    static const std::vector<Ref<Object>> none;
    const auto it = byName_.find(std::string(name));
    return it == byName_.end() ? none : it->second;
}

Object* Eyes::Shown(std::string_view name) const {
    for (const Ref<Object>& r : Named(name))
        if (Object* o = r.Get(); o && o->ActiveInHierarchy()) return o;
    return nullptr;
}

glm::vec2 Eyes::ScreenSize() const {
    return UiSystem::ScreenSizeOf(world_);
}

float Eyes::UnitsToPixels() const {
    return ScreenSize().y / 1080.0f;
}

glm::vec2 Eyes::Centre(const Object& o) const {
    const glm::vec2 screen = ScreenSize();
    const RectTransform* rt = o.GetComponent<RectTransform>();
    const glm::vec2 c = rt ? rt->ScreenRect(screen).Center() : screen * 0.5f;
    return {c.x, screen.y - c.y};
}

bool Eyes::Reachable(const Object& o) const {
    if (!ui_ || !o.ActiveInHierarchy()) return false;
    const glm::vec2 at = Centre(o);
    const Object* hit = ui_->Raycast({at.x, ScreenSize().y - at.y});
    return hit && (hit == &o || hit->IsChildOf(&o));
}

Object* Eyes::Find(std::string_view name) const {
    for (const Ref<Object>& r : Named(name))
        if (Object* o = r.Get()) return o;
    return nullptr;
}

bool Eyes::CanTap(const Object& o) const {
    if (!Reachable(o)) return false;
    if (const Selectable* s = o.GetComponent<Selectable>()) return s->IsInteractable();
    return true;
}

std::string Eyes::TextOf(const Object& o) const {
    if (const Text* t = o.GetComponentInChildren<Text>()) return t->text;
    return "";
}

// ---------------------------------------------------------------- driving

float Driver::SteerTowards(const VehicleController& v, glm::vec2 target) const {
    const Object& o = v.GetObject();
    const glm::vec2 to = target - Flat(o.Position());
    const float distance = glm::length(to);
    if (distance < 0.01f) return 0.0f;
    const float wanted = glm::degrees(std::atan2(to.x, to.y));
    const float alpha = glm::radians(AngleDelta(wanted, HeadingDegrees(o)));
    // Pure pursuit: the wheel angle of the arc that passes through the target.
    constexpr float kWheelbase = 2.3f;
    const float wheel = glm::degrees(std::atan(2.0f * kWheelbase * std::sin(alpha) / distance));
    const float lock = std::max(10.0f, v.steerAngle);
    // Behind us: full lock to the nearer side.
    if (std::abs(alpha) > glm::radians(90.0f)) return alpha > 0.0f ? 1.0f : -1.0f;
    return std::clamp(wheel / lock, -1.0f, 1.0f);
}

bool Driver::Follow(const VehicleController& v, const std::vector<Waypoint>& path,
                    std::size_t& next, float lookAhead, float reach) {
    if (path.empty()) return true;
    const Object& o = v.GetObject();
    const glm::vec2 pos = Flat(o.Position());
    const glm::vec2 forward = glm::normalize(Flat(o.Forward()) + glm::vec2(1e-6f, 0.0f));
    while (next < path.size()) {
        const glm::vec2 d = path[next].at - pos;
        const bool reached = glm::length(d) < reach;
        // A point left behind (beside us, not ahead) counts as passed.
        const bool passed = next + 1 < path.size() && glm::dot(d, forward) < 0.0f &&
                            glm::length(d) < lookAhead * 1.5f;
        if (!reached && !passed) break;
        ++next;
    }
    if (next >= path.size()) {
        Stop(v);
        return true;
    }
    std::size_t aim = next;
    while (aim + 1 < path.size() && glm::length(path[aim].at - pos) < lookAhead) ++aim;
    const float steer = SteerTowards(v, path[aim].at);
    // Slow down for sharp turns.
    const float speed = path[next].speed * (1.0f - 0.5f * std::abs(steer));
    Drive(v, steer, std::max(speed, 4.0f));
    return false;
}

void Driver::Drive(const VehicleController& v, float steer, float speed) {
    Steer(steer);
    Pedals(v, speed);
}

void Driver::Pull(float steer, bool wantGas) {
    Steer(steer);
    Object* gas = eyes_.Shown("Gas Pedal");
    if (wantGas && gas && eyes_.Reachable(*gas))
        f_.Hold(Fingers::Gas, eyes_.Centre(*gas));
    else
        f_.Lift(Fingers::Gas);
    f_.Lift(Fingers::Brake);
}

double Driver::Now() const {
    return world_.GetTime().TimeSinceStart();
}

void Driver::Stop(const VehicleController& v) {
    Steer(0.0f);
    Pedals(v, 0.0f);
}

void Driver::LetGo() {
    f_.Lift(Fingers::Steer);
    f_.Lift(Fingers::Gas);
    f_.Lift(Fingers::Brake);
    f_.Lift(Fingers::Arrow);
}

void Driver::Steer(float steer) {
    steer = std::clamp(steer, -1.0f, 1.0f);
    const float px = eyes_.UnitsToPixels();
    if (Object* wheel = eyes_.Shown("Steering Wheel"); wheel && eyes_.Reachable(*wheel)) {
        const glm::vec2 centre = eyes_.Centre(*wheel);
        if (!f_.IsDown(Fingers::Steer)) {
            f_.Hold(Fingers::Steer, centre);  // grab it where it is; turn from the next frame
            grabbedAt_ = Now();
            return;
        }
        // The wheel drawn should turn with the finger; one that does not has lost it (it was
        // hidden for a moment): let go and take it again.
        if (const Object* face = wheel->Find("Face")) {
            const float shown = -face->LocalEulerAngles().z;
            const float held = (f_.Where(Fingers::Steer).x - centre.x) / px * 0.8f;
            const float wrapped = std::remainder(shown - held, 360.0f);
            if (Now() - grabbedAt_ > 0.2 && std::abs(wrapped) > 40.0f) {
                f_.Lift(Fingers::Steer);
                return;
            }
        }
        f_.Hold(Fingers::Steer, centre + glm::vec2(steer * kWheelUnitsForFullLock * px, 0.0f));
        return;
    }
    if (Object* stick = eyes_.Shown("Drive Stick"); stick && eyes_.Reachable(*stick)) {
        const glm::vec2 centre = eyes_.Centre(*stick);
        if (!f_.IsDown(Fingers::Steer)) {
            f_.Hold(Fingers::Steer, centre);
            return;
        }
        f_.Hold(Fingers::Steer, centre + glm::vec2(steer * kStickUnits * px, 0.0f));
        return;
    }
    // Arrows: held for a share of the time, as a thumb taps them.
    f_.Lift(Fingers::Steer);
    Object* left = eyes_.Shown("Left Arrow");
    Object* right = eyes_.Shown("Right Arrow");
    if (!left || !right) return;
    const double now = Now();
    const float dt = lastSteer_ < 0.0 ? 0.0f : static_cast<float>(now - lastSteer_);
    lastSteer_ = now;
    // This frame's holding (or not) lasts until the next: hold while holding is owed.
    arrowOwed_ = std::clamp(arrowOwed_ + std::abs(steer) * dt, -0.2f, 0.2f);
    const bool on = std::abs(steer) > 0.08f && arrowOwed_ > 0.0f;
    if (on) arrowOwed_ -= dt;
    Object* side = steer < 0.0f ? left : right;
    if (on && eyes_.Reachable(*side)) {
        const glm::vec2 at = eyes_.Centre(*side);
        if (f_.IsDown(Fingers::Arrow) && glm::length(f_.Where(Fingers::Arrow) - at) > 1.0f)
            f_.Lift(Fingers::Arrow);  // the other side: lift first
        else
            f_.Hold(Fingers::Arrow, at);
    } else {
        f_.Lift(Fingers::Arrow);
    }
}

void Driver::Pedals(const VehicleController& v, float speed) {
    Object* gas = eyes_.Shown("Gas Pedal");
    Object* brake = eyes_.Shown("Brake Pedal");
    const float now = v.Speed();
    bool wantGas = false, wantBrake = false;
    if (speed > 0.0f) {
        wantGas = now < speed - 0.5f;
        wantBrake = now > speed + 3.0f || now < -1.0f;
    } else if (speed < 0.0f) {
        // Backwards: the brake held at a standstill reverses.
        wantBrake = true;
        wantGas = false;
    } else {
        wantBrake = std::abs(now) > 0.3f;
    }
    if (gas && wantGas && eyes_.Reachable(*gas))
        f_.Hold(Fingers::Gas, eyes_.Centre(*gas));
    else
        f_.Lift(Fingers::Gas);
    if (brake && wantBrake && eyes_.Reachable(*brake))
        f_.Hold(Fingers::Brake, eyes_.Centre(*brake));
    else
        f_.Lift(Fingers::Brake);
}

}  // namespace furrow::autoplay
