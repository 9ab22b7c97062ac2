/*
 * Turns device events, reported at any time, into a state that holds still for a whole frame. The
 * report calls only queue events; LatchFrame clears the last frame's edges, runs the queue through
 * Apply in order, then derives the touch list, the axes and the accelerometer reading that the
 * getters return. A second change to one finger, key or button within a frame is deferred and goes
 * to the front of the next frame's queue. Two views of the fingers are kept: reportedDown_ follows
 * the reports at once, while live_ follows the latched frames.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"

namespace furrow {
namespace {

// The mouse finger's device number, one no touch screen uses (SDL's own mouse-as-touch device,
// -1, is dropped by the backend before it gets here).
constexpr std::int64_t kMouseDevice = -0x4d4f555345;  // "MOUSE"

constexpr float kAxisSensitivity = 3.0f;  // units per second towards a held direction
constexpr float kAxisGravity = 3.0f;      // units per second back to rest
constexpr std::string_view kScrollAxis = "Mouse ScrollWheel";

// usedIds_ is a 32-bit mask, and TakeFingerId shifts 1u by the id.
static_assert(Input::kMaxFingers <= 32, "finger ids are bits of one word");

// Looking back this far is enough to merge a burst of motion between two frames.
constexpr std::size_t kCoalesceWindow = 32;

// Lands exactly on the target instead of overshooting: from 0.95 towards 1 with a step of 0.1 it
// returns 1. LatchFrame relies on this for axes to come to rest at 0.
float MoveTowards(float value, float target, float step) {
    if (std::abs(target - value) <= step) return target;
    return value + (target > value ? step : -step);
}

}  // namespace

Input::Input() : source_(std::make_unique<KeyTiltAccelerometer>()) {
    keyAxes_.push_back({"Horizontal", {Key::Right, Key::D}, {Key::Left, Key::A}});
    keyAxes_.push_back({"Vertical", {Key::Up, Key::W}, {Key::Down, Key::S}});
}

Input::~Input() = default;

// ---------------------------------------------------------------- reading

const Touch& Input::GetTouch(int i) const {
    if (i >= 0 && i < TouchCount()) return touches_[static_cast<std::size_t>(i)];
    // Static, because the caller gets a reference that has to outlive this call. Cancelled is a
    // phase that no game code should take for a finger still down.
    static const Touch kNone{0, TouchPhase::Cancelled, glm::vec2(0.0f), glm::vec2(0.0f), false};
    Log::Warning("Input: no touch " + std::to_string(i) + " (" + std::to_string(TouchCount()) +
                 " down)");
    return kNone;
}

bool Input::GetKey(Key key) const {
    const auto i = static_cast<std::size_t>(key);
    // The range check guards the bitset, whose operator[] does not check its index.
    return i < kKeys && held_[i];
}
bool Input::GetKeyDown(Key key) const {
    const auto i = static_cast<std::size_t>(key);
    return i < kKeys && down_[i];
}
bool Input::GetKeyUp(Key key) const {
    const auto i = static_cast<std::size_t>(key);
    return i < kKeys && up_[i];
}

bool Input::PausePressed() const {
    return GetKeyDown(Key::Escape) || GetKeyDown(Key::P) || GetKeyDown(Key::Back);
}

bool Input::GetMouseButton(MouseButton b) const {
    const auto i = static_cast<std::size_t>(b);
    return i < kButtons && buttonsHeld_[i];
}
bool Input::GetMouseButtonDown(MouseButton b) const {
    const auto i = static_cast<std::size_t>(b);
    return i < kButtons && buttonsDown_[i];
}
bool Input::GetMouseButtonUp(MouseButton b) const {
    const auto i = static_cast<std::size_t>(b);
    return i < kButtons && buttonsUp_[i];
}

const Input::KeyAxis* Input::FindKeyAxis(std::string_view name) const {
    for (const KeyAxis& a : keyAxes_)
        if (a.name == name) return &a;
    return nullptr;
}

float Input::RawKeyAxis(const KeyAxis& axis) const {
    const bool positive = GetKey(axis.positive[0]) || GetKey(axis.positive[1]);
    const bool negative = GetKey(axis.negative[0]) || GetKey(axis.negative[1]);
    // Opposite keys held together cancel out to 0, which LatchFrame then treats like no key at
    // all.
    return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
}

void Input::ReportUnknownAxis(std::string_view name) const {
    // Games tend to read axes every frame, so each unknown name is remembered and logged once. The
    // set is mutable because the getters are const.
    if (unknownAxes_.count(name)) return;
    unknownAxes_.emplace(name);
    Log::Warning("Input: no axis named \"" + std::string(name) +
                 "\" (there are Horizontal, Vertical and Mouse ScrollWheel); it reads 0");
}

float Input::GetAxis(std::string_view name) const {
    if (name == kScrollAxis) return scroll_ * kScrollAxisPerNotch;
    if (const KeyAxis* a = FindKeyAxis(name)) return a->value;
    ReportUnknownAxis(name);
    return 0.0f;
}

float Input::GetAxisRaw(std::string_view name) const {
    if (name == kScrollAxis) return scroll_ * kScrollAxisPerNotch;
    if (const KeyAxis* a = FindKeyAxis(name)) return RawKeyAxis(*a);
    ReportUnknownAxis(name);
    return 0.0f;
}

void Input::AddLatchListener(std::function<void(const Input&)> listener) {
    if (listener) latchListeners_.push_back(std::move(listener));
}

// ---------------------------------------------------------------- accelerometer

void Input::SetAccelerometerEnabled(bool enabled) {
    accelEnabled_ = enabled;
    if (source_) source_->SetEnabled(enabled);
    // Drops the old reading, so that switching on again gives zero until the next latch samples
    // the source.
    if (!enabled) acceleration_ = glm::vec3(0.0f);
}

glm::vec3 Input::Acceleration() const {
    // Being switched off wins even over a pinned reading.
    if (!accelEnabled_) return glm::vec3(0.0f);
    if (accelOverride_) return *accelOverride_;
    return acceleration_;
}

void Input::SetAccelerometerSource(std::unique_ptr<AccelerometerSource> source) {
    // The old source is switched off before it is destroyed, and the new one takes over the
    // current enabled state. The reading is zero until the next latch.
    if (source_) source_->SetEnabled(false);
    source_ = std::move(source);
    acceleration_ = glm::vec3(0.0f);
    if (source_) source_->SetEnabled(accelEnabled_);
}

// ---------------------------------------------------------------- reporting

void Input::Queue(const Event& e) {
    auto isFinger = [](EventKind k) {
        return k == EventKind::FingerDown || k == EventKind::FingerMove ||
               k == EventKind::FingerUp || k == EventKind::FingerCancel;
    };
    auto isMouse = [](EventKind k) {
        return k == EventKind::MouseMove || k == EventKind::MouseDown || k == EventKind::MouseUp;
    };
    if (e.kind == EventKind::FingerMove || e.kind == EventKind::MouseMove) {
        // A burst of motion between two frames is one move: merge into the previous move of
        // the same finger (or of the mouse) when nothing else of it happened in between.
        const std::size_t n = pending_.size();
        // The search is bounded to keep a long queue cheap. Missing an older move costs only one
        // more entry, since Apply lets the last position win.
        const std::size_t stop = n > kCoalesceWindow ? n - kCoalesceWindow : 0;
        for (std::size_t i = n; i-- > stop;) {
            Event& p = pending_[i];
            const bool same = e.kind == EventKind::FingerMove
                                  ? isFinger(p.kind) && p.finger == e.finger
                                  : isMouse(p.kind);
            // Events of other fingers, keys or buttons are stepped over; only the newest event of
            // the same source decides. Down, Move(5,5), Move(9,9) becomes Down, Move(9,9), but
            // after Down, Move, Up a further move is appended.
            if (!same) continue;
            if (p.kind == e.kind) {
                p.position = e.position;
                return;
            }
            break;
        }
    }
    pending_.push_back(e);
}

void Input::PressFinger(std::int64_t device, std::int64_t finger, glm::vec2 position) {
    const FingerKey key{device, finger};
    // A repeated press of a finger already down takes no second place in the list but is still
    // queued; Apply then only moves the touch.
    if (std::find(reportedDown_.begin(), reportedDown_.end(), key) == reportedDown_.end()) {
        // Past what a phone tracks: its moves and lift find no touch and are ignored too.
        if (reportedDown_.size() >= kMaxFingers) return ReportTooManyFingers();
        reportedDown_.push_back(key);
    }
    Queue({EventKind::FingerDown, key, Key::None, MouseButton::Left, position, 0.0f});
}

void Input::MoveFinger(std::int64_t device, std::int64_t finger, glm::vec2 position) {
    Queue({EventKind::FingerMove, {device, finger}, Key::None, MouseButton::Left, position, 0.0f});
}

void Input::ReleaseFinger(std::int64_t device, std::int64_t finger, glm::vec2 position) {
    const FingerKey key{device, finger};
    std::erase(reportedDown_, key);
    Queue({EventKind::FingerUp, key, Key::None, MouseButton::Left, position, 0.0f});
}

void Input::CancelAllTouches() {
    // The event's position is a filler: Apply leaves a cancelled touch where it last was. Once the
    // list is cleared, a mouse button still held moves and lifts no finger until it is pressed
    // again.
    for (const FingerKey& key : reportedDown_)
        Queue({EventKind::FingerCancel, key, Key::None, MouseButton::Left, glm::vec2(0.0f), 0.0f});
    reportedDown_.clear();
}

void Input::PressKey(Key key) {
    // Apply indexes its bitsets with the key unchecked, so out-of-range values must be stopped
    // here and in ReleaseKey.
    if (key == Key::None || key >= Key::Count) return;
    Queue({EventKind::KeyDown, {}, key, MouseButton::Left, glm::vec2(0.0f), 0.0f});
}

void Input::ReleaseKey(Key key) {
    if (key == Key::None || key >= Key::Count) return;
    Queue({EventKind::KeyUp, {}, key, MouseButton::Left, glm::vec2(0.0f), 0.0f});
}

void Input::ReleaseAllKeys() {
    // Keys pressed after the last frame are not in held_ yet; release every key: a release of
    // a key that is up does nothing.
    for (std::size_t i = 1; i < kKeys; ++i) ReleaseKey(static_cast<Key>(i));
    // Mouse buttons are let go too. Releasing the left one lifts the mouse finger as an ordinary
    // Ended touch, unless CancelAllTouches has run first and taken it off the list.
    for (std::size_t b = 0; b < kButtons; ++b)
        ReleaseMouseButton(static_cast<MouseButton>(b), mousePosition_);
}

void Input::MoveMouse(glm::vec2 position) {
    mousePresent_ = true;
    Queue({EventKind::MouseMove, {}, Key::None, MouseButton::Left, position, 0.0f});
    // The finger follows the mouse only while the left button has it down, so hovering makes no
    // touch. Reported state is checked, not live_, as the press may still be waiting in the queue.
    const FingerKey mouse{kMouseDevice, 0};
    if (std::find(reportedDown_.begin(), reportedDown_.end(), mouse) != reportedDown_.end())
        MoveFinger(mouse.device, mouse.finger, position);
}

void Input::PressMouseButton(MouseButton button, glm::vec2 position) {
    if (button >= MouseButton::Count) return;
    mousePresent_ = true;
    Queue({EventKind::MouseDown, {}, Key::None, button, position, 0.0f});
    // The mouse finger counts towards kMaxFingers like any other.
    if (button == MouseButton::Left) PressFinger(kMouseDevice, 0, position);
}

void Input::ReleaseMouseButton(MouseButton button, glm::vec2 position) {
    if (button >= MouseButton::Count) return;
    Queue({EventKind::MouseUp, {}, Key::None, button, position, 0.0f});
    const FingerKey mouse{kMouseDevice, 0};
    if (button == MouseButton::Left &&
        std::find(reportedDown_.begin(), reportedDown_.end(), mouse) != reportedDown_.end())
        ReleaseFinger(mouse.device, mouse.finger, position);
}

void Input::ScrollMouse(float notches) {
    // Notches are summed over the frame, so one NaN or infinity would spoil the whole frame's
    // scroll.
    if (!std::isfinite(notches)) return;
    Queue({EventKind::Scroll, {}, Key::None, MouseButton::Left, glm::vec2(0.0f), notches});
}

// ---------------------------------------------------------------- frame start

Input::LiveTouch* Input::FindLive(const FingerKey& key) {
    for (LiveTouch& l : live_)
        if (l.key == key) return &l;
    return nullptr;
}

bool Input::FingerBlocked(const FingerKey& key) const {
    return std::find(blockedFingers_.begin(), blockedFingers_.end(), key) != blockedFingers_.end();
}

void Input::ReportTooManyFingers() {
    if (reportedTooMany_) return;
    reportedTooMany_ = true;
    Log::Info("Input: more than " + std::to_string(kMaxFingers) +
              " fingers down at once; the others are ignored");
}

// The lowest id no live touch has; the caller has checked that one is free.
int Input::TakeFingerId() {
    // The lowest clear bit is the id: with ids 0, 1 and 3 in use (binary 1011) the result is 2.
    // The id is given back in LatchFrame when the touch is dropped.
    const int id = std::countr_zero(~usedIds_);
    usedIds_ |= 1u << id;
    return id;
}

void Input::Defer(const Event& e) {
    deferred_.push_back(e);
    if (e.kind == EventKind::FingerDown || e.kind == EventKind::FingerMove ||
        e.kind == EventKind::FingerUp || e.kind == EventKind::FingerCancel) {
        // Once one event of a finger waits, its later ones must wait too, or a move could overtake
        // the lift before it. Keys and buttons need no such list: their changed bits stay set for
        // the rest of the frame.
        if (!FingerBlocked(e.finger)) blockedFingers_.push_back(e.finger);
    }
}

// Each finger, key and button changes state at most once per frame, so every began, ended,
// down and up is seen; what would change it a second time waits for the next frame.
void Input::Apply(const Event& e) {
    switch (e.kind) {
        case EventKind::FingerDown:
        case EventKind::FingerMove:
        case EventKind::FingerUp:
        case EventKind::FingerCancel: {
            // Two quick taps reported in one frame, Down Up Down Up, spread over four frames this
            // way: Began, Ended, Began, Ended.
            if (FingerBlocked(e.finger)) return Defer(e);
            LiveTouch* live = FindLive(e.finger);
            const bool over = live && (live->touch.phase == TouchPhase::Ended ||
                                       live->touch.phase == TouchPhase::Cancelled);
            if (e.kind == EventKind::FingerDown) {
                if (over) return Defer(e);  // the same finger again: a new touch next frame
                if (live) {                 // its lift was lost; keep it as one touch
                    live->touch.position = e.position;
                    return;
                }
                // Taps that come and go between two frames each take a touch of this frame.
                if (live_.size() >= kMaxFingers) return ReportTooManyFingers();
                LiveTouch fresh;
                fresh.key = e.finger;
                fresh.touch.fingerId = TakeFingerId();
                fresh.touch.phase = TouchPhase::Began;
                fresh.touch.position = e.position;
                fresh.touch.fromMouse = e.finger.device == kMouseDevice;
                // Motion later in this same frame changes the position but not this start point or
                // the Began phase.
                fresh.lastFramePosition = e.position;
                live_.push_back(fresh);
                return;
            }
            if (!live || over) return;  // a finger that never began here (or already ended)
            if (e.kind == EventKind::FingerMove) {
                live->touch.position = e.position;
                return;
            }
            // A tap shorter than a frame still shows as Began now; its end comes with the next
            // latch.
            if (live->touch.phase == TouchPhase::Began) return Defer(e);
            if (e.kind == EventKind::FingerUp) {
                live->touch.phase = TouchPhase::Ended;
                // The lift position counts as motion, so the Ended frame can carry a nonzero
                // deltaPosition.
                live->touch.position = e.position;
            } else {
                live->touch.phase = TouchPhase::Cancelled;
            }
            return;
        }
        case EventKind::KeyDown:
        case EventKind::KeyUp: {
            const auto i = static_cast<std::size_t>(e.key);
            const bool press = e.kind == EventKind::KeyDown;
            // Tested before the held state: a press after this frame's release is a real new press
            // and has to be kept for the next frame, not compared with today's state.
            if (keysChanged_[i]) return Defer(e);
            if (held_[i] == press) return;  // repeat, or a release of a key that is up
            held_[i] = press;
            (press ? down_ : up_)[i] = true;
            keysChanged_[i] = true;
            return;
        }
        case EventKind::MouseDown:
        case EventKind::MouseUp: {
            const auto i = static_cast<std::size_t>(e.button);
            const bool press = e.kind == EventKind::MouseDown;
            // A deferred button event keeps its own position, and the pointer moves there only
            // when the event is applied.
            if (buttonsChanged_[i]) return Defer(e);
            mousePosition_ = e.position;
            if (buttonsHeld_[i] == press) return;
            buttonsHeld_[i] = press;
            (press ? buttonsDown_ : buttonsUp_)[i] = true;
            buttonsChanged_[i] = true;
            return;
        }
        case EventKind::MouseMove:
            // Once a button event waits for the next frame, the motion after it waits too.
            if (std::any_of(deferred_.begin(), deferred_.end(), [](const Event& d) {
                    return d.kind == EventKind::MouseDown || d.kind == EventKind::MouseUp;
                }))
                return Defer(e);
            mousePosition_ = e.position;
            return;
        case EventKind::Scroll:
            // Notches add up instead of being deferred: two events of 1 in a frame read as 2, and
            // as 0.2 on the scroll axis.
            scroll_ += e.amount;
            return;
    }
}

// Start of frame: the edges of the last frame end, then every event reported since then is
// applied in order, and the axes and the accelerometer step with real time.
void Input::LatchFrame(World& world) {
    // Unscaled time keeps the axes and the tilt moving while the game's time is slowed or stopped.
    const float dt = world.GetTime().UnscaledDeltaTime();

    down_.reset();
    up_.reset();
    keysChanged_.reset();
    buttonsDown_.reset();
    buttonsUp_.reset();
    buttonsChanged_.reset();
    scroll_ = 0.0f;
    const glm::vec2 mouseBefore = mousePosition_;

    // Touches that ended were visible for one full frame; now they go and their ids become free.
    // This runs before the events are applied, so the same finger can begin again in this latch.
    std::erase_if(live_, [this](const LiveTouch& l) {
        const bool over =
            l.touch.phase == TouchPhase::Ended || l.touch.phase == TouchPhase::Cancelled;
        if (over) usedIds_ &= ~(1u << l.touch.fingerId);
        return over;
    });
    // Survivors start as Stationary, and the position left by the last frame becomes the base for
    // this frame's delta.
    for (LiveTouch& l : live_) {
        l.touch.phase = TouchPhase::Stationary;
        l.lastFramePosition = l.touch.position;
    }

    // Taken out first because Apply fills deferred_, which becomes the new pending_ below.
    // Deferred events thus stay ahead of whatever is reported later, which keeps each finger's
    // events in order.
    std::vector<Event> events = std::move(pending_);
    pending_.clear();
    deferred_.clear();
    blockedFingers_.clear();
    for (const Event& e : events) Apply(e);
    pending_ = std::move(deferred_);
    deferred_.clear();

    touches_.clear();
    for (LiveTouch& l : live_) {
        Touch& t = l.touch;
        // Measured against the last frame, not event by event: a finger that moved and came back
        // to the same pixel stays Stationary. A new touch reports no delta even if it moved after
        // coming down.
        t.deltaPosition =
            t.phase == TouchPhase::Began ? glm::vec2(0.0f) : t.position - l.lastFramePosition;
        if (t.phase == TouchPhase::Stationary && t.deltaPosition != glm::vec2(0.0f))
            t.phase = TouchPhase::Moved;
        touches_.push_back(t);
    }
    mouseDelta_ = mousePosition_ - mouseBefore;

    // Needs held_ as just updated by the events. With dt 0.1 a held key takes the axis through
    // 0.3, 0.6, 0.9 and 1; pressing the opposite key alone then gives -0.3 in that same frame.
    for (KeyAxis& a : keyAxes_) {
        const float raw = RawKeyAxis(a);
        if (raw == 0.0f) {
            a.value = MoveTowards(a.value, 0.0f, kAxisGravity * dt);
        } else {
            if (a.value * raw < 0.0f) a.value = 0.0f;  // reversing snaps through rest
            a.value = MoveTowards(a.value, raw, kAxisSensitivity * dt);
        }
    }

    // Sampled after the keys are latched, since the desktop source works from held keys and would
    // otherwise lag a frame. A pinned override does not stop the sampling.
    acceleration_ = accelEnabled_ && source_ ? source_->Sample(*this, dt) : glm::vec3(0.0f);

    // Last, so that listeners see the finished frame: touches, axes and acceleration together.
    for (const auto& listener : latchListeners_) listener(*this);
}

// ---------------------------------------------------------------- registration

void RegisterInputTypes() {
    std::vector<std::pair<std::string, Key>> keys;
    // Starts at 1 and stops before Count, the same range that ReleaseAllKeys walks.
    for (std::size_t i = 1; i < static_cast<std::size_t>(Key::Count); ++i) {
        const auto key = static_cast<Key>(i);
        keys.emplace_back(std::string(KeyName(key)), key);
    }
    RegisterEnum<Key>(std::move(keys));
    RegisterEnum<TouchPhase>({{"Began", TouchPhase::Began},
                              {"Moved", TouchPhase::Moved},
                              {"Stationary", TouchPhase::Stationary},
                              {"Ended", TouchPhase::Ended},
                              {"Cancelled", TouchPhase::Cancelled}});
    // Count is a bound, not a button, so it gets no name.
    RegisterEnum<MouseButton>({{"Left", MouseButton::Left},
                               {"Right", MouseButton::Right},
                               {"Middle", MouseButton::Middle}});
}

}  // namespace furrow
