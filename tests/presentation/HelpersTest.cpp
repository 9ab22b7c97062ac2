// The small camera and tap helpers and the performance overlay.
#include <gtest/gtest.h>

#include "frontend/FrontendRig.h"
#include "garage/ObjectRotator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/services/CameraBlendRig.h"
#include "presentation/ProfileReader.h"
#include "presentation/SmallHelpers.h"

namespace furrow {
namespace {

using test::FrontendRig;

float Heading(const Object& o) {
    const glm::vec3 f = o.Forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

TEST(LookAtCamera, FacesTheMainCameraEveryFrameOrOnceAtItsFirstRun) {
    FrontendRig rig;
    Object* camera = rig.world.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    camera->SetPosition({0, 0, 10});
    Object* follows = rig.world.CreateObject("Label");
    follows->AddComponent<LookAtCamera>();
    Object* once = rig.world.CreateObject("Marker");
    once->AddComponent<LookAtCamera>()->lookOnlyOnAwake = true;
    rig.Frames(1);
    EXPECT_NEAR(Heading(*follows), 0.0f, 1e-3f);
    EXPECT_NEAR(Heading(*once), 0.0f, 1e-3f);
    camera->SetPosition({10, 0, 0});
    rig.Frames(1);
    EXPECT_NEAR(Heading(*follows), 90.0f, 1e-3f);
    EXPECT_NEAR(Heading(*once), 0.0f, 1e-3f) << "keeps the heading of its first run";
}

TEST(CameraBlendUtility, SetsTheBlendTimeOfTheRigOnItsObject) {
    FrontendRig rig;
    Object* o = rig.world.CreateObject("Brain");
    auto* brain = o->AddComponent<CameraBlendRig>();
    o->AddComponent<CameraBlendUtility>();
    rig.Frames(1);
    EXPECT_EQ(SendMessage(*o, "ChangeBlendTime", 0.75f), 1);
    EXPECT_EQ(brain->defaultBlend, 0.75f);
}

// A camera looking along +Z at a cube tagged "cube" and a crate tagged otherwise, both under
// the middle of a 1280x720 screen: the cube to the left, the crate to the right.
struct Showroom {
    explicit Showroom(FrontendRig& r) : rig(r) {
        rig.world.AddSystem(std::make_unique<PhysicsWorld>());
        Object* camera = rig.world.CreateObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
        cube = Box("Cube", {-2, 0, 10}, "cube");
        crate = Box("Crate", {2, 0, 10}, "crate");
        rig.world.CreateObject("Tap")->AddComponent<DetectTouchInput>();
        rig.Frames(2);
    }
    DragAndRotate* Box(const char* name, glm::vec3 at, const char* tag) {
        Object* o = rig.world.CreateObject(name);
        o->SetPosition(at);
        o->SetTag(tag);
        o->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
        return o->AddComponent<DragAndRotate>();
    }
    // A finger on the screen from the top left, held for a frame.
    void Press(glm::vec2 at, std::int64_t finger = 0) {
        rig.input->PressFinger(1, finger, at);
        rig.Frames(1);
    }
    FrontendRig& rig;
    DragAndRotate* cube = nullptr;
    DragAndRotate* crate = nullptr;
};

TEST(DetectTouchInput, ATapOnTheCubeSelectsItAndOnlyItsFirstFrameCounts) {
    FrontendRig rig;
    Showroom s(rig);
    const glm::vec2 cubeAt{640.0f - 0.2f * 360.0f / std::tan(glm::radians(30.0f)), 360.0f};
    s.Press({640, 40});  // empty sky
    EXPECT_FALSE(s.cube->isActive);
    rig.input->ReleaseFinger(1, 0, {640, 40});
    rig.Frames(1);
    s.Press({640.0f + (640.0f - cubeAt.x), 360});  // the crate: another tag
    EXPECT_FALSE(s.crate->isActive);
    rig.input->MoveFinger(1, 0, cubeAt);  // moved onto the cube, not begun there
    rig.Frames(1);
    EXPECT_FALSE(s.cube->isActive);
    rig.input->ReleaseFinger(1, 0, cubeAt);
    rig.Frames(1);
    s.Press(cubeAt);
    EXPECT_TRUE(s.cube->isActive);
    EXPECT_FALSE(s.crate->isActive);
}

// ---------------------------------------------------------------- performance overlay

class Overlay : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceFacts facts;
        facts.systemMemoryMb = 7936;
        facts.processorType = "Test CPU";
        facts.processorCount = 8;
        facts.processorFrequencyMhz = 2400;
        facts.operatingSystem = "Linux 6.1";
        facts.graphicsDeviceName = "Test GPU";
        facts.graphicsMemoryMb = 2048;
        rig.device->SetFacts(facts);
        rig.world.SetBuildList({"scenes/empty.scene.json"});
        Object* o = rig.world.CreateObject("Profiler");
        reader = o->AddComponent<ProfileReader>();
        reader->updateInterval = 0.99f;  // a refresh falls on the frame that ends each second
    }
    std::string Shown() const { return reader->txt ? reader->txt->text : ""; }
    // Frames of a steady rate that add up to whole seconds in the clock's microseconds (a
    // sixtieth is 16666.67 of them): 16667, 16667, 16666, ... for sixty a second.
    void Steady(int fps, int frames) {
        const int whole = 1'000'000 / fps;
        const int longer = 1'000'000 - whole * fps;  // this many frames take a microsecond more
        for (int i = 0; i < frames; ++i, ++stepped)
            rig.world.Step(static_cast<float>(whole + ((stepped % fps) < longer ? 1 : 0)) * 1e-6f);
    }
    int stepped = 0;  // frames of the current rate so far
    std::string FirstLines() const { return Shown().substr(0, Shown().find("\n\n")); }

