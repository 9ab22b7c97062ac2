#pragma once

#include <glm/glm.hpp>

namespace furrow {

// One report of a finger or the mouse, as the input layer hands it over. Positions are screen
// pixels from the bottom left, y up (the window's y flipped), like everything in the interface.
struct PointerSample {
    enum class Phase { Down, Move, Up, Cancel };

    int id = 0;  // stays the same from down to up; touches and the mouse use different ids
    Phase phase = Phase::Down;
    glm::vec2 position{0.0f};
};

// What a handler is told about a pointer, in screen pixels from the bottom left, y up.
struct PointerEvent {
    int pointerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};  // movement since the pointer's previous event
    glm::vec2 pressPosition{0.0f};
};

// A component on an interface object that wants presses. Events go to the handlers on the
// topmost raycast target under the pointer or, failing that, on its nearest ancestor that has
// one. Up goes to whoever got the down; a click follows only when the pointer is released over
// the same handler without having dragged.
class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent& event) { (void)event; }
    virtual void OnPointerUp(const PointerEvent& event) { (void)event; }
    virtual void OnPointerClick(const PointerEvent& event) { (void)event; }
};

// A component on an interface object that wants drags, found like a press handler from the
// object under the press. A drag begins once the pointer has moved past the drag threshold (or
// at its first move, for handlers that follow the finger at once); OnDrag then reports each
// movement and OnEndDrag the release. A pointer that drags makes no click, and when the drag
// goes to another object than the press (a list under a button), the press handler gets its up
// as the drag begins.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(const PointerEvent& event) { (void)event; }
    virtual void OnDrag(const PointerEvent& event) { (void)event; }
    virtual void OnEndDrag(const PointerEvent& event) { (void)event; }
    // False: the drag begins at the first movement (sliders, sticks, wheels).
    virtual bool UseDragThreshold() const { return true; }
};

// A component on an interface object that wants the mouse wheel over it, found like a press
// handler from the object under the mouse (a list under its buttons).
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    // notches: the wheel's turn this frame, > 0 away from the user.
    virtual void OnScroll(const PointerEvent& event, float notches) = 0;
};

}  // namespace furrow
