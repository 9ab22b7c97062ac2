/*
 * Turns garage objects by drags, by touch or on their own. ObjectUIDrag hands its drags to an
 * ObjectRotator, where drags and automatic steps both ease the one field x and then call Turn, so
 * each starts from the speed the other left. DragAndRotate works apart from these two: it reads
 * the touch itself in each frame.
 */
#include "garage/ObjectRotator.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/input/Input.h"

namespace furrow {
namespace {

float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

void ObjectRotator::Turn() {
    Object& self = GetObject();
    const Object* root = vehicleRoot.Get();
    const glm::vec3 pivot = root ? root->Position() : self.Position();
    const glm::quat q = glm::angleAxis(glm::radians(-x), glm::vec3(0.0f, 1.0f, 0.0f));
    // The offset and the rotation take the same q, so the object keeps its distance and its side
    // towards the pivot.
    self.SetPositionAndRotation(pivot + q * (self.Position() - pivot), q * self.Rotation());
}

void ObjectRotator::OnTurnDrag(const PointerEvent& drag) {
    // Closes 5 * frame time of the gap: at 0.02 s a tenth, so from x = 0 a drag of 10 pixels at 5
    // degrees each gives 5, not 50.
    x = Lerp(x, drag.delta.x * cameraRotateSpeed, GetTime().DeltaTime() * 5.0f);
    Turn();
}

void ObjectRotator::OnFrame() {
    if (interval < 1 && !intervalReported_) {
        Log::Warning("ObjectRotator: \"" + GetObject().Path() + "\" has interval " +
                     std::to_string(interval) + "; turning every frame");
        intervalReported_ = true;
    }
    // An interval of 0 would make the remainder below divide by zero.
    const int every = std::max(1, interval);
    if (GetTime().FrameCount() % every != 0 || !useAutoRotate) return;
    x = Lerp(x, cameraRotateSpeed * autoCameraRotateSpeed, GetTime().DeltaTime() * 5.0f);
    Turn();
}

void ObjectUIDrag::OnDrag(const PointerEvent& event) {
    if (ObjectRotator* r = objectRotator.Get()) r->OnTurnDrag(event);
}

void DragAndRotate::OnFrame() {
    if (!isActive) return;
    const Input* input = GetWorld().GetSystem<Input>();
    if (!input || input->TouchCount() != 1) return;
    const Touch& touch = input->GetTouch(0);
    if (touch.phase == TouchPhase::Moved)
        GetObject().Rotate({0.0f, touch.deltaPosition.x, 0.0f}, Space::Self);
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled) isActive = false;
}

void RegisterObjectRotatorTypes() {
    using R = ObjectRotator;
    RegisterType<R>("ObjectRotator");
    RegisterType<ObjectUIDrag>("ObjectUIDrag");
    RegisterType<DragAndRotate>("DragAndRotate");
}

}  // namespace furrow