    FrontendRig rig;
    ProfileReader* reader = nullptr;
};

TEST_F(Overlay, RefreshesAboutOnceASecondWithTheFrameTimeAndTheDevice) {
    Steady(60, 59);
    EXPECT_EQ(Shown(), "") << "not a second yet";
    Steady(60, 1);
    EXPECT_EQ(FirstLines(), "Time : 16.66667 ms \nCurrent FPS: 60     AvgFPS: 60");
    const std::string t = Shown();
    EXPECT_NE(t.find("\n\nCPU : Test CPU \nCPU Count : 8\nCPU Freq : 2400mhz\nQuality : 1\n"
                     "OS : Linux 6.1\n\nTotal Memory : 7936mb\nTotalAllocatedMemory : "),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("mb\n\nGPU : Test GPU\nTotal GPU Memory : 2048mb"), std::string::npos) << t;
    EXPECT_EQ(t.substr(t.size() - 6), "2048mb") << "no line feed at the end";
    EXPECT_EQ(rig.screen->SleepTimeoutSetting(), SleepTimeout::NeverSleep);
    EXPECT_EQ(reader->txt->GetObject().Parent()->Name(), "FPS Display");
}

// The one reader is one per world: a second world in the process keeps a reader of its own.
TEST_F(Overlay, ASecondWorldKeepsAReaderOfItsOwn) {
    Steady(60, 1);
    FrontendRig other;
    Ref<Object> o(other.world.CreateObject("Profiler"));
    auto* second = o->AddComponent<ProfileReader>();
    other.Frames(1);
    ASSERT_TRUE(o) << "taken for a second reader of the first world";
    EXPECT_EQ(ProfileReader::Instance(other.world), second);
    EXPECT_EQ(ProfileReader::Instance(rig.world), reader);
}

TEST_F(Overlay, TheAverageIsOfRefreshesAndTimeStillRunsForItAtTimeScaleZero) {
    Steady(60, 60);
    rig.world.GetTime().SetTimeScale(0.0f);
    stepped = 0;
    Steady(30, 30);
    EXPECT_EQ(FirstLines(), "Time : 33.33333 ms \nCurrent FPS: 30     AvgFPS: 45");
}

TEST_F(Overlay, OneReaderPerProcessAcrossScenesAndItsTextGoesWhenItIsSwitchedOff) {
    Steady(60, 61);
    ASSERT_TRUE(reader->txt);
    ASSERT_TRUE(rig.world.LoadSceneNow(0)) << rig.world.LastLoadError();
    ASSERT_EQ(ProfileReader::Instance(rig.world), reader) << "kept across the load";
    Object* second = rig.world.CreateObject("Second Profiler");
    Ref<Object> secondRef(second);
    second->AddComponent<ProfileReader>();
    rig.Frames(1);
    EXPECT_FALSE(secondRef) << "removed at once";
    EXPECT_EQ(ProfileReader::Instance(rig.world), reader);
    Ref<Text> text = reader->txt;
    reader->GetObject().SetActive(false);
    EXPECT_FALSE(text);
}

}  // namespace
}  // namespace furrow
