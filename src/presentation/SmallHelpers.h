#pragma once

#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

class Camera;
class CameraBlendRig;

// Turns its object's forward axis towards a camera (the main camera when none is set): every
// frame, or once at its first run.
class LookAtCamera : public Component {
public:
    FURROW_FIELDS(LookAtCamera);
    LookAtCamera() : Component(TickFrame) {}

    FURROW_FIELD(Ref<Camera>, lookAtCamera);
    FURROW_FIELD(bool, lookOnlyOnAwake) = false;

    void LookCam();

protected:
    void OnFirstRun() override;
    void OnFrame() override;
};

// Sets how long the camera rig takes to blend between virtual cameras; scenes bind it.
class CameraBlendUtility : public Component {
public:
    FURROW_FIELDS(CameraBlendUtility);
    FURROW_FIELD(Ref<CameraBlendRig>, cameraBrain);  // empty: the one on the own object

    void ChangeBlendTime(float seconds);

protected:
    void OnFirstRun() override;
};

// A tap on a showroom object tagged "cube" switches its DragAndRotate on or off.
class DetectTouchInput : public Component {
public:
    DetectTouchInput() : Component(TickFrame) {}

protected:
    void OnFrame() override;
};

void RegisterSmallHelperTypes();

}  // namespace furrow
