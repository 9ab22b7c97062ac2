#pragma once

// A headless world that loads the small test level (tests/data/gameplay/level_test.scene.json):
// a controller with its screens and canvases, two levels per mode, two vehicle models with six
// paint sets, a farmer and a timer, plus recording ads, analytics and network services and a
// sound manager whose clips are named after the sounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameTypes.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelInfo.h"
#include "gameplay/TimerController.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/audio/Audio.h"
#include "platform/device/Network.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/services/Advertising.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/Vehicle.h"
#include "settings_audio/SoundManager.h"
#include "support/Registration.h"
#include "support/SoundService.h"

namespace furrow::test {

// A surviving sound service, as the boot scene would leave one behind, with clips named
// after the sounds the session plays.
inline SoundManager* MakeSoundService(World& world) {
    SoundManager* sm = MakeSoundService(*world.CreateObject("Sound"));
    sm->gamePlayAudioClip = NamedClip("gameplay");
    sm->onButtonAudioClip = NamedClip("button");
    sm->coinPickupAudioClip = NamedClip("coin");
    sm->levelWinAudioClip = NamedClip("levelwin");
    sm->engineStartClip = NamedClip("enginestart");
    sm->typingAudioClip = NamedClip("type");
    return sm;
}

inline void RegisterEverything(Assets& assets) {
    Log::SetEchoToStderr(false);
    RegisterOnce({&RegisterAllTypes});
    RegisterAllAssetLoaders(assets);
}

struct GameplayRig {
    static constexpr float kDt = 0.02f;  // one fixed step per frame

    explicit GameplayRig(bool online = true)
        : GameplayRig("gameplay", "level_test.scene.json", online) {}
    // Another level scene: the folder under tests/data that is its assets folder, and the scene.
    GameplayRig(const std::string& folder, const std::string& scene, bool online)
        : assets(std::make_shared<Assets>(FURROW_TEST_DATA "/" + folder)), world(assets) {
        RegisterEverything(*assets);
        world.SetPreferences(Preferences::InMemory());
        ads = static_cast<RecordingAdvertising*>(
            world.AddSystem<Advertising>(std::make_unique<RecordingAdvertising>()));
        analytics = static_cast<RecordingAnalytics*>(
            world.AddSystem<Analytics>(std::make_unique<RecordingAnalytics>()));
        network = world.AddSystem(std::make_unique<Network>());
        network->SetOverride(online);
        world.AddSystem(std::make_unique<PhysicsWorld>());
        auto backend = std::make_unique<NullAudioBackend>();
        audio = backend.get();
        world.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
        world.AddSystem(std::make_unique<AnimationSystem>());
        world.SetBuildList({scene});
        sound = MakeSoundService(world);
    }

    // The selection the menu hands over; change it before Load.
    SetupSO& Setup() {
        std::vector<std::string> errors;
        setup = assets->Load<SetupSO>("data/setup.asset.json", errors);
        EXPECT_TRUE(errors.empty()) << errors.front();
        return *setup;
    }

    GameManager* Load(int mode = 0, int level = 0, int vehicle = 0) {
        SetupSO& s = Setup();
        s.sModeIndex = mode;
        s.sLevelIndex = level;
        s.sVehicleIndex = vehicle;
        EXPECT_TRUE(world.LoadSceneNow(0)) << world.LastLoadError();
        gm = GameManager::GetInstance(world);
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

    // The farmer steps into the selected vehicle's entry trigger; true once he is in. The
    // trigger then shows the level's vehicle-entry line, a frame later.
    bool GetIn() {
        Object* farmer = gm->Character();
        const Object* entry = gm->Vehicle()->Find("EntryTrigger");
        farmer->SetPosition({entry->Position().x, 0.0f, entry->Position().z});
        for (int i = 0; i < 10 && !gm->hasEntered; ++i) Frames(1);
        return gm->hasEntered;
    }

    Object* Find(const std::string& path) const {
        Object* found = nullptr;
        world.ForEachObject([&](Object& o) {
            if (!found && o.Path() == path) found = &o;
        });
        return found;
    }
    bool Active(const std::string& path) const {
        Object* o = Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->ActiveInHierarchy();
    }
    RigidbodyConstraints Constraints() const {
        return gm->selectedVehicleController->Rigid()->Constraints();
    }
    Preferences& Prefs() { return world.Prefs(); }
    int Plays(const std::string& clip) const { return test::Plays(*audio, clip); }

    std::shared_ptr<Assets> assets;
    World world;
    Asset<SetupSO> setup;
    RecordingAdvertising* ads = nullptr;
    RecordingAnalytics* analytics = nullptr;
    Network* network = nullptr;
    NullAudioBackend* audio = nullptr;
    SoundManager* sound = nullptr;
    GameManager* gm = nullptr;
};

}  // namespace furrow::test
