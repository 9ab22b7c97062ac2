// The sandbox scene as the game runs it headless, with every system the game wires: it loads and
// draws, the keyboard and the on-screen pedals and wheel drive its tractor, and a tap on its
// button changes the status text. Input goes in where a window's events would.
#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "DrawnScene.h"
#include "app/GameSystems.h"
#include "app/GameTypes.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Frustum.h"
#include "platform/render/Graphics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Advertising.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/Vehicle.h"
#include "support/Registration.h"

namespace furrow::test {
namespace {

// Time moves here only when a test calls the world's Step, so each check follows one pattern: put
// input in, step the world, then read the result from the vehicle, the shared vehicle inputs or
// the interface's draw data. The fixture builds a world and its systems anew for each test, loads
// the scene and lets the tractor settle before noting where it starts. Rendering goes to a null
// device that keeps copies, which lets the drawn objects be compared with those the scene holds.
constexpr float kDt = 1.0f / 60.0f;
constexpr std::int64_t kTouchScreen = 7;  // any device number: the test's touch screen

// Degrees from +z towards +x, between -180 and 180: a forward of (0, 0, 1) gives 0 and (1, 0, 0)
// gives 90. A turn past 180 comes out negative, so the tests here keep their turns short.
float HeadingOf(const Object& o) {
    const glm::vec3 f = o.Forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

// The raw pointers own nothing: they reach into the world and its systems and are good only until
// TearDown resets those.
class Sandbox : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        test::RegisterOnce({&RegisterAllTypes});
        // The process id keeps test runs going on at the same time out of each other's data.
        dataDir = std::filesystem::temp_directory_path() /
                  ("furrow-sandbox-" + std::to_string(::getpid()));
        auto assets = std::make_shared<Assets>(FURROW_SOURCE_DIR "/assets");
        RegisterAllAssetLoaders(*assets);
        world = std::make_unique<World>(assets);
        auto device = std::make_unique<NullRenderDevice>();
        device->KeepCopies(true);
        // Taken before the move below, which leaves the local pointer null.
        this->device = device.get();
        systems = std::make_unique<GameSystems>(*world, dataDir, nullptr, std::move(device), 1);
        // A fatal failure here skips the test body, but TearDown still runs, so it must cope with
        // members that were never set.
        ASSERT_TRUE(world->LoadSceneFileNow("scenes/sandbox.scene.json")) << world->LastLoadError();
        input = world->GetSystem<Input>();
        tractor = world->FindFirst<VehicleController>();
        ASSERT_NE(tractor, nullptr);
        Seconds(0.5f);  // settled on its wheels
        start = tractor->GetObject().Position();
    }
    void TearDown() override {
        // The systems were built on a reference to the world, so they go first; the folder goes
        // once neither is left to use it.
        systems.reset();
        world.reset();
        std::filesystem::remove_all(dataDir);
    }

