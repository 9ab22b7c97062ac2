#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/engine/Fields.h"
#include "platform/engine/World.h"
#include "platform/ui/Pointer.h"

namespace furrow {

class Animator;

// Orbits its object (the showroom camera) around a target by drags, with smoothing, a pitch
// limit and an optional slow automatic turn. Angles in degrees, drags in screen pixels.
class OnDragCameraRotater : public Component {
public:
    FURROW_FIELDS(OnDragCameraRotater);
    OnDragCameraRotater() : Component(TickFrame) {}

    // Set by the first drag; from then on the yaw turns on
    FURROW_FIELD(bool, cameraRotating) = false;
    FURROW_FIELD(float, _dragSensitivity) = 3.0f;     // degrees per pixel of drag
    FURROW_FIELD(float, _rotationY) = 0.0f;           // wanted yaw
    FURROW_FIELD(float, _rotationX) = 0.0f;           // wanted pitch, before the sign flip
    FURROW_FIELD(glm::vec2, reset_Rotation){0.0f};    // rest yaw (x) and rest pitch (y)
    FURROW_FIELD(Ref<Object>, _target);               // the orbit centre
    FURROW_FIELD(float, _distanceFromTarget) = 3.0f;  // orbit radius, scene units
    FURROW_FIELD(glm::vec3, _currentRotation){0.0f};  // smoothed Euler angles applied
    FURROW_FIELD(glm::vec3, _smoothVelocity){0.0f};
    FURROW_FIELD(float, _smoothTime) = 0.2f;                   // seconds
    FURROW_FIELD(glm::vec2, _rotationXMinMax){-40.0f, 40.0f};  // pitch limits
    FURROW_FIELD(float, rotationSpeed) = 5.0f;                 // automatic yaw, degrees per second
    FURROW_FIELD(bool, useAutoCameraRotation) = false;
    FURROW_FIELD(bool, isPositive) = true;  // direction of the automatic yaw

    float RotationX() const { return _rotationX; }
    void SetRotationX(float degrees) { _rotationX = degrees; }
    float RotationY() const { return _rotationY; }
    void SetRotationY(float degrees) { _rotationY = degrees; }
    glm::vec2 Reset_Rotation() const { return reset_Rotation; }

    // A drag with its movement since the last event, in pixels.
    void OnRotateDrag(const PointerEvent& drag);
    // Moves the camera to this distance from its target along its view (a pinch).
    void SetDistanceFromTarget(float distance);

protected:
    void OnFrame() override;

private:
    void CameraRotation();
};

// The garage's drag area: feeds drags to the orbit camera, fades the garage interface out
// while dragging and puts the camera back when the finger lifts. A drag made while two or more
// fingers are down is a pinch (PinchAndZoom on the same area) and turns nothing.
class UIDrag : public Component, public IDragHandler {
public:
    FURROW_FIELDS(UIDrag);
    FURROW_FIELD(Ref<OnDragCameraRotater>, cameraRotator);
    FURROW_FIELD(Ref<Object>, header);        // hidden at start
    FURROW_FIELD(Ref<Animator>, uiAnimator);  // optional: the garage interface's animator
    FURROW_FIELD(std::string, uiFadeOut);     // its state while dragging
    FURROW_FIELD(std::string, uiFadeIn);      // its state when the drag ends
    // The camera moved back; empty: the rotater's object
    FURROW_FIELD(Ref<Object>, cameraTransform);
    // Found on the camera object at start; off while dragging
    FURROW_FIELD(Ref<Animator>, cameraAnimator);
    FURROW_FIELD(glm::vec3, defaultCamPosition){0.0f};  // captured at start
    FURROW_FIELD(glm::vec3, defaultCamRotation){0.0f};  // local Euler degrees, captured at start
    FURROW_FIELD(float, defaultDistance) = 0.0f;  // the rotater's orbit radius, captured at start
    FURROW_FIELD(bool, isPressing) = false;

    bool IsPressing() const { return isPressing; }
    // The end of a drag: fades the interface in and puts the camera back at once.
    void OnBackButton();

    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;

protected:
    void OnFirstRun() override;

private:
    Object* CameraObject() const;
};

void RegisterShowroomCameraTypes();

}  // namespace furrow
