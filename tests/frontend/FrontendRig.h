/*
 * Gives menu tests a world that moves only when they step it. The constructor adds the systems,
 * then builds the sound service, and keeps plain pointers to them. A test injects input or taps an
 * element, runs Frames or Seconds, and reads the result from the recorders, the audio backend or
 * the scene. TimedStates supplies animator controllers for code that waits on an animation's
 * length.
 */
#pragma once

// A headless world for the menu's components, built in code: recording ads, analytics and
// network, a null audio device with a sound service whose clips are named after their sounds,
// animation, an interface, input and an in-memory preference store.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/GameTypes.h"
#include "frontend/MenuManager.h"
#include "frontend/MenuScreens.h"
#include "platform/animation/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Network.h"
#include "platform/device/Screen.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/input/Input.h"
#include "platform/render/Graphics.h"
#include "platform/services/Advertising.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Ui.h"
#include "settings_audio/SoundManager.h"
#include "support/Registration.h"
#include "support/SoundService.h"

namespace furrow::test {

// An animator state of a fixed length that animates nothing.
inline std::shared_ptr<AnimatorController> TimedStates(
    std::initializer_list<std::pair<const char*, float>> states) {
    // Each clip gets a length and no curves, so a state takes time but moves nothing. {{"Open",
    // 0.5f}} gives one layer with a single state that lasts half a second.
    auto controller = std::make_shared<AnimatorController>();
    AnimatorLayer layer;
    layer.name = "Base";
    for (const auto& [name, length] : states) {
        auto clip = std::make_shared<AnimationClip>();
        clip->length = length;
        AnimatorState s;
        s.name = name;
        s.clip = clip;
        layer.states.push_back(s);
    }
    controller->layers.push_back(layer);
    return controller;
}

struct FrontendRig {
    static constexpr float kDt = 0.02f;

    // The online argument fixes the network's answer through an override, so tests do not depend
    // on the machine's real connection.
    explicit FrontendRig(bool online = true)
        : assets(std::make_shared<Assets>(FURROW_TEST_DATA "/frontend")), world(assets) {
        Log::SetEchoToStderr(false);
        RegisterOnce({&RegisterAllTypes});
        world.SetPreferences(Preferences::InMemory());
        // Added under the base type, so code that asks the world for Advertising finds the
        // recorder. The cast back is valid because a recorder is exactly what was passed in.
        // Analytics works the same way.
        ads = static_cast<RecordingAdvertising*>(
            world.AddSystem<Advertising>(std::make_unique<RecordingAdvertising>()));
        analytics = static_cast<RecordingAnalytics*>(
            world.AddSystem<Analytics>(std::make_unique<RecordingAnalytics>()));
        network = world.AddSystem(std::make_unique<Network>());
        network->SetOverride(online);
        input = world.AddSystem(std::make_unique<Input>());
        screen = world.AddSystem(std::make_unique<Screen>());
        device = world.AddSystem(std::make_unique<DeviceInfo>(DeviceFacts{}));
        ui = world.AddSystem(std::make_unique<UiSystem>());
        auto backend = std::make_unique<NullAudioBackend>();
        // The pointer has to be taken before the move below, which leaves the unique_ptr empty.
        audio = backend.get();
        world.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
        world.AddSystem(std::make_unique<AnimationSystem>());
        graphics =
            world.AddSystem(std::make_unique<Graphics>(std::make_unique<NullRenderDevice>()));
        sound = MakeSoundService();
    }

    // This member hides the free function of the same name, so the call inside needs its test::
    // prefix; Plays does the same. The map and the manager are given the same clips, so
    // Plays("button") counts plays of the manager's button sound.
    SoundManager* MakeSoundService() {
        SoundManager* sm = test::MakeSoundService(*world.CreateObject("Sound"));
        for (const char* name : {"button", "menu", "scroll", "purchase", "purchasefailed", "fall"})
            Clips()[name] = NamedClip(name);
        sm->onButtonAudioClip = Clips()["button"];
        sm->menuAudioClip = Clips()["menu"];
        sm->scrollRectAudioClip = Clips()["scroll"];
        sm->purchaseAudioClip = Clips()["purchase"];
        sm->purchaseFaliedClip = Clips()["purchasefailed"];
        sm->fallAudioClip = Clips()["fall"];
        return sm;
    }
    // Indexing with a name that was never filled in adds an empty clip, as std::map does.
    std::map<std::string, Clip>& Clips() { return clips; }

    // Plays of the clip of that name seen by the audio device (one-shots and restarts).
    int Plays(const std::string& clip) const { return test::Plays(*audio, clip); }

    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
    // Steps until the real time has advanced by the given seconds.
    void Seconds(double seconds, float dt = kDt) {
        // The small margin absorbs rounding. Five steps of 0.02 may add up to slightly less than
        // 0.1, and without it a sixth would run. The step must be above zero, or the loop would
        // not end.
        const double end = world.GetTime().RealtimeSinceStartup() + seconds - 1e-6;
        while (world.GetTime().RealtimeSinceStartup() < end) world.Step(dt);
    }

    // A pointer put down on the element's centre and lifted two frames later.
    void Tap(const Object& element) {
        // The position is read once, so the lift lands where the press did even if the element
        // moves in between. A failed check leaves only this function; the calling test carries on.
        const auto* rt = element.GetComponent<RectTransform>();
        ASSERT_NE(rt, nullptr) << element.Path();
        const glm::vec2 at = rt->ScreenRect().Center();
        ui->InjectPointer({1, PointerSample::Phase::Down, at});
        Frames(2);
        ui->InjectPointer({1, PointerSample::Phase::Up, at});
        Frames(1);
    }

    Preferences& Prefs() { return world.Prefs(); }

    // Must stay declared before world: members are initialised in this order, and world is built
    // from assets.
    std::shared_ptr<Assets> assets;
    World world;
    // The world owns the systems behind these pointers, so they must not be deleted or used once
    // the rig is gone.
    RecordingAdvertising* ads = nullptr;
    RecordingAnalytics* analytics = nullptr;
    Network* network = nullptr;
    Input* input = nullptr;
    Screen* screen = nullptr;
    DeviceInfo* device = nullptr;
    UiSystem* ui = nullptr;
    Graphics* graphics = nullptr;
    NullAudioBackend* audio = nullptr;
    SoundManager* sound = nullptr;
    std::map<std::string, Clip> clips;
};

}  // namespace furrow::test
