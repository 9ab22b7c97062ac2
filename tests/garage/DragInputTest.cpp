// The showroom's orbit camera and drag area, the object turners, pinch zoom and the driving
// camera's drag orbit.
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/FrontendRig.h"
#include "garage/ObjectRotator.h"
#include "garage/OnDragCameraRotater.h"
#include "garage/PinchAndZoom.h"
#include "platform/vehicle/VehicleCamera.h"

namespace furrow {
namespace {

using test::FrontendRig;

// Builds an event that carries just a movement in pixels, for calling drag handlers directly
// without going through the interface.
PointerEvent Drag(float dx, float dy) {
    PointerEvent e;
    e.delta = {dx, dy};
    return e;
}

// A camera at the vehicle's height and 3 m from it along -z, orbiting it. The tests rely on this
// start: a radius of 3, and a position of (0, 1, -3) to return to.
struct Showroom {
    explicit Showroom(FrontendRig& r) : rig(r) {
        target = rig.world.CreateObject("Vehicle");
        target->SetPosition({0, 1, 0});
        camera = rig.world.CreateObject("Camera");
        camera->SetPosition({0, 1, -3});
        rotater = camera->AddComponent<OnDragCameraRotater>();
        rotater->_target = target;
    }
    float Distance() const { return glm::length(camera->Position() - target->Position()); }

