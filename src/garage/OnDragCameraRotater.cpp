/*
 * Runs the showroom camera's orbit and the drag area that drives it. UIDrag passes a drag to
 * OnRotateDrag, which changes the wanted angles; CameraRotation then eases the applied angles
 * towards them and places the camera from the result. The camera's animator is off during a drag,
 * and OnBackButton puts back what OnFirstRun captured before it switches the animator on again.
 */
#include "garage/OnDragCameraRotater.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/engine/Reflection.h"
#include "platform/input/Input.h"

namespace furrow {
namespace {

// One critically damped step from current to target (no speed limit) that never overshoots.
glm::vec3 SmoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime,
                     float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) without calling it: a smoothing time of 0.2 s and a frame of 0.02 s
    // give x = 0.2 and a decay of about 0.819.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const glm::vec3 change = current - target;
    const glm::vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 out = target + (change + temp) * decay;
    // Positive once the step has passed the target: from 0 towards 10, reaching 10.5 gives 10 *
    // 0.5. The step then ends on the target with no velocity left.
    if (glm::dot(target - current, out - target) > 0.0f) {
        out = target;
        velocity = dt > 0.0f ? (out - target) / dt : glm::vec3(0.0f);
    }
    return out;
}

}  // namespace

void OnDragCameraRotater::OnRotateDrag(const PointerEvent& drag) {
    _rotationY += drag.delta.x * _dragSensitivity;
    _rotationX += drag.delta.y * _dragSensitivity;
    CameraRotation();
    cameraRotating = true;
}

void OnDragCameraRotater::SetDistanceFromTarget(float distance) {
    _distanceFromTarget = distance;
    Object& self = GetObject();
    if (Object* target = _target.Get())
        self.SetPosition(target->Position() - self.Forward() * _distanceFromTarget);
}

void OnDragCameraRotater::CameraRotation() {
    // Limits the wanted pitch itself, so a drag beyond the limit stores no excess and a drag back
    // acts at once. The inner max keeps the upper bound from falling below the lower, which clamp
    // requires.
    _rotationX = std::clamp(_rotationX, _rotationXMinMax.x,
                            std::max(_rotationXMinMax.x, _rotationXMinMax.y));
    _currentRotation = SmoothDamp(_currentRotation, {-_rotationX, _rotationY, 0.0f},
                                  _smoothVelocity, _smoothTime, GetTime().DeltaTime());
    Object& self = GetObject();
    // The angles go first, because Forward() below has to be the new view direction.
    self.SetLocalEulerAngles(_currentRotation);
    if (Object* target = _target.Get())
        self.SetPosition(target->Position() - self.Forward() * _distanceFromTarget);
}

void OnDragCameraRotater::OnFrame() {
    if (!cameraRotating) return;
    _rotationY += (isPositive ? 1.0f : -1.0f) * rotationSpeed * GetTime().DeltaTime();
    if (useAutoCameraRotation) CameraRotation();
}

Object* UIDrag::CameraObject() const {
    if (Object* o = cameraTransform.Get()) return o;
    return cameraRotator ? &cameraRotator->GetObject() : nullptr;
}

void UIDrag::OnFirstRun() {
    if (Object* camera = CameraObject()) {
        defaultCamPosition = camera->Position();
        defaultCamRotation = camera->LocalEulerAngles();
        if (!cameraAnimator) cameraAnimator = camera->GetComponent<Animator>();
    }
    if (Object* h = header.Get()) h->SetActive(false);
    if (OnDragCameraRotater* r = cameraRotator.Get()) defaultDistance = r->_distanceFromTarget;
}

void UIDrag::OnDrag(const PointerEvent& event) {
    const Input* input = GetWorld().GetSystem<Input>();
    const bool pinch = input && input->TouchCount() >= 2;
    // A pinch skips the turn alone; the fade and the animator switch below still happen.
    if (OnDragCameraRotater* r = cameraRotator.Get(); r && !pinch) r->OnRotateDrag(event);
    if (Animator* a = uiAnimator.Get()) a->Play(uiFadeOut);
    if (Animator* a = cameraAnimator.Get()) a->SetEnabled(false);
    isPressing = true;
}

void UIDrag::OnEndDrag(const PointerEvent&) {
    isPressing = false;
    OnBackButton();
}

void UIDrag::OnBackButton() {
    if (Animator* a = uiAnimator.Get()) a->Play(uiFadeIn);
    if (OnDragCameraRotater* r = cameraRotator.Get()) {
        // The rest angles cross over, as yaw is kept in x and pitch in y: {30, 10} sets a pitch of
        // 10 and a yaw of 30.
        r->SetRotationX(r->Reset_Rotation().y);
        r->SetRotationY(r->Reset_Rotation().x);
        // Zero also stands for no rotater at start, when no radius was captured.
        if (defaultDistance > 0.0f) r->_distanceFromTarget = defaultDistance;
    }
    if (Object* camera = CameraObject()) {
        camera->SetPosition(defaultCamPosition);
        camera->SetLocalEulerAngles(defaultCamRotation);
    }
    if (Animator* a = cameraAnimator.Get()) a->SetEnabled(true);
}

void RegisterShowroomCameraTypes() {
    using R = OnDragCameraRotater;
    RegisterType<R>("OnDragCameraRotater");
    RegisterType<UIDrag>("UIDrag").Op("OnBackButton", &UIDrag::OnBackButton);
}

}  // namespace furrow
