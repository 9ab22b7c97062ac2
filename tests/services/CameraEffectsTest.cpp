#include <cmath>
#include <functional>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/services/CameraBlendRig.h"
#include "platform/services/CameraShaker.h"

namespace furrow::test {
namespace {

// Stands in for a camera controller: sets or nudges the camera's pose in its late update.
class PoseDriver : public Component {
public:
    PoseDriver() : Component(TickLate) {}
    std::function<void(Object&)> drive;

protected:
    void OnLateFrame() override {
        if (drive) drive(GetObject());
    }
};

constexpr float kDt = 0.05f;

class CameraEffectsTest : public ::testing::Test {
public:
    void SetUp() override { Log::SetEchoToStderr(false); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    World world;
};

TEST_F(CameraEffectsTest, ShakeLiesOnTopOfTheControllersPoseAndNeverBuildsUp) {
    Object* camera = world.CreateObject("Main Camera");
    auto* shaker = camera->AddComponent<CameraShaker>();  // before the controller on purpose
    auto* driver = camera->AddComponent<PoseDriver>();
    // A controller that moves on from wherever the camera is: any offset left behind would
    // be carried along.
    int frame = 0;
    driver->drive = [&](Object& o) {
        ++frame;
        o.SetLocalPosition(o.LocalPosition() + glm::vec3(1.0f, 0.0f, 0.0f));
        o.SetLocalRotation(
            glm::angleAxis(glm::radians(static_cast<float>(frame)), glm::vec3(0.0f, 1.0f, 0.0f)));
    };
    auto expectAtControllerPose = [&] {
        EXPECT_EQ(camera->LocalPosition(), glm::vec3(static_cast<float>(frame), 0.0f, 0.0f));
        EXPECT_EQ(camera->LocalRotation(), glm::angleAxis(glm::radians(static_cast<float>(frame)),
                                                          glm::vec3(0.0f, 1.0f, 0.0f)));
    };

    Frames(3);
    expectAtControllerPose();
    EXPECT_EQ(shaker->PositionOffset(), glm::vec3(0.0f));

    shaker->ShakeOnce(2.5f, 5.0f, 0.5f, 0.5f);
    shaker->ShakeOnce(1.0f, 10.0f, 0.0f, 0.3f);  // shakes add up
    EXPECT_EQ(shaker->ActiveShakes(), 2);
    int shaken = 0;
    const int shakeFrames = static_cast<int>(std::round(1.0f / kDt));
    for (int i = 0; i < shakeFrames; ++i) {
        world.Step(kDt);
        const glm::vec3 expected(static_cast<float>(frame), 0.0f, 0.0f);
        const glm::vec3 seen = camera->LocalPosition() - expected;
        // The offset sits in the camera's own axes, on top of this frame's controller pose.
        const glm::vec3 offset = glm::inverse(camera->LocalRotation()) * seen;
        if (glm::length(seen) > 1e-4f) {
            ++shaken;
            EXPECT_LT(glm::length(offset - shaker->PositionOffset()), 1e-3f);
        }
    }
    EXPECT_GT(shaken, shakeFrames / 2);
    Frames(2);  // the fade-out has ended
    EXPECT_EQ(shaker->ActiveShakes(), 0);
    EXPECT_EQ(shaker->PositionOffset(), glm::vec3(0.0f));
    EXPECT_EQ(shaker->RotationOffset(), glm::vec3(0.0f));
    expectAtControllerPose();

    // A camera nobody moves goes back exactly where it stood.
    driver->drive = nullptr;
    const glm::vec3 rest = camera->LocalPosition();
    shaker->ShakeOnce(3.0f, 4.0f, 0.1f, 0.1f);
    Frames(2);
    EXPECT_NE(camera->LocalPosition(), rest);
    Frames(10);
    EXPECT_EQ(camera->LocalPosition(), rest);
}

class BlendRigTest : public CameraEffectsTest {
public:
    void SetUp() override {
        CameraEffectsTest::SetUp();
        camera = world.CreateObject("Main Camera");
        rig = camera->AddComponent<CameraBlendRig>();
        rig->defaultBlend = 1.0f;
        a = AddVirtual("A", 10, {0.0f, 2.0f, 0.0f}, 0.0f);
        b = AddVirtual("B", 5, {10.0f, 2.0f, 0.0f}, 90.0f);
    }
    VirtualCamera* AddVirtual(const char* name, int priority, glm::vec3 at, float yawDegrees) {
        Object* o = world.CreateObject(name);
        o->SetPosition(at);
        o->SetRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f)));
        auto* v = o->AddComponent<VirtualCamera>();
        v->priority = priority;
        return v;
    }
    void ExpectAt(VirtualCamera* v) {
        EXPECT_EQ(rig->LiveCamera(), v);
        EXPECT_LT(glm::length(camera->Position() - v->GetObject().Position()), 1e-5f);
        EXPECT_GT(std::abs(glm::dot(camera->Rotation(), v->GetObject().Rotation())), 1.0f - 1e-5f);
    }
    Object* camera = nullptr;
    CameraBlendRig* rig = nullptr;
    VirtualCamera* a = nullptr;
    VirtualCamera* b = nullptr;
};

TEST_F(BlendRigTest, HighestPriorityWinsAndTheSwitchBlendsOverTheBlendTime) {
    Frames(1);
    ExpectAt(a);  // the first live camera is cut to, not blended
    EXPECT_FALSE(rig->IsBlending());

    b->priority = 20;
    Frames(5);  // a quarter of the blend time: eased in, so well short of a quarter of the way
    EXPECT_TRUE(rig->IsBlending());
    EXPECT_EQ(rig->LiveCamera(), b);
    EXPECT_NEAR(camera->Position().x, 10.0f * 0.15625f, 1e-3f);
    Frames(5);  // half: halfway
    EXPECT_NEAR(camera->Position().x, 5.0f, 1e-3f);
    Frames(10);
    ExpectAt(b);
    EXPECT_FALSE(rig->IsBlending());

    // Moving the live camera moves the real one; disabling it hands back to the other.
    b->GetObject().SetPosition({12.0f, 3.0f, 1.0f});
    Frames(1);
    ExpectAt(b);
    rig->SetDefaultBlend(0.0f);  // a cut, as a scene callback sets it
    b->SetEnabled(false);
    Frames(1);
    ExpectAt(a);
}

TEST_F(BlendRigTest, SwitchDuringABlendStartsFromWhereTheCameraIs) {
    Frames(1);
    b->priority = 20;
    Frames(10);
    const glm::vec3 midway = camera->Position();
    b->priority = 0;  // back to A from halfway
    Frames(1);
    EXPECT_LT(glm::length(camera->Position() - midway), 0.1f);
    Frames(20);
    ExpectAt(a);
}

}  // namespace
}  // namespace furrow::test