    FrontendRig& rig;
    Object* target = nullptr;
    Object* camera = nullptr;
    OnDragCameraRotater* rotater = nullptr;
};

// Dragging asks for 3 degrees per pixel, so 100 pixels ask for 300 and the limit cuts that to 40.
// The applied pitch has the opposite sign to RotationX, hence -40 for +40. Dragging 200 pixels
// back asks for 600 the other way and stops at -40.
TEST(OrbitCamera, AHundredPixelsUpAskThreeHundredDegreesAndThePitchStopsAtForty) {
    FrontendRig rig;
    Showroom s(rig);
    s.rotater->useAutoCameraRotation = true;
    // Without this the automatic turn would keep adding yaw during the waits.
    s.rotater->rotationSpeed = 0.0f;
    rig.Frames(1);
    s.rotater->OnRotateDrag(Drag(0, 100));
    EXPECT_FLOAT_EQ(s.rotater->RotationX(), 40.0f) << "asked 300, kept at the limit";
    // The applied rotation eases towards the requested one, so the test gives it 2 s to settle
    // before comparing.
    rig.Seconds(2.0);
    EXPECT_NEAR(s.rotater->_currentRotation.x, -40.0f, 0.1f);
    s.rotater->OnRotateDrag(Drag(0, -200));
    EXPECT_FLOAT_EQ(s.rotater->RotationX(), -40.0f);
    rig.Seconds(2.0);
    EXPECT_NEAR(s.rotater->_currentRotation.x, 40.0f, 0.1f);
    EXPECT_NEAR(s.Distance(), 3.0f, 1e-4f);
}

TEST(OrbitCamera, ASidewaysDragTurnsAroundTheVehicleSmoothlyAtItsRadius) {
    FrontendRig rig;
    Showroom s(rig);
    s.rotater->useAutoCameraRotation = true;
    s.rotater->rotationSpeed = 0.0f;
    rig.Frames(1);
    // 30 pixels at 3 degrees each ask for a yaw of 90.
    s.rotater->OnRotateDrag(Drag(30, 0));
    EXPECT_TRUE(s.rotater->cameraRotating);
    rig.Seconds(0.1);
    const float early = s.rotater->_currentRotation.y;
    EXPECT_GT(early, 5.0f);
    EXPECT_LT(early, 60.0f) << "still catching up on 90";
    rig.Seconds(1.0);
    EXPECT_NEAR(s.rotater->_currentRotation.y, 90.0f, 0.5f);
    EXPECT_NEAR(s.Distance(), 3.0f, 1e-4f);
    // The camera started at -z from the vehicle; turned by 90 degrees, the same 3 m radius points
    // along -x.
    const glm::vec3 toCamera = s.camera->Position() - s.target->Position();
    EXPECT_NEAR(toCamera.x, -3.0f, 0.05f) << "a quarter turn round";
}

TEST(OrbitCamera, OnceTurningTheYawGrowsEveryFrameAndIsAppliedOnlyWithAutoRotation) {
    FrontendRig rig;
    Showroom s(rig);
    rig.Frames(1);
    // A drag with no movement is enough to start the turning, so all the yaw measured below comes
    // from the automatic turn.
    s.rotater->OnRotateDrag(Drag(0, 0));
    const glm::vec3 at = s.camera->Position();
    rig.Seconds(1.0);
    EXPECT_NEAR(s.rotater->RotationY(), 5.0f, 0.15f);
    // The yaw has grown by about 5 degrees, but with auto rotation off it is not applied to the
    // camera.
    EXPECT_EQ(s.camera->Position(), at);
    // Reverses the direction: a second at the same rate takes the yaw from about 5 back to about
    // 0.
    s.rotater->isPositive = false;
    s.rotater->useAutoCameraRotation = true;
    rig.Seconds(1.0);
    EXPECT_NEAR(s.rotater->RotationY(), 0.0f, 0.2f);
}

// A drag on the garage's area, through the interface: the camera turns and the garage fades
// out; the lift puts the camera back at once and fades it in.
TEST(GarageDrag, DraggingTurnsAndFadesAndLiftingSnapsBack) {
    // Sends real pointer samples through the canvas, so hit testing and the order of press, drag
    // and lift are covered along with UIDrag and the orbit camera.
    FrontendRig rig;
    Showroom s(rig);
    // After the lift the first number becomes the yaw and the second the pitch, as the checks at
    // the end show. The values are not 0, so a plain reset to zero would be noticed.
    s.rotater->reset_Rotation = {20.0f, 10.0f};
    s.rotater->rotationSpeed = 0.0f;
    auto* animator = s.camera->AddComponent<Animator>();
    animator->controller = {test::TimedStates({{"Idle", 1.0f}}), "camera"};
    Object* canvas = rig.world.CreateObject("Garage UI");
    canvas->AddComponent<Canvas>();
    Object* faded = rig.world.CreateObject("Faded", canvas);
    auto* ui = faded->AddComponent<Animator>();
    ui->controller = {test::TimedStates({{"Shown", 1.0f}, {"FadeOut", 0.3f}, {"FadeIn", 0.3f}}),
                      "ui"};
    Object* header = rig.world.CreateObject("Header", canvas);
    Object* area = rig.world.CreateObject("Area", canvas);
    auto* rt = area->AddComponent<RectTransform>();
    // Anchors at opposite corners and no extra size stretch the area over the whole canvas, so the
    // pointer positions used below fall inside it.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    area->AddComponent<UiImage>()->color = {0, 0, 0, 0};
    // The area is inactive while UIDrag gets its references and is switched on again afterwards,
    // so the component does not run with half of them set.
    area->SetActive(false);
    auto* drag = area->AddComponent<UIDrag>();
    drag->cameraRotator = s.rotater;
    drag->header = header;
    drag->uiAnimator = ui;
    drag->uiFadeOut = "FadeOut";
    drag->uiFadeIn = "FadeIn";
    area->SetActive(true);
    rig.Frames(1);
    EXPECT_FALSE(header->ActiveSelf());
    EXPECT_EQ(drag->cameraAnimator.Get(), animator) << "found on the camera";

    rig.ui->InjectPointer({1, PointerSample::Phase::Down, {640, 360}});
    rig.Frames(1);
    // Five moves of 20 pixels, a frame apart, make 100 pixels and ask for up to 300 degrees. The
    // check for more than 200 leaves room for movement that is used up before the drag begins.
    for (int i = 1; i <= 5; ++i) {
        rig.ui->InjectPointer({1, PointerSample::Phase::Move, {640.0f + 20 * i, 360}});
        rig.Frames(1);
    }
    EXPECT_TRUE(drag->IsPressing());
    EXPECT_GT(s.rotater->RotationY(), 200.0f);
    EXPECT_NE(s.camera->Position(), glm::vec3(0, 1, -3));
    EXPECT_EQ(ui->CurrentStateName(), "FadeOut");
    // The camera's animator is off during the drag, as it would otherwise compete with the orbit
    // for the camera's position, and comes back on at the lift.
    EXPECT_FALSE(animator->Enabled());

    rig.ui->InjectPointer({1, PointerSample::Phase::Up, {740, 360}});
    rig.Frames(1);
    EXPECT_FALSE(drag->IsPressing());
    EXPECT_EQ(ui->CurrentStateName(), "FadeIn");
    // One frame after the lift the camera is exactly at its start, with no easing on the way back.
    EXPECT_NEAR(glm::length(s.camera->Position() - glm::vec3(0, 1, -3)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(s.camera->LocalEulerAngles()), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(s.rotater->RotationY(), 20.0f);
    EXPECT_FLOAT_EQ(s.rotater->RotationX(), 10.0f);
    EXPECT_TRUE(animator->Enabled());
}

// ---------------------------------------------------------------- turning objects

TEST(ObjectTurn, ADragTurnsAboutThePivotAndTheAutomaticTurnRunsEveryIntervalFrames) {
    // The object stands 2 m from a pivot at the origin. Turning about the pivot must keep that
    // distance while it changes both position and heading.
    FrontendRig rig;
    Object* pivot = rig.world.CreateObject("Pivot");
    Object* o = rig.world.CreateObject("Turntable");
    o->SetPosition({2, 0, 0});
    auto* r = o->AddComponent<ObjectRotator>();
    r->vehicleRoot = pivot;
    rig.Frames(1);
    r->OnTurnDrag(Drag(-10, 0));  // x eases a tenth of the way (0.02 s × 5) to -50
    EXPECT_NEAR(r->x, -5.0f, 1e-4f);
    EXPECT_NEAR(glm::length(o->Position()), 2.0f, 1e-4f);
    EXPECT_NEAR(o->EulerAngles().y, 5.0f, 1e-3f) << "turned by -x";

    r->useAutoRotate = true;
    // With an interval of 2, two frames contain one automatic step, so x is set to 0 first to make
    // that single step measurable.
    r->interval = 2;
    r->x = 0.0f;
    const glm::vec3 before = o->Position();
    rig.Frames(1);
    rig.Frames(1);
    EXPECT_NEAR(r->x, 0.005f, 1e-6f) << "one automatic step in two frames: 0.05 × 0.1";
    EXPECT_NE(o->Position(), before);
}

// The turn is one degree per pixel. The move from 100 to 130 comes while the component is off and
// must not be made up for later: after switching on, the move from 130 to 160 gives 30 degrees,
// not 60.
TEST(ObjectTurn, DragAndRotateFollowsOneFingerOnlyWhileOnAndSwitchesOffAtTheLift) {
    FrontendRig rig;
    Object* o = rig.world.CreateObject("Cube");
    auto* d = o->AddComponent<DragAndRotate>();
    rig.input->PressFinger(1, 0, {100, 100});
    rig.Frames(1);
    rig.input->MoveFinger(1, 0, {130, 100});
    rig.Frames(1);
    EXPECT_NEAR(o->EulerAngles().y, 0.0f, 1e-4f) << "off";
    d->isActive = true;
    rig.input->MoveFinger(1, 0, {160, 100});
    rig.Frames(1);
    EXPECT_NEAR(o->EulerAngles().y, 30.0f, 1e-3f);
    rig.input->PressFinger(1, 1, {400, 100});
    rig.Frames(1);
    rig.input->MoveFinger(1, 0, {200, 100});
    rig.Frames(1);
    EXPECT_NEAR(o->EulerAngles().y, 30.0f, 1e-3f) << "two fingers turn nothing";
    // The second finger goes first, so the last lift is that of a single finger, after which the
    // component has switched itself off.
    rig.input->ReleaseFinger(1, 1, {400, 100});
    rig.Frames(1);
    rig.input->ReleaseFinger(1, 0, {200, 100});
    rig.Frames(1);
    EXPECT_FALSE(d->isActive);
}

// In the showroom two fingers spread bring the camera closer to the tractor, within its bounds,
// and turn nothing; lifting the fingers puts the camera back.
TEST(ShowroomPinch, SpreadingComesCloserWithoutTurningAndLiftingPutsItBack) {
    // Zoom and drag sit on the same area and both act on the one orbit camera, so the test feeds
    // both during the pinch and checks that the drag gives way.
    FrontendRig rig;
    rig.input->SetTouchSupported(true);
    Showroom s(rig);
    s.rotater->_distanceFromTarget = 3.0f;
    Object* area = rig.world.CreateObject("Drag Area");
    auto* drag = area->AddComponent<UIDrag>();
    drag->cameraRotator = s.rotater;
    auto* zoom = area->AddComponent<PinchAndZoom>();
    zoom->orbitCamera = s.rotater;
    zoom->TouchZoomSpeed = 0.02f;
    zoom->ZoomMinBound = 2.0f;
    zoom->ZoomMaxBound = 5.0f;
    rig.Frames(1);
    zoom->OnBeginDrag({});
    // The fingers start 100 pixels apart, and a frame runs so that the zoom has a spread to
    // compare the next one with.
    rig.input->PressFinger(1, 0, {600, 300});
    rig.input->PressFinger(1, 1, {700, 300});
    rig.Frames(1);
    const float yaw = s.rotater->RotationY();
    rig.input->MoveFinger(1, 0, {575, 300});
    rig.input->MoveFinger(1, 1, {725, 300});
    // The drag handler gets the first finger's movement as well. Taken as a normal drag, 25 pixels
    // would ask for 75 degrees of yaw.
    drag->OnDrag(Drag(-25, 0));
    rig.Frames(1);
    EXPECT_NEAR(s.rotater->_distanceFromTarget, 2.0f, 1e-4f) << "50 pixels wider, 1 m closer";
    EXPECT_NEAR(s.Distance(), 2.0f, 1e-4f);
    EXPECT_EQ(s.rotater->RotationY(), yaw) << "a pinch turns nothing";
    // The spread grows from 150 to 300 pixels, which asks for 3 m closer, but ZoomMinBound holds
    // the distance at 2.
    rig.input->MoveFinger(1, 0, {500, 300});
    rig.input->MoveFinger(1, 1, {800, 300});
    rig.Frames(1);
    EXPECT_NEAR(s.Distance(), 2.0f, 1e-4f) << "held at the nearest bound";
    rig.input->ReleaseFinger(1, 1, {800, 300});
    rig.input->ReleaseFinger(1, 0, {500, 300});
    zoom->OnEndDrag({});
    drag->OnEndDrag({});
    rig.Frames(1);
    // Ending the pinch restores the distance from before it began, not the last zoomed one.
    EXPECT_NEAR(s.rotater->_distanceFromTarget, 3.0f, 1e-4f);
    EXPECT_NEAR(s.Distance(), 3.0f, 1e-4f);
}

// ---------------------------------------------------------------- the driving camera

struct Driving {
    // The zoom gets no orbitCamera here, and what it changes is the vehicle camera's follow
    // distance. One frame runs first so that both components have started before a test uses them.
    explicit Driving(FrontendRig& r) : rig(r) {
        camera = rig.world.CreateObject("Vehicle Camera")->AddComponent<VehicleCamera>();
        Object* o = rig.world.CreateObject("Zoom Area");
        zoom = o->AddComponent<PinchAndZoom>();
        rig.Frames(1);
    }
    FrontendRig& rig;
    VehicleCamera* camera = nullptr;
    PinchAndZoom* zoom = nullptr;
};

struct PinchCase {
    int fingers;
    float spread;  // pixels each finger moves away from the middle
    float change;  // of the follow distance
};

class Pinch : public ::testing::TestWithParam<PinchCase> {};

// Zooms 0.1 per pixel of change in the gap between two fingers. With 20 pixels each, the gap
// widens by 40 and the distance drops by 4 to 6; with -10 each, it narrows by 20 and the distance
// grows by 2 to 12. One finger or three must leave it at 10.
TEST_P(Pinch, OnlyTwoFingersZoomAndSpreadingComesCloser) {
    const PinchCase& c = GetParam();
    FrontendRig rig;
    rig.input->SetTouchSupported(true);
    Driving d(rig);
    d.camera->tpsFarDistance = 10.0f;
    d.zoom->OnBeginDrag({});
    for (int f = 0; f < c.fingers; ++f) rig.input->PressFinger(1, f, {600.0f + 50 * f, 300});
    rig.Frames(1);
    // The first finger moves left and the others right for a positive spread, so the gap changes
    // by twice that number.
    for (int f = 0; f < c.fingers; ++f)
        rig.input->MoveFinger(1, f, {600.0f + 50 * f + (f == 0 ? -c.spread : c.spread), 300});
    rig.Frames(1);
    EXPECT_NEAR(d.camera->tpsFarDistance, 10.0f + c.change, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Fingers, Pinch,
                         ::testing::Values(PinchCase{1, 20, 0}, PinchCase{2, 20, -4.0f},
                                           PinchCase{2, -10, 2.0f}, PinchCase{3, 20, 0}));

// One notch adds 1.5 to the distance. The notch turned before the drag is lost rather than saved
// up, since the result is 11.5 and not 13.
TEST(Pinch, TheWheelZoomsOnlyWhileDraggingAndTheDistanceKeepsItsBounds) {
    FrontendRig rig;
    Driving d(rig);
    d.camera->tpsFarDistance = 10.0f;
    rig.input->ScrollMouse(1.0f);
    rig.Frames(1);
    EXPECT_EQ(d.camera->tpsFarDistance, 10.0f) << "not dragging";
    d.zoom->OnBeginDrag({});
    rig.input->ScrollMouse(1.0f);
    rig.Frames(1);
    EXPECT_NEAR(d.camera->tpsFarDistance, 11.5f, 1e-4f);
    // 200 notches of 1.5 would move the distance by 300, more than the whole range from 0.1 to
    // 179.9, so both loops are sure to reach their bound.
    for (int i = 0; i < 200; ++i) {
        rig.input->ScrollMouse(1.0f);
        rig.Frames(1);
    }
    EXPECT_FLOAT_EQ(d.camera->tpsFarDistance, 179.9f);
    for (int i = 0; i < 200; ++i) {
        rig.input->ScrollMouse(-1.0f);
        rig.Frames(1);
    }
    EXPECT_FLOAT_EQ(d.camera->tpsFarDistance, 0.1f);
    d.zoom->OnEndDrag({});
    EXPECT_FALSE(d.zoom->isPressing);
}

// A drag across the driving screen turns the camera's orbit; with a second finger down (a
// pinch) it does not.
TEST(DriveOrbit, ADragOnTheAreaOrbitsTheActiveCameraAndAPinchDoesNot) {
    FrontendRig rig;
    Driving d(rig);
    Object* canvas = rig.world.CreateObject("Driving UI");
    canvas->AddComponent<Canvas>();
    Object* area = rig.world.CreateObject("Area", canvas);
    auto* rt = area->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    area->AddComponent<UiImage>()->color = {0, 0, 0, 0};
    // Nothing assigns a camera to the component; it has to find the active one by itself.
    area->AddComponent<CameraOrbitDrag>();
    rig.Frames(1);
    rig.ui->InjectPointer({1, PointerSample::Phase::Down, {300, 300}});
    rig.Frames(1);
    rig.ui->InjectPointer({1, PointerSample::Phase::Move, {400, 300}});
    rig.Frames(1);
    const float yaw = d.camera->OrbitYaw();
    EXPECT_GT(yaw, 10.0f);
    // The second finger and the first one's next 100 pixels arrive in the same frame, so the pinch
    // has to be noticed before that movement is applied. The yaw is compared exactly, not within a
    // tolerance.
    rig.ui->InjectPointer({2, PointerSample::Phase::Down, {800, 300}});
    rig.ui->InjectPointer({1, PointerSample::Phase::Move, {500, 300}});
    rig.Frames(1);
    EXPECT_EQ(d.camera->OrbitYaw(), yaw);
}

}  // namespace
}  // namespace furrow
