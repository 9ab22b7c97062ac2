/*
 * Checks singleton lookup across scene changes and quitting, an event raised on every third frame,
 * and data assets read from JSON. The fixture fills a temporary asset folder with a build list and
 * one level that holds a controller and a tick manager. The world tests build a World on that
 * folder and load scene 0 before they look anything up or step time. The asset test writes further
 * files and loads them straight from the folder, with no world.
 */
#include <gtest/gtest.h>

#include "core/GameData.h"
#include "core/MovePathUpdateManager.h"
#include "core/PrefKeys.h"
#include "core/Singleton.h"
#include "platform/engine/Log.h"
#include "platform/render/Graphics.h"
#include "support/Registration.h"
#include "support/TempAssets.h"

namespace furrow {

class TestController : public Singleton<TestController> {
public:
    // This string has to match the "type" in the level file, and it is also the name expected for
    // the object GetInstance creates.
    static void Register() { RegisterType<TestController>("TestController"); }
};

namespace {

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        // Scene files name their component types as strings, so the types must be known before a
        // load. The render loaders go to this test's own asset folder and are therefore added in
        // each SetUp.
        test::RegisterOnce({&RegisterRenderTypes, &RegisterCoreTypes, &TestController::Register});
        RegisterRenderLoaders(*files.Get());
        files.Write("build.json", R"({"scenes": ["level.scene.json"]})");
        files.Write("level.scene.json",
                    R"({"objects": [{"name": "Ctl", "components": [{"type": "TestController"}]},
                                    {"name": "Tick", "components": [{"type": "MovePathUpdateManager"}]}]})");
    }
    // A fixture member, so the folder outlives the World that a test body builds on it.
    test::TempAssets files;
};

TEST_F(CoreTest, GetInstanceCachesFindsTheNewSceneAndCreatesOnlyWhenMissing) {
    World world(files.Get());
    world.SetBuildList({"level.scene.json"});
    ASSERT_TRUE(world.LoadSceneNow(0));
    TestController* first = TestController::GetInstance(world);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetObject().Name(), "Ctl");
    // The first one found is kept: a second controller is not picked up, not even when a new
    // search would find it first (the cached one's object switched off).
    world.CreateObject("Other")->AddComponent<TestController>();
    first->GetObject().SetActive(false);
    EXPECT_EQ(TestController::GetInstance(world), first);
    first->GetObject().SetActive(true);

    // Unlike the raw pointer, a Ref can be tested after its target dies. From the reload on, first
    // must not be dereferenced.
    Ref<TestController> firstRef(first);
    world.ReloadActiveScene();
    world.Step(0.02f);
    TestController* second = TestController::GetInstance(world);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(firstRef) << "the old scene's controller died with it";
    EXPECT_EQ(second->GetObject().Name(), "Ctl");

    // A scene without one gets a bare controller on an object named after the type.
    files.Write("empty.scene.json", R"({"objects": []})");
    ASSERT_TRUE(world.LoadSceneFileNow("empty.scene.json"));
    TestController* made = TestController::GetInstance(world);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetObject().Name(), "TestController");

    world.Quit();
    // Null comes back although the controller made above still exists, as the count of one on the
    // next line shows.
    EXPECT_EQ(TestController::GetInstance(world), nullptr);
    EXPECT_EQ(world.FindAll<TestController>().size(), 1u) << "nothing created while quitting";
}

TEST_F(CoreTest, UpdateTickRaisesOnEveryThirdFrame) {
    World world(files.Get());
    world.SetBuildList({"level.scene.json"});
    ASSERT_TRUE(world.LoadSceneNow(0));
    std::vector<std::int64_t> ticks;
    int leaverCalls = 0;
    // Declared after ticks, which its callback writes to, so the subscription is destroyed before
    // the vector.
    const Subscription ticking = MovePathUpdateManager::OnUpdate.Listen(
        [&] { ticks.push_back(world.GetTime().FrameCount()); });
    // Declared apart from its assignment because the callback captures it by reference and resets
    // it. That removes a listener while the event is being raised, which must neither upset the
    // raise nor let the callback run at the later ticks.
    Subscription leaver;
    leaver = MovePathUpdateManager::OnUpdate.Listen([&] {
        ++leaverCalls;
        leaver.Reset();
    });
    // Eleven frames reach ticks 3, 6 and 9 and stop just short of 12.
    for (int i = 0; i < 11; ++i) world.Step(0.02f);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{3, 6, 9}));
    EXPECT_EQ(leaverCalls, 1);
}

TEST_F(CoreTest, DataAssetsLoadFromFilesAndPrefKeysAreBuiltAsStored) {
    files.Write("tex/paint.texture.json",
                R"({"type": "Texture", "fields": {"kind": "Stripes", "colorA": [1, 0, 0]}})");
    files.Write("mat/body.material.json",
                R"({"type": "Material", "fields": {"mainTexture": "tex/paint.texture.json"}})");
    files.Write("paint.asset.json", R"({"type": "TextureMaterialSO", "fields": {
        "texture2D": "tex/paint.texture.json", "material": "mat/body.material.json"}})");
    files.Write("tool.asset.json", R"({"type": "EngineCameraSO", "fields": {
        "toolIndex": 2, "maxEngineTorque": [900, 2200], "cameraTPSDistance": 9.5}})");
    files.Write(
        "mode.asset.json",
        R"({"type": "LevelSelectSO", "fields": {"totalLevels": 5, "prefName": "FarmLevels"}})");
    // The three loads share one error list. It must still be empty when the mismatched load runs
    // below, or the count of one would not hold.
    std::vector<std::string> errors;
    auto paint = files.Get()->Load<TextureMaterialSO>("paint.asset.json", errors);
    auto tool = files.Get()->Load<EngineCameraSO>("tool.asset.json", errors);
    auto mode = files.Get()->Load<LevelSelectSO>("mode.asset.json", errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    // The texture is reached by two routes, directly and through the material, and both must give
    // the same object rather than two equal copies.
    EXPECT_EQ(paint->material->mainTexture.Get(), paint->texture2D.Get()) << "one texture, shared";
    EXPECT_EQ(paint->texture2D->kind, Texture::Kind::Stripes);
    EXPECT_EQ(tool->maxEngineTorque, glm::vec2(900, 2200));
    EXPECT_EQ(mode->prefName, "FarmLevels");

    // The file has already loaded well as an EngineCameraSO, so a success under one type must not
    // satisfy a request for another.
    auto wrong = files.Get()->Load<SetupSO>("tool.asset.json", errors);
    EXPECT_FALSE(wrong);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("expected an asset of type SetupSO"), std::string::npos);

    // Prefix and number are joined with no separator or padding, and zero is written out. A change
    // in this form would no longer find values stored under the old keys.
    EXPECT_EQ(PrefKeys::VehicleOwned(12), "Vehicles12");
    EXPECT_EQ(PrefKeys::VehicleOwned(0), "Vehicles0");
}

}  // namespace
}  // namespace furrow