    void Seconds(float s) {
        // Rounded, not cut off: 0.1 s divided by the float step may land just under 6, and
        // truncating would then lose a step.
        for (int i = 0; i < static_cast<int>(std::lround(s / kDt)); ++i) world->Step(kDt);
    }
    // The centre of an interface element in window pixels (y down), where a finger would go.
    glm::vec2 CentreOf(const char* name) const {
        Object* o = world->FindObject(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return {};
        const glm::vec2 c = o->GetComponent<RectTransform>()->ScreenRect().Center();
        // ScreenRect counts y upwards, so it is flipped in a window 720 high: a centre 100 above
        // the bottom becomes y 620.
        return {c.x, 720.0f - c.y};
    }
    // Signed and along z only: backing up lowers it and sideways movement does not count.
    float Travelled() const { return tractor->GetObject().Position().z - start.z; }

    std::filesystem::path dataDir;
    std::unique_ptr<World> world;
    std::unique_ptr<GameSystems> systems;
    NullRenderDevice* device = nullptr;
    Input* input = nullptr;
    VehicleController* tractor = nullptr;
    glm::vec3 start{0.0f};
};

TEST_F(Sandbox, LoadsWithEverySystemAndDrawsTheSceneAndItsInterface) {
    const RenderFrame& f = systems->GetGraphics().LastFrame();
    ASSERT_EQ(f.cameraCount, 1u);
    EXPECT_GT(f.lighting.lightColor.r, 0.0f);
    EXPECT_TRUE(f.lighting.fog);
    // Everything in view is drawn (whole chunks are: some out of view too), nothing else.
    const Frustum view(f.cameras[0].projection * f.cameras[0].view);
    // A multiset, so that two objects with the same description must both be drawn.
    std::multiset<std::string> inView;
    for (MeshRenderer* r : world->FindAll<MeshRenderer>())
        if (r->IsActiveAndEnabled() && view.Sees(r->GetObject().Position(), r->BoundingRadius())) {
            const Material* m = r->SharedMaterial();
            // The renderer's own colour wins over its material's, and white stands in where there
            // is no material.
            inView.insert(Describe(r->GetObject().LocalToWorld(), r->OverridesColor() ? r->Color()
                                                                  : m                 ? m->color
                                                                      : glm::vec4(1)));
        }
    const auto drawn = Drawn(systems->GetGraphics(), *device);
    EXPECT_GE(inView.size(), 20u);
    std::multiset<std::string> missing;
    // Needs both ranges sorted, which multisets are. Copies count: three in view and two drawn
    // leave one missing.
    std::set_difference(inView.begin(), inView.end(), drawn.begin(), drawn.end(),
                        std::inserter(missing, missing.end()));
    EXPECT_TRUE(missing.empty()) << *missing.begin();
    // Only this direction is checked, since objects out of view may rightly be left undrawn.
    EXPECT_EQ(Difference(drawn, ThereToDraw(*world)).find("drawn but not there"),
              std::string::npos);
    EXPECT_FALSE(f.cameras[0].sprites.empty()) << "smoke and the guidance line";
    EXPECT_GT(systems->Ui().DrawData()->TotalVtxCount, 0);
    EXPECT_EQ(systems->Ui().CanvasDrawLists().size(), 2u) << "the sandbox's and the controls'";

    VehicleSceneRegistry& registry = VehicleSceneRegistry::Of(*world);
    EXPECT_EQ(registry.ActivePlayerVehicle(), tractor);
    ASSERT_NE(registry.ActivePlayerCamera(), nullptr);
    EXPECT_EQ(registry.ActiveMainCamera()->GetObject().Tag(), "MainCamera");
    EXPECT_EQ(tractor->GroundedWheelCount(), 4);
    EXPECT_TRUE(tractor->EngineRunning());
    EXPECT_NEAR(tractor->Speed(), 0.0f, 0.5f) << "standing still without controls";
}

TEST_F(Sandbox, TheKeyboardDrivesTheTractorAndTheCameraFollows) {
    input->PressKey(Key::W);
    Seconds(2.0f);
    EXPECT_GT(Travelled(), 3.0f);
    EXPECT_GT(tractor->Speed(), 5.0f);
    const Object& camera = VehicleSceneRegistry::Of(*world).ActiveMainCamera()->GetObject();
    EXPECT_LT(camera.Position().z, tractor->GetObject().Position().z - 5.0f) << "behind it";

    // W is still held, so the tractor turns under power.
    input->PressKey(Key::D);
    Seconds(1.5f);
    EXPECT_GT(HeadingOf(tractor->GetObject()), 10.0f) << "turned right";
    input->ReleaseKey(Key::W);
    input->ReleaseKey(Key::D);
    // Read before the next step, so letting go of the keys has not slowed it yet.
    const float cruising = tractor->Speed();
    input->PressKey(Key::S);
    Seconds(0.5f);
    EXPECT_LT(tractor->Speed(), cruising - 3.0f) << "S brakes";
    Seconds(3.0f);
    EXPECT_LT(tractor->Speed(), -2.0f) << "and, held at a stop, backs up";
}

TEST_F(Sandbox, FingersOnThePedalsAndTheWheelDriveTheTractor) {
    const glm::vec2 gas = CentreOf("Gas Pedal");
    const glm::vec2 wheel = CentreOf("Steering Wheel");
    input->PressFinger(kTouchScreen, 0, gas);
    Seconds(1.0f);
    EXPECT_EQ(VehicleInputs::Of(*world).throttle, 1.0f);
    EXPECT_GT(Travelled(), 1.0f);

    // A second finger turns the wheel to the right while the first holds the gas.
    input->PressFinger(kTouchScreen, 1, wheel);
    // A step between press and move lets the wheel take the finger at its centre before the drag
    // starts.
    world->Step(kDt);
    input->MoveFinger(kTouchScreen, 1, wheel + glm::vec2(120, 0));
    Seconds(1.5f);
    EXPECT_GT(VehicleInputs::Of(*world).steer, 0.5f);
    EXPECT_EQ(VehicleInputs::Of(*world).throttle, 1.0f);
    EXPECT_GT(HeadingOf(tractor->GetObject()), 10.0f);

    input->ReleaseFinger(kTouchScreen, 0, gas);
    input->ReleaseFinger(kTouchScreen, 1, wheel + glm::vec2(120, 0));
    // Time for the controls to return to rest before they are compared with untouched ones.
    Seconds(0.5f);
    EXPECT_EQ(VehicleInputs::Of(*world), VehicleInputs{}) << "let go: nothing stays held";
    const float rolling = tractor->Speed();
    input->PressFinger(kTouchScreen, 0, CentreOf("Brake Pedal"));
    Seconds(0.5f);
    EXPECT_LT(tractor->Speed(), rolling - 1.0f) << "the brake pedal slows it";
}

TEST_F(Sandbox, ATapOnTheButtonChangesTheStatusText) {
    const Text* status = world->FindObject("Status")->GetComponent<Text>();
    ASSERT_EQ(status->text, "Tap the button");
    const glm::vec2 button = CentreOf("Button");
    input->PressFinger(kTouchScreen, 0, button);
    // Two steps with the finger down, then one after the release, by which the text must have
    // changed.
    Seconds(2 * kDt);
    input->ReleaseFinger(kTouchScreen, 0, button);
    world->Step(kDt);
    EXPECT_EQ(status->text, "Button pressed");
    EXPECT_NEAR(tractor->Speed(), 0.0f, 0.5f) << "the button drives nothing";
}

// The house advertising draws its placeholders over the game and takes them away again.
TEST_F(Sandbox, HouseAdsDrawOverTheInterfaceWhileShown) {
    auto* ads = world->GetSystem<Advertising>();
    ASSERT_NE(ads, nullptr);
    Seconds(0.1f);
    const int plain = systems->Ui().DrawData()->TotalVtxCount;
    ads->ShowBanner(Banner::SmallTop);
    ads->ShowBanner(Banner::AdaptiveTop);
    Seconds(0.1f);
    const int withBanners = systems->Ui().DrawData()->TotalVtxCount;
    EXPECT_GT(withBanners, plain);
    ads->HideAllBanners();
    Seconds(0.1f);
    // An exact match works because nothing else in the interface changes between the two counts.
    EXPECT_EQ(systems->Ui().DrawData()->TotalVtxCount, plain);
}

}  // namespace
}  // namespace furrow::test
