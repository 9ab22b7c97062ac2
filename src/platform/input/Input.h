#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/World.h"
#include "platform/input/Accelerometer.h"
#include "platform/input/Key.h"

namespace furrow {

enum class TouchPhase : std::uint8_t {
    Began,       // first frame of the touch
    Moved,       // moved since the last frame
    Stationary,  // down, not moved
    Ended,       // lifted; last frame of the touch
    Cancelled,   // taken away (focus lost, app sent to the background); last frame
};

struct Touch {
    int fingerId = 0;  // the lowest number free when it began (below Input::kMaxFingers)
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};       // window pixels, origin top left, y down
    glm::vec2 deltaPosition{0.0f};  // pixels moved since the last frame
    bool fromMouse = false;         // the mouse acting as a finger
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Count };

namespace detail {
// Forwards the world's frame-start hook; a class cannot declare a method named after itself.
class InputHook : public WorldSystem {
public:
    void Input(World& world) final { LatchFrame(world); }

protected:
    virtual void LatchFrame(World& world) = 0;
};
}  // namespace detail

// Touches, mouse, keyboard, named axes and the accelerometer, as the game reads them during a
// frame. A backend (SDL, the autoplay bot, a test) reports device events at any time through
// the Press/Move/Release calls; at the start of each frame the world's input hook takes every
// event reported since the last one, so a "down" or "began" is seen in exactly one frame and a
// press and release between two frames are seen in two frames, not lost.
//
// The mouse acts as a finger: a left-button press begins a touch (fromMouse) that follows the
// mouse until release. Backends drop the mouse events that a platform makes up from touches,
// so a tap on a touch screen is one touch, not two.
class Input : public detail::InputHook {
public:
    Input();
    ~Input() override;

    // A phone tracks ten fingers at most: a finger that comes down while this many are down
    // (reported, or touches of this frame) is ignored until it lifts.
    static constexpr std::size_t kMaxFingers = 10;

    // ---- touches
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    // The i-th touch (in the order they began); a Cancelled blank with a log line if i is out
    // of range.
    const Touch& GetTouch(int i) const;
    const std::vector<Touch>& Touches() const { return touches_; }
    // Called at the end of each frame-start latch, with this frame's state: the place to hand
    // touches on to the interface before its own frame-start hook (add Input before it).
    void AddLatchListener(std::function<void(const Input&)> listener);
    // The device has a touch screen (the backend says so; false headless).
    bool TouchSupported() const { return touchSupported_; }
    void SetTouchSupported(bool supported) { touchSupported_ = supported; }
    // A mouse works the pointer (a desktop window; false headless). Without a touch screen it
    // is the only pointer: one finger's worth, so no holding a pedal while steering.
    bool MouseSupported() const { return mouseSupported_; }
    void SetMouseSupported(bool supported) { mouseSupported_ = supported; }
    bool MouseIsTheOnlyPointer() const { return mouseSupported_ && !touchSupported_; }

    // ---- keyboard
    bool GetKey(Key key) const;      // held
    bool GetKeyDown(Key key) const;  // pressed in this frame
    bool GetKeyUp(Key key) const;    // released in this frame
    bool AnyKey() const { return held_.any(); }
    // Escape, P or a phone's back button pressed in this frame.
    bool PausePressed() const;

    // ---- named axes
    // "Horizontal" (Left/Right arrows, A/D) and "Vertical" (Down/Up arrows, S/W) in -1..1,
    // smoothed: they move towards the held direction at 3 units per second and back to 0 at 3
    // units per second, jumping to 0 first when the direction reverses; both keys held is 0.
    // "Mouse ScrollWheel": the wheel this frame, 0.1 per notch, > 0 away from the user.
    // An unknown name reads 0 and writes one log line for that name.
    float GetAxis(std::string_view name) const;
    // As GetAxis without the smoothing: -1, 0 or 1 for the key axes.
    float GetAxisRaw(std::string_view name) const;

    // ---- mouse
    bool MousePresent() const { return mousePresent_; }
    glm::vec2 MousePosition() const { return mousePosition_; }  // window pixels, y down
    glm::vec2 MouseDelta() const { return mouseDelta_; }        // pixels moved this frame
    float MouseScrollNotches() const { return scroll_; }        // wheel notches this frame
    bool GetMouseButton(MouseButton button) const;
    bool GetMouseButtonDown(MouseButton button) const;
    bool GetMouseButtonUp(MouseButton button) const;

