#pragma once

#include "platform/engine/Fields.h"
#include "platform/engine/World.h"
#include "platform/ui/Pointer.h"

namespace furrow {

// Turns its object about the world's up axis through a pivot, by drags and by a slow
// automatic turn. The turn per step is x degrees, eased towards what a drag asks for, so the
// speed follows the frame rate.
class ObjectRotator : public Component {
public:
    FURROW_FIELDS(ObjectRotator);
    ObjectRotator() : Component(TickFrame) {}

    FURROW_FIELD(bool, useAutoRotate) = false;
    FURROW_FIELD(float, x) = 0.0f;                  // degrees turned per step now
    FURROW_FIELD(float, cameraRotateSpeed) = 5.0f;  // degrees per pixel of drag
    // Share of cameraRotateSpeed per automatic step
    FURROW_FIELD(float, autoCameraRotateSpeed) = 0.01f;
    FURROW_FIELD(Ref<Object>, vehicleRoot);  // the pivot; empty: the own object
    FURROW_FIELD(int, interval) = 1;         // frames between automatic steps, >= 1

    // A drag with its movement since the last event, in pixels.
    void OnTurnDrag(const PointerEvent& drag);

protected:
    void OnFrame() override;

private:
    void Turn();
    bool intervalReported_ = false;
};

// The drag area of an ObjectRotator: passes every drag on it along.
class ObjectUIDrag : public Component, public IDragHandler {
public:
    FURROW_FIELDS(ObjectUIDrag);
    FURROW_FIELD(Ref<ObjectRotator>, objectRotator);

    void OnDrag(const PointerEvent& event) override;
};

// While switched on, a one-finger drag turns the object about its own up axis, a pixel of
// sideways travel for a degree; the finger lifting switches it off. A tap selects it
// (DetectTouchInput).
class DragAndRotate : public Component {
public:
    FURROW_FIELDS(DragAndRotate);
    DragAndRotate() : Component(TickFrame) {}

    FURROW_FIELD(bool, isActive) = false;

protected:
    void OnFrame() override;
};

void RegisterObjectRotatorTypes();

}  // namespace furrow
