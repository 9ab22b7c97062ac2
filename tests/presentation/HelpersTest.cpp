// The small camera and tap helpers and the performance overlay.
#include <gtest/gtest.h>

#include <regex>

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

// Degrees about the vertical axis: 0 faces +Z and 90 faces +X, which is why x comes first in
// atan2. Any tilt up or down is ignored.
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
    // Set after the component is added but before the first frame, which is early enough because
    // the choice is read at the first run.
    once->AddComponent<LookAtCamera>()->lookOnlyOnAwake = true;
    rig.Frames(1);
    EXPECT_NEAR(Heading(*follows), 0.0f, 1e-3f);
    EXPECT_NEAR(Heading(*once), 0.0f, 1e-3f);
    // From the origin the camera is now due +X, so a follower has to turn from 0 to 90 degrees.
    camera->SetPosition({10, 0, 0});
    rig.Frames(1);
    EXPECT_NEAR(Heading(*follows), 90.0f, 1e-3f);
    EXPECT_NEAR(Heading(*once), 0.0f, 1e-3f) << "keeps the heading of its first run";
}

// The rig the scene names, else the one on the utility's own object, found at its first run.
TEST(CameraBlendUtility, SetsTheBlendTimeOfTheRigItNamesOrTheOneOnItsObject) {
    FrontendRig rig;
    Object* o = rig.world.CreateObject("Brain");
    auto* own = o->AddComponent<CameraBlendRig>();
    auto* fallback = o->AddComponent<CameraBlendUtility>();
    Object* other = rig.world.CreateObject("Other Brain");
    auto* named = other->AddComponent<CameraBlendRig>();
    Object* u = rig.world.CreateObject("Utility");
    u->AddComponent<CameraBlendRig>();
    auto* pointed = u->AddComponent<CameraBlendUtility>();
    pointed->cameraBrain = named;
    Object* none = rig.world.CreateObject("Nothing");
    none->AddComponent<CameraBlendUtility>();
    rig.Frames(1);
    EXPECT_EQ(fallback->cameraBrain.Get(), own);
    EXPECT_EQ(SendMessage(*o, "ChangeBlendTime", 0.75f), 1);
    EXPECT_EQ(own->defaultBlend, 0.75f);
    EXPECT_EQ(SendMessage(*u, "ChangeBlendTime", 1.5f), 1);
    EXPECT_EQ(named->defaultBlend, 1.5f);
    EXPECT_NE(u->GetComponent<CameraBlendRig>()->defaultBlend, 1.5f);
    LogCapture log;
    EXPECT_EQ(SendMessage(*none, "ChangeBlendTime", 2.0f), 1);
    EXPECT_EQ(log.Count("has no camera rig"), 1);
}

// A camera looking along +Z at a cube tagged "cube" and a crate tagged otherwise, both under
// the middle of a 1280x720 screen: the cube to the left, the crate to the right.
struct Showroom {
    explicit Showroom(FrontendRig& r) : rig(r) {
        // The physics system joins the world before the boxes are made, as a tap is matched to
        // their colliders.
        rig.world.AddSystem(std::make_unique<PhysicsWorld>());
        Object* camera = rig.world.CreateObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
        cube = Box("Cube", {-2, 0, 10}, "cube");
        crate = Box("Crate", {2, 0, 10}, "crate");
        rig.world.CreateObject("Tap")->AddComponent<DetectTouchInput>();
        // Lets the camera, the colliders and the tap detector settle in before a finger goes down.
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
    // The turner ends the selection with the touch; switched off, it keeps it, and the next
    // tap on the cube is what clears it.
    s.cube->SetEnabled(false);
    rig.input->ReleaseFinger(1, 0, cubeAt);
    rig.Frames(1);
    ASSERT_TRUE(s.cube->isActive);
    s.Press(cubeAt);
    EXPECT_FALSE(s.cube->isActive) << "a second tap clears the selection";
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
    }
    std::string Shown() const { return reader->txt ? reader->txt->text : ""; }
    // Frames of a steady rate whose frame time is whole microseconds (50 and 25 a second).
    void Steady(int fps, int frames) {
        for (int i = 0; i < frames; ++i) rig.world.Step(1.0f / static_cast<float>(fps));
    }
    std::string FirstLines() const { return Shown().substr(0, Shown().find("\n\n")); }

    FrontendRig rig;
    ProfileReader* reader = nullptr;
};