    // ---- accelerometer
    // A source exists: a sensor, or the keyboard stand-in on a desktop (the default).
    bool AccelerometerAvailable() const { return source_ || accelOverride_; }
    // Off by default; the tilt controls switch it on and off.
    bool AccelerometerEnabled() const { return accelEnabled_; }
    void SetAccelerometerEnabled(bool enabled);
    // In g on the screen's axes (see AccelerometerSource); zero while off or unavailable.
    glm::vec3 Acceleration() const;
    // Replaces the source (null: the device has none); the enabled state carries over.
    void SetAccelerometerSource(std::unique_ptr<AccelerometerSource> source);
    AccelerometerSource* GetAccelerometerSource() const { return source_.get(); }
    // Pins the reading (tests, the bot) until cleared with nullopt; effective at once.
    void SetAccelerationOverride(std::optional<glm::vec3> reading) { accelOverride_ = reading; }

    // ---- reporting, for backends. Positions are window pixels, y down. A finger is named by
    // its device and its number on that device, as the platform numbers them.
    void PressFinger(std::int64_t device, std::int64_t finger, glm::vec2 position);
    void MoveFinger(std::int64_t device, std::int64_t finger, glm::vec2 position);
    void ReleaseFinger(std::int64_t device, std::int64_t finger, glm::vec2 position);
    // Every touch down is cancelled and the mouse finger lifted: focus lost, app paused.
    void CancelAllTouches();
    void PressKey(Key key);
    void ReleaseKey(Key key);
    void ReleaseAllKeys();
    void MoveMouse(glm::vec2 position);
    void PressMouseButton(MouseButton button, glm::vec2 position);
    void ReleaseMouseButton(MouseButton button, glm::vec2 position);
    void ScrollMouse(float notches);  // > 0 away from the user
    void SetMousePresent(bool present) { mousePresent_ = present; }

    static constexpr float kScrollAxisPerNotch = 0.1f;

protected:
    void LatchFrame(World& world) override;

private:
    enum class EventKind : std::uint8_t {
        FingerDown,
        FingerMove,
        FingerUp,
        FingerCancel,
        KeyDown,
        KeyUp,
        MouseMove,
        MouseDown,
        MouseUp,
        Scroll,
    };
    struct FingerKey {
        std::int64_t device = 0;
        std::int64_t finger = 0;
        bool operator==(const FingerKey&) const = default;
    };
    struct Event {
        EventKind kind;
        FingerKey finger;
        Key key = Key::None;
        MouseButton button = MouseButton::Left;
        glm::vec2 position{0.0f};
        float amount = 0.0f;
    };
    struct LiveTouch {
        FingerKey key;
        Touch touch;
        glm::vec2 lastFramePosition{0.0f};
    };
    struct KeyAxis {
        std::string_view name;
        Key positive[2];
        Key negative[2];
        float value = 0.0f;  // smoothed
    };

    void Queue(const Event& event);
    void Apply(const Event& event);
    void Defer(const Event& event);
    LiveTouch* FindLive(const FingerKey& key);
    bool FingerBlocked(const FingerKey& key) const;
    int TakeFingerId();
    void ReportTooManyFingers();
    float RawKeyAxis(const KeyAxis& axis) const;
    const KeyAxis* FindKeyAxis(std::string_view name) const;
    void ReportUnknownAxis(std::string_view name) const;

    std::vector<Event> pending_;
    // Latching: what changed in this frame, and what must wait for the next one.
    std::vector<Event> deferred_;
    std::vector<FingerKey> blockedFingers_;
    std::vector<FingerKey> reportedDown_;  // fingers down as reported, ahead of the frame
    std::vector<LiveTouch> live_;
    std::uint32_t usedIds_ = 0;  // bit i: a live touch has finger id i
    bool reportedTooMany_ = false;
    std::vector<Touch> touches_;
    bool touchSupported_ = false;
    bool mouseSupported_ = false;

    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    std::bitset<kKeys> held_, down_, up_, keysChanged_;
    std::vector<KeyAxis> keyAxes_;

    static constexpr std::size_t kButtons = static_cast<std::size_t>(MouseButton::Count);
    std::bitset<kButtons> buttonsHeld_, buttonsDown_, buttonsUp_, buttonsChanged_;
    bool mousePresent_ = false;
    glm::vec2 mousePosition_{0.0f};
    glm::vec2 mouseDelta_{0.0f};
    float scroll_ = 0.0f;

    std::unique_ptr<AccelerometerSource> source_;
    bool accelEnabled_ = false;
    glm::vec3 acceleration_{0.0f};
    std::optional<glm::vec3> accelOverride_;

    std::vector<std::function<void(const Input&)>> latchListeners_;
    mutable std::set<std::string, std::less<>> unknownAxes_;
};

// Registers the input enums (Key, TouchPhase, MouseButton) by name for scene fields, once per
// process.
void RegisterInputTypes();

}  // namespace furrow
