/*
 * Three independent scene helpers: one aims its object at a camera, one passes a blend time on to
 * a camera rig, and one switches an object's rotation when it is tapped. The first two fill an
 * unset reference at their first run and keep it. The tap helper keeps no state and looks up
 * input, camera and physics on each frame that has a touch.
 */
#include "presentation/SmallHelpers.h"

#include <limits>

#include "garage/ObjectRotator.h"
#include "platform/device/Screen.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/services/CameraBlendRig.h"

namespace furrow {

void LookAtCamera::OnFirstRun() {
    if (!lookAtCamera) lookAtCamera = Camera::Main(GetWorld());
    if (lookOnlyOnAwake) LookCam();
}

// The opposite test to the first run's, so the object is aimed either once or per frame, not both.
void LookAtCamera::OnFrame() {
    if (!lookOnlyOnAwake) LookCam();
}

void LookAtCamera::LookCam() {
    if (const Camera* camera = lookAtCamera.Get())
        GetObject().LookAt(camera->GetObject().Position(), glm::vec3(0.0f, 1.0f, 0.0f));
}

void CameraBlendUtility::OnFirstRun() {
    if (!cameraBrain) cameraBrain = GetObject().GetComponent<CameraBlendRig>();
}

void CameraBlendUtility::ChangeBlendTime(float seconds) {
    if (CameraBlendRig* rig = cameraBrain.Get())
        rig->SetDefaultBlend(seconds);
    else
        Log::Warning("CameraBlendUtility: \"" + GetObject().Path() + "\" has no camera rig");
}

void DetectTouchInput::OnFrame() {
    World& world = GetWorld();
    const Input* input = world.GetSystem<Input>();
    if (!input || input->TouchCount() == 0) return;
    const Touch& touch = input->GetTouch(0);
    // Acts only in the frame the first finger lands, so holding or dragging does not toggle again.
    if (touch.phase != TouchPhase::Began) return;
    Camera* camera = Camera::Main(world);
    PhysicsWorld* physics = world.GetSystem<PhysicsWorld>();
    if (!camera || !physics) return;
    // Touches are window pixels from the top; the camera wants drawn pixels from the bottom.
    const Screen* screen = world.GetSystem<Screen>();
    const glm::vec2 window =
        screen ? glm::vec2(screen->Width(), screen->Height()) : glm::vec2(1280.0f, 720.0f);
    // For an 800 by 600 window drawn at 1600 by 1200, a touch at (200, 150) flips to (200, 450)
    // and scales to (400, 900).
    glm::vec2 pixel{touch.position.x, window.y - touch.position.y};
    if (const Graphics* graphics = world.GetSystem<Graphics>())
        pixel *= glm::vec2(graphics->ScreenSize()) / glm::max(window, glm::vec2(1.0f));
    RaycastHit hit;
    if (!physics->Raycast(camera->ScreenPointToRay(pixel), std::numeric_limits<float>::infinity(),
                          hit))
        return;
    Object& tapped = hit.collider->GetObject();
    // Whatever the ray reports is what counts: a hit on an object without the tag ends the tap.
    if (!tapped.CompareTag("cube")) return;
    if (auto* turn = tapped.GetComponent<DragAndRotate>())
        turn->isActive = !turn->isActive;
    else
        Log::Warning("DetectTouchInput: \"" + tapped.Path() +
                     "\" is tagged cube but has no "
                     "DragAndRotate");
}

void RegisterSmallHelperTypes() {
    RegisterType<LookAtCamera>("LookAtCamera").Op("LookCam", &LookAtCamera::LookCam);
    RegisterType<CameraBlendUtility>("CameraBlendUtility")
        .Op("ChangeBlendTime", &CameraBlendUtility::ChangeBlendTime);
    RegisterType<DetectTouchInput>("DetectTouchInput");
}

}  // namespace furrow