// The reader's first run is in the first frame (0.02 s); the first refresh is the first frame
// more than a second after it, and its rate counts that first frame's time too.
TEST_F(Overlay, RefreshesAboutOnceASecondWithTheFrameTimeAndTheDevice) {
    Steady(50, 51);
    EXPECT_EQ(Shown(), "") << "a second after the first run, not yet more";
    Steady(50, 1);
    EXPECT_EQ(FirstLines(), "Time : 20 ms \nCurrent FPS: 50     AvgFPS: 50");
    const std::string t = Shown();
    EXPECT_NE(t.find("\n\nCPU : Test CPU \nCPU Count : 8\nCPU Freq : 2400mhz\nQuality : 1\n"
                     "OS : Linux 6.1\n\nTotal Memory : 7936mb\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("mb\n\nGPU : Test GPU\nTotal GPU Memory : 2048mb"), std::string::npos) << t;
    EXPECT_EQ(t.substr(t.size() - 6), "2048mb") << "no line feed at the end";
    EXPECT_EQ(rig.screen->SleepTimeoutSetting(), SleepTimeout::NeverSleep);
    EXPECT_EQ(reader->txt->GetObject().Parent()->Name(), "FPS Display");
    // Beside it, what the memory goes on.
    const Object* memory = rig.world.FindObject("Memory Display");
    ASSERT_TRUE(memory);
    const std::string kinds = memory->GetComponentInChildren<Text>()->text;
    EXPECT_EQ(kinds.rfind("Meshes : ", 0), 0u) << kinds;
    for (const char* kind : {"mb  Textures : ", "mb  Sounds : ", "mb  Physics : "})
        EXPECT_NE(kinds.find(kind), std::string::npos) << kinds;

    // The allocator's figures in whole mebibytes, each under its own label.
    const AllocatorMemory heap = DeviceInfo::HeapMemory();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(t, m,
                                  std::regex("\nTotalAllocatedMemory : (\\d+)mb\nTotalReserved"
                                             "Memory : (\\d+)mb\nTotalUnusedReservedMemory : "
                                             "(\\d+)mb\n\nGPU")))
        << t;
    const std::uint64_t allocated = std::stoull(m[1]), reserved = std::stoull(m[2]),
                        unused = std::stoull(m[3]);
    constexpr std::uint64_t kMb = 1048576;
    EXPECT_NEAR(static_cast<double>(allocated), static_cast<double>(heap.allocatedBytes / kMb), 4);
    EXPECT_NEAR(static_cast<double>(reserved), static_cast<double>(heap.reservedBytes / kMb), 4);
    EXPECT_NEAR(static_cast<double>(unused), static_cast<double>(heap.unusedReservedBytes / kMb),
                4);
    EXPECT_GE(reserved, allocated);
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
    Steady(50, 52);
    rig.world.GetTime().SetTimeScale(0.0f);
    Steady(25, 25);
    EXPECT_EQ(FirstLines(), "Time : 20 ms \nCurrent FPS: 50     AvgFPS: 50");
    Steady(25, 1);  // a second after the last refresh, and one frame more
    EXPECT_EQ(FirstLines(), "Time : 40 ms \nCurrent FPS: 25     AvgFPS: 37.5");
}

TEST_F(Overlay, OneReaderPerProcessAcrossScenesAndItsDisplayGoesWhenItIsSwitchedOff) {
    Steady(50, 52);
    ASSERT_TRUE(reader->txt);
    ASSERT_TRUE(rig.world.LoadSceneNow(0)) << rig.world.LastLoadError();
    ASSERT_EQ(ProfileReader::Instance(rig.world), reader) << "kept across the load";
    EXPECT_NE(rig.world.FindObject("FPS Display"), nullptr) << "kept across the load";
    Object* second = rig.world.CreateObject("Second Profiler");
    Ref<Object> secondRef(second);
    second->AddComponent<ProfileReader>();
    rig.Frames(1);
    EXPECT_FALSE(secondRef) << "removed at once";
    EXPECT_EQ(ProfileReader::Instance(rig.world), reader);

    Ref<Text> text = reader->txt;
    Ref<Object> display(rig.world.FindObject("FPS Display"));
    reader->GetObject().SetActive(false);
    EXPECT_FALSE(text);
    EXPECT_FALSE(display) << "the canvas goes with its text";
    reader->GetObject().SetActive(true);
    Steady(50, 51);
    EXPECT_NE(rig.world.FindObject("FPS Display"), nullptr) << "made again at the next refresh";
}

}  // namespace
}  // namespace furrow
