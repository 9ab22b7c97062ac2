#pragma once

// A headless world that loads the farming test level (tests/data/farming/farm_level.scene.json):
// the session controller with its screens, a tractor carrying a plough (with a spawner) and a
// trailer (with an animator), the farmer, and three levels: a 3 x 2 field from a cell prefab, a
// delivery point, and two fields side by side. Real physics, recording services and a sound
// manager whose clips are named after the sounds.
#include <gtest/gtest.h>

#include <string>

#include "farming/FarmInteraction.h"
#include "farming/FarmableCell.h"
#include "farming/FarmingTool.h"
#include "farming/FinishFarming.h"
#include "farming/GridGenerator.h"
#include "gameplay/GameplayRig.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Slider.h"
#include "presentation/TypeWriterUI.h"

namespace furrow::test {

struct FarmRig {
    static constexpr float kDt = 0.02f;  // one fixed step per frame
    enum Level { kField = 0, kDelivery = 1, kTwoFields = 2 };

    FarmRig() : assets(std::make_shared<Assets>(FURROW_TEST_DATA "/farming")), world(assets) {
        RegisterEverything(*assets);
        Log::SetEchoToStderr(std::getenv("FURROW_TEST_LOG") != nullptr);  // for debugging
        world.SetPreferences(Preferences::InMemory());
        ads = static_cast<RecordingAdvertising*>(
            world.AddSystem<Advertising>(std::make_unique<RecordingAdvertising>()));
        world.AddSystem<Analytics>(std::make_unique<RecordingAnalytics>());
        world.AddSystem(std::make_unique<Network>())->SetOverride(false);
        world.AddSystem(std::make_unique<PhysicsWorld>());
        auto backend = std::make_unique<NullAudioBackend>();
        audio = backend.get();
        world.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
        world.AddSystem(std::make_unique<AnimationSystem>());
        world.SetBuildList({"farm_level.scene.json"});
        MakeSoundService(world);
    }

    GameManager* Load(int level = kField) {
        std::vector<std::string> errors;
        auto setup = assets->Load<SetupSO>("data/setup.asset.json", errors);
        EXPECT_TRUE(errors.empty()) << errors.front();
        setup->sModeIndex = 0;
        setup->sLevelIndex = level;
        setup->sVehicleIndex = 0;
        EXPECT_TRUE(world.LoadSceneNow(0)) << world.LastLoadError();
        gm = GameManager::GetInstance();
        return gm;
    }

    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
    // Steps until the real time has advanced by the given seconds.
    void Seconds(double seconds, float dt = kDt) {
        const double end = world.GetTime().RealtimeSinceStartup() + seconds - 1e-6;
        while (world.GetTime().RealtimeSinceStartup() < end) world.Step(dt);
    }

    Object* Find(const std::string& path) const {
        Object* found = nullptr;
        world.ForEachObject([&](Object& o) {
            if (!found && o.Path() == path) found = &o;
        });
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    Object* Tractor() const { return gm->Vehicle(); }
    FarmingTool* Tool(int index) const {
        Object* o = gm->farmInteraction->farmingTools[static_cast<std::size_t>(index)].Get();
        return o ? o->GetComponent<FarmingTool>() : nullptr;
    }
    // Mounts the implement and shows the level's field as the pick-up does, without driving.
    FarmingTool* Mount(int index) {
        Frames(1);  // the level's start hides the field first
        FarmingTool* tool = Tool(index);
        tool->GetObject().SetActive(true);
        if (Object* area = gm->levelInfo->farmingArea.Get()) area->SetActive(true);
        Frames(4);  // first runs and the tag search
        return tool;
    }
    // Puts an object (and its body) at a place and heading; physics takes it at the next step.
    static void Teleport(Object* o, const glm::vec3& position, float yaw = 0.0f) {
        o->SetPosition(position);
        o->SetEulerAngles({0.0f, yaw, 0.0f});
        if (auto* body = o->GetComponent<RigidBody>()) {
            body->SetVelocity(glm::vec3(0.0f));
            body->SetAngularVelocity(glm::vec3(0.0f));
        }
    }
    // The farmer steps into the tractor's entry trigger; true once he is in.
    bool EnterTractor() {
        Object* farmer = gm->Character();
        const Object* entry = Tractor()->Find("EntryTrigger");
        Teleport(farmer, {entry->Position().x, 0.0f, entry->Position().z});
        for (int i = 0; i < 10 && !gm->hasEntered; ++i) Frames(1);
        return gm->hasEntered && !farmer->ActiveInHierarchy();
    }
    // The objective box's OK button.
    void OkDialogue() { gm->OnObjectiveOKButton(); }
    // The line the objective box shows (or types) now.
    std::string Objective() const {
        return Find("UI/DialogueCanvas/ObjectiveContainer/ObjectiveText")
            ->GetComponent<TypeWriterUI>()
            ->writer;
    }
    // The engine start button, then its 1.5 s sequence.
    void StartEngine() {
        Find("UI/InGameScreen/EngineStart")->GetComponent<Button>()->Press();
        Seconds(1.6);
    }
    static void Working(FarmingTool* tool, bool on) {
        tool->GetObject().GetComponent<BoxCollider>()->SetEnabled(on);
    }
    Slider& Bar() const { return *gm->farmingProgress; }
    // The active cells of the level's fields, in hierarchy order.
    std::vector<FarmableCell*> Cells() const {
        std::vector<FarmableCell*> out;
        for (Object* o : world.FindObjectsWithTag("Grid"))
            out.push_back(o->GetComponent<FarmableCell>());
        return out;
    }
    int Copies(const std::string& name) const {
        int n = 0;
        world.ForEachObject([&](Object& o) { n += o.Name() == name && !o.Parent(); });
        return n;
    }
    int Plays(const std::string& clip) const { return test::Plays(*audio, clip); }

    std::shared_ptr<Assets> assets;
    World world;
    RecordingAdvertising* ads = nullptr;
    NullAudioBackend* audio = nullptr;
    GameManager* gm = nullptr;
};

}  // namespace furrow::test
