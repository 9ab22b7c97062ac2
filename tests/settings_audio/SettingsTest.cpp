// The settings panel: first-run defaults by device memory, later starts, volumes and mutes,
// control schemes, quality and tabs.
#include <gtest/gtest.h>

#include "core/PrefKeys.h"
#include "frontend/MenuFixture.h"
#include "platform/vehicle/VehicleSettings.h"
#include "settings_audio/Settings.h"

namespace furrow {
namespace {

using test::FrontendRig;

// A panel with every look, tab and slider, on an object that starts inactive.
struct Panel {
    // The device facts are set before the Settings component exists, so its start already sees
    // them. Defaults stand for an ordinary device: 4096 MB, nothing measured.
    explicit Panel(FrontendRig& r, int memoryMb = 4096, int ceiling = -1) : rig(r) {
        DeviceFacts facts;
        facts.systemMemoryMb = memoryMb;
        facts.graphicsCeiling = ceiling;
        rig.device->SetFacts(facts);
        World& w = rig.world;
        root = w.CreateObject("Settings");
        // The object goes inactive before the component is added, so the sliders and looks below
        // are wired by the time Start() shows the panel.
        root->SetActive(false);
        settings = root->AddComponent<Settings>();
        auto look = [&](const char* name) { return Ref<Object>(w.CreateObject(name, root)); };
        // The maximum is set before the value, so that 150 of 300 is in range when it arrives.
        // Setting it without notice keeps the slider's handler out of the setup.
        auto slider = [&](const char* name, float value, float max) {
            Object* o = w.CreateObject(name, root);
            o->AddComponent<RectTransform>();
            auto* s = o->AddComponent<Slider>();
            s->maxValue = max;
            s->SetValueWithoutNotify(value);
            return s;
        };
        Settings& s = *settings;
        // These scene values matter to the tests: a first run stores 0.8 and 0.6 as BGVolume and
        // SFXVolume.
        s.musicSlider = slider("Music", 0.8f, 1.0f);
        s.sfxSlider = slider("Effects", 0.6f, 1.0f);
        s.cameraFarSlider = slider("Far", 150.0f, 300.0f);
        // A created look starts active, so a pair reads "11" until the panel has set it. The
        // joystick looks and choice are left unset here, and a test that wants them must add them
        // before Start().
        for (Ref<Object>* f : {&s.s_SFX_ON,
                               &s.us_SFX_ON,
                               &s.s_SFX_OFF,
                               &s.us_SFX_OFF,
                               &s.s_Music_ON,
                               &s.us_Music_ON,
                               &s.s_Music_OFF,
                               &s.us_Music_OFF,
                               &s.s_Arrow,
                               &s.us_Arrow,
                               &s.s_Steering,
                               &s.us_Steering,
                               &s.s_Tilt,
                               &s.us_Tilt,
                               &s.s_Smooth,
                               &s.us_Smooth,
                               &s.s_Balance,
                               &s.us_Balance,
                               &s.s_HD,
                               &s.us_HD,
                               &s.volumePanel,
                               &s.controlPanel,
                               &s.graphicsPanel,
                               &s.s_Volume,
                               &s.us_Volume,
                               &s.s_Control,
                               &s.us_Control,
                               &s.s_Graphic,
                               &s.us_Graphic,
                               &s.s_Highlight_ON,
                               &s.us_Highlight_ON,
                               &s.s_Highlight_OFF,
                               &s.us_Highlight_OFF})
            *f = look("look");
        // With both flags on, a first run picks the quality level and the anti-aliasing from the
        // device facts.
        s.useAutoDetectGraphicsSettings = s.useAutoSetAA = true;
    }
    // The panel's start, in the frame after it is shown.
    void Start() {
        root->SetActive(true);
        rig.Frames(1);
    }
    // "10" per pair: selected shown, unselected hidden.
    static std::string Looks(std::initializer_list<const Ref<Object>*> pairs) {
        // Reads each object's own flag and not its state in the hierarchy, so the looks can be
        // checked while a hidden canvas holds the panel.
        std::string out;
        for (const Ref<Object>* r : pairs) out += (*r)->ActiveSelf() ? '1' : '0';
        return out;
    }
    // Pairs run arrow, steering, tilt: "011001" splits into 01, 10, 01, which means that steering
    // is selected.
    std::string Schemes() const {
        const Settings& s = *settings;
        return Looks(
            {&s.s_Arrow, &s.us_Arrow, &s.s_Steering, &s.us_Steering, &s.s_Tilt, &s.us_Tilt});
    }
    // Pairs run smooth, balance, HD, in the order of levels 0, 1 and 2: "010110" splits into 01,
    // 01, 10, so level 2 is selected.
    std::string Quality() const {
        const Settings& s = *settings;
        return Looks({&s.s_Smooth, &s.us_Smooth, &s.s_Balance, &s.us_Balance, &s.s_HD, &s.us_HD});
    }
    float MusicVolume() const { return rig.sound->bgAudioSource->volume; }
    float EffectsVolume() const { return rig.sound->sfxAudioSource->volume; }

    // The rig must outlive the panel. The objects belong to the rig's world and stay there when a
    // Panel goes out of scope.
    FrontendRig& rig;
    Object* root = nullptr;
    Settings* settings = nullptr;
};

// One device and the defaults a first run must give it. The camera distance goes with the quality
// level, while the anti-aliasing goes with the memory even where a measured ceiling changes the
// level.
struct MemoryCase {
    int memoryMb;  // 0: the device hides it (a browser)
    int ceiling;   // what the platform measured the device to draw; -1 not measured
    int quality;
    float cameraFar;
    int antiAliasing;
    // The expected result of Quality(), one pair per level.
    const char* looks;
};

class FirstRun : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(FirstRun, WritesTheDefaultsAndPicksTheGraphicsByMemory) {
    const MemoryCase& c = GetParam();
    FrontendRig rig;
    // Both sources start at 0.25, a value no default uses, so the 1.0 expected below can only come
    // from the panel's start.
    rig.sound->bgAudioSource->volume = rig.sound->sfxAudioSource->volume = 0.25f;
    Panel p(rig, c.memoryMb, c.ceiling);
    p.Start();
    Preferences& prefs = rig.Prefs();
    EXPECT_EQ(p.settings->deviceMem, c.memoryMb);
    // Reading with a fallback of -1 makes a key that was never written fail, which a fallback of 0
    // would hide for level 0.
    EXPECT_EQ(prefs.GetInt("QualitySetting", -1), c.quality);
    EXPECT_EQ(rig.graphics->QualityLevel(), c.quality);
    EXPECT_EQ(prefs.GetFloat("CameraFar", -1.0f), c.cameraFar);
    EXPECT_EQ(p.settings->cameraFarSlider->Value(), c.cameraFar);
    EXPECT_EQ(rig.graphics->AntiAliasing(), c.antiAliasing);
    EXPECT_EQ(p.Quality(), c.looks);
    // The mute keys hold 1 for sound on and 0 for sound off, the reverse of what their names
    // suggest.
    EXPECT_EQ(prefs.GetInt("MusicMute", -1), 1);
    EXPECT_EQ(prefs.GetInt("SFXMute", -1), 1);
    EXPECT_EQ(prefs.GetInt("Controls", -1), 1);
    EXPECT_EQ(prefs.GetInt("Setup", -1), 1);
    EXPECT_FLOAT_EQ(prefs.GetFloat("BGVolume", -1.0f), 0.8f) << "the slider's scene value";
    EXPECT_FLOAT_EQ(prefs.GetFloat("SFXVolume", -1.0f), 0.6f);
    // The source takes its volume from the on/off key, so it is 1.0 here although the slider's 0.8
    // was stored.
    EXPECT_EQ(p.MusicVolume(), 1.0f);
    EXPECT_EQ(p.EffectsVolume(), 1.0f);
    EXPECT_EQ(VehicleSettings::Of(rig.world).mobileController, MobileController::SteeringWheel);
    EXPECT_EQ(p.Schemes(), "011001");
}

// Memory alone gives levels 0, 1 and 2 at 3072, 4096 and 6144 MB. A measured ceiling of 0 brings
// 6144 MB down from level 2 to 0, yet its 4 samples stay. With the memory hidden, a ceiling of 1
// gives level 1 where the memory rule would give 0, and the samples stay at the low-memory 2.
INSTANTIATE_TEST_SUITE_P(
    Memory, FirstRun,
    ::testing::Values(MemoryCase{3072, -1, 0, 100.0f, 2, "100101"},
                      MemoryCase{4096, -1, 1, 180.0f, 4, "011001"},
                      MemoryCase{6144, -1, 2, 230.0f, 4, "010110"},
                      // Hidden and not measured: the memory rule's lowest level.
                      MemoryCase{0, -1, 0, 100.0f, 2, "100101"},
                      // A software renderer with memory to spare.
                      MemoryCase{6144, 0, 0, 100.0f, 4, "100101"},
                      // A browser that hides the memory, on a phone.
                      MemoryCase{0, 1, 1, 180.0f, 2, "011001"}));

// A second start restores from the store and writes nothing new: not the graphics of this
// device, and the joystick a level chose stays chosen though the panel cannot show it.
TEST(SettingsPanel, ALaterStartRestoresAndWritesNothingNew) {
    FrontendRig rig;
    {
        Panel first(rig, 3072);
        first.Start();
        // The first panel's object outlives this scope in the world, so it is hidden to leave the
        // later panel alone on show.
        first.root->SetActive(false);
    }
    // The stored values now differ from the scene's 0.8 and 150 and from the first run's scheme 1,
    // so each one restored can be told from a default written again.
    rig.Prefs().SetFloat("BGVolume", 0.3f);
    rig.Prefs().SetInt("Controls", 3);
    rig.Prefs().SetFloat("CameraFar", 60.0f);
    VehicleSettings::Of(rig.world).SetMobileController(MobileController::Joystick);
    rig.Frames(1);
    // A first run with this much memory would not pick level 0, so finding 0 in the store below
    // shows that the choice was not made again.
    Panel later(rig, 8192);
    // The slider is moved off its scene value, so the 0.3 it shows after the start must have come
    // from the store.
    later.settings->musicSlider->SetValueWithoutNotify(1.0f);
    later.Start();
    EXPECT_EQ(rig.Prefs().GetInt("QualitySetting", -1), 0);
    EXPECT_EQ(rig.Prefs().GetFloat("CameraFar", -1.0f), 60.0f);
    EXPECT_EQ(later.settings->cameraFarSlider->Value(), 60.0f) << "the stored distance shows";
    EXPECT_EQ(rig.Prefs().GetInt("Controls", -1), 3);
    EXPECT_EQ(VehicleSettings::Of(rig.world).mobileController, MobileController::Joystick);
    EXPECT_EQ(later.Schemes(), "111111") << "as the scene left them";
    EXPECT_EQ(rig.graphics->QualityLevel(), 0);
    EXPECT_EQ(rig.graphics->AntiAliasing(), 2) << "set once, on the first run";
    EXPECT_FLOAT_EQ(later.settings->musicSlider->Value(), 0.3f);
    EXPECT_EQ(later.MusicVolume(), 1.0f) << "the on/off value, not the slider";
    // Moving the slider alone leaves the source at 1.0. The source takes the slider's value only
    // when the handler runs, as it would on a drag.
    later.settings->musicSlider->SetValueWithoutNotify(0.3f);
    later.settings->OnMusicSlider();
    EXPECT_FLOAT_EQ(later.MusicVolume(), 0.3f);
}

// The anti-aliasing the first run picks by the device's memory is kept: a later session (a
// new renderer over the same store) draws as the first did, and a level the player picks
// brings its own from then on, in that session and the ones after.
TEST(SettingsPanel, TheFirstRunsAntiAliasingHoldsInEverySession) {
    std::vector<std::pair<std::string, int>> kept;  // what the store holds between sessions
    // Plays one session on a rig of its own, seeded with the keys the last one left, and returns
    // the samples it ends with. Only the three integer keys are carried over, so nothing else can
    // explain a level that survives.
    auto session = [&](int memoryMb, int pick) {
        FrontendRig rig;
        for (const auto& [key, value] : kept) rig.Prefs().SetInt(key, value);
        Panel p(rig, memoryMb);
        p.Start();
        if (pick >= 0) {
            p.settings->OnChangeQualitySetting(pick);
            rig.Frames(1);  // a level chosen takes effect in the next frame
        }
        kept.clear();
        // A key the session did not write is left out rather than carried as -1, so the next
        // session finds it missing too.
        for (const char* key : {"Setup", "QualitySetting", "AntiAliasing"})
            if (rig.Prefs().HasKey(key)) kept.emplace_back(key, rig.Prefs().GetInt(key, -1));
        return rig.graphics->AntiAliasing();
    };
    // The steps depend on their order, since each starts from the store of the one before. The
    // memory stays at 3072 MB throughout: the first run gives 2 samples, picking level 2 gives 4,
    // picking level 0 gives 0, and each number holds in the next session.
    struct Step {
        const char* what;
        int pick;  // the level the player picks, or none
        int samples;
    } steps[] = {
        {"the first run", -1, 2},         {"a later session", -1, 2},
        {"the sharp level picked", 2, 4}, {"the session after", -1, 4},
        {"the fast level picked", 0, 0},  {"and after", -1, 0},
    };
    for (const Step& s : steps) EXPECT_EQ(session(3072, s.pick), s.samples) << s.what;
    // The check on salvaged values refuses 3 as a sample count and lets 4 through.
    EXPECT_FALSE(PrefKeys::PlausibleSalvage("AntiAliasing", {Preferences::Kind::Int, 3}));
    EXPECT_TRUE(PrefKeys::PlausibleSalvage("AntiAliasing", {Preferences::Kind::Int, 4}));
}

TEST(SettingsPanel, OnOffButtonsToggleTheirKeyTheirSourceAndTheirLooks) {
    FrontendRig rig;
    Panel p(rig);
    p.Start();
    const Settings& s = *p.settings;
    // The first run stored 1, so this press turns the music off: key 0, volume 0, and the looks
    // change from "1001" to "0110". The effects must not move.
    p.settings->OnMusicMute();
    EXPECT_EQ(rig.Prefs().GetInt("MusicMute", -1), 0);
    EXPECT_EQ(p.MusicVolume(), 0.0f);
    EXPECT_EQ(p.EffectsVolume(), 1.0f);
    EXPECT_EQ(Panel::Looks({&s.s_Music_ON, &s.us_Music_ON, &s.s_Music_OFF, &s.us_Music_OFF}),
              "0110");
    p.settings->OnMusicMute();
    EXPECT_EQ(rig.Prefs().GetInt("MusicMute", -1), 1);
    EXPECT_EQ(p.MusicVolume(), 1.0f);
    EXPECT_EQ(Panel::Looks({&s.s_Music_ON, &s.us_Music_ON, &s.s_Music_OFF, &s.us_Music_OFF}),
              "1001");
    p.settings->OnSFXMute();
    EXPECT_EQ(p.EffectsVolume(), 0.0f);
    EXPECT_EQ(Panel::Looks({&s.s_SFX_ON, &s.us_SFX_ON, &s.s_SFX_OFF, &s.us_SFX_OFF}), "0110");

    // The handler toggles between 0 and 1 only. With 5 stored it leaves both the key and the
    // volume as they were.
    rig.Prefs().SetInt("MusicMute", 5);  // not a value the button knows
    p.settings->OnMusicMute();
    EXPECT_EQ(rig.Prefs().GetInt("MusicMute", -1), 5);
    EXPECT_EQ(p.MusicVolume(), 1.0f);
}

// Marking the cells left is on until the player switches it off, and stays as chosen.
TEST(SettingsPanel, TheCellsLeftSwitchIsOnUntilSwitchedOff) {
    FrontendRig rig;
    Panel p(rig);
    p.Start();
    const Settings& s = *p.settings;
    auto looks = [&] {
        return Panel::Looks(
            {&s.s_Highlight_ON, &s.us_Highlight_ON, &s.s_Highlight_OFF, &s.us_Highlight_OFF});
    };
    EXPECT_EQ(looks(), "1001") << "on with nothing stored";
    p.settings->OnFieldHighlight();
    EXPECT_EQ(rig.Prefs().GetInt("FieldHighlight", -1), 0);
    EXPECT_EQ(looks(), "0110");
    EXPECT_GT(rig.Plays("button"), 0);

    FrontendRig again;
    // Only this key is stored, without Setup, so the start is otherwise a first run and the
    // player's 0 must survive its defaults.
    again.Prefs().SetInt("FieldHighlight", 0);
    Panel later(again);
    later.Start();
    EXPECT_EQ(Panel::Looks({&later.settings->s_Highlight_ON, &later.settings->us_Highlight_ON}),
              "01")
        << "a later start shows the stored choice";
    later.settings->OnFieldHighlight();
    EXPECT_EQ(again.Prefs().GetInt("FieldHighlight", -1), 1);
}

TEST(SettingsPanel, MutingBothSourcesSilencesTheButtonSoundThatFollows) {
    FrontendRig rig;
    Panel p(rig);
    p.Start();
    // 1 mutes both sources and 0 unmutes them. This sets the sources' mute flag, which is separate
    // from the volume that the on/off buttons change.
    p.settings->OnSetAudio(1);
    rig.Frames(1);
    EXPECT_TRUE(rig.sound->bgAudioSource->mute);
    EXPECT_TRUE(rig.sound->sfxAudioSource->mute);
    // A muted source may still hold a voice for the button, so its gain is what counts, not
    // whether the voice exists.
    float loudest = 0.0f;
    for (VoiceId id : rig.audio->Voices())
        if (const VoiceState* v = rig.audio->Voice(id); v && v->clip && v->clip->Name() == "button")
            loudest = std::max(loudest, v->gain);
    EXPECT_EQ(loudest, 0.0f);
    p.settings->OnSetAudio(0);
    EXPECT_FALSE(rig.sound->sfxAudioSource->mute);
    p.settings->OnSetAudio(3);
    EXPECT_FALSE(rig.sound->sfxAudioSource->mute) << "3 changes nothing";
}

TEST(SettingsPanel, SchemesQualityDistanceAndTabs) {
    FrontendRig rig;
    Panel p(rig);
    p.Start();
    rig.Frames(1);
    // Taken after the start has settled, so the total at the end counts only the presses made
    // below.
    const int before = rig.Plays("button");
    struct Scheme {
        int index;
        MobileController package;
        const char* looks;
    };
    // The first run leaves scheme 1, so the order 0, 2, 1 makes every step a real change and ends
    // where it began.
    for (const Scheme& c : {Scheme{0, MobileController::TouchScreen, "100101"},
                            Scheme{2, MobileController::Gyro, "010110"},
                            Scheme{1, MobileController::SteeringWheel, "011001"}}) {
        p.settings->OnToggleControls(c.index);
        EXPECT_EQ(rig.Prefs().GetInt("Controls", -1), c.index);
        EXPECT_EQ(VehicleSettings::Of(rig.world).mobileController, c.package);
        EXPECT_EQ(p.Schemes(), c.looks);
    }
    // The handler writes the key and the looks at once, but the renderer changes level only in the
    // next frame. At 4096 MB the level here is 1, so a switch to 2 made too early would show.
    const int was = rig.graphics->QualityLevel();
    p.settings->OnChangeQualitySetting(2);
    EXPECT_EQ(p.Quality(), "010110");
    EXPECT_EQ(rig.Prefs().GetInt("QualitySetting", -1), 2);
    EXPECT_EQ(rig.graphics->QualityLevel(), was) << "the choice shows in a frame of its own";
    rig.Frames(1);
    EXPECT_EQ(rig.graphics->QualityLevel(), 2);
    p.settings->cameraFarSlider->SetValueWithoutNotify(220.0f);
    p.settings->OnCameraFarSlider();
    EXPECT_EQ(rig.Prefs().GetFloat("CameraFar", -1.0f), 220.0f);

    const Settings& s = *p.settings;
    // The first three digits are the panels, then come the pairs for volume, control and graphics.
    // "001010110" reads as 001, 01, 01, 10: the graphics panel is open and its tab selected.
    auto tabs = [&] {
        return Panel::Looks({&s.volumePanel, &s.controlPanel, &s.graphicsPanel, &s.s_Volume,
                             &s.us_Volume, &s.s_Control, &s.us_Control, &s.s_Graphic,
                             &s.us_Graphic});
    };
    p.settings->OnSettingTypeButton(2);
    EXPECT_EQ(tabs(), "001010110");
    p.settings->OnSettingTypeButton(5);
    EXPECT_EQ(tabs(), "001010110") << "no such tab";
    // OK goes back to the volume tab, "100100101", so the panel does not reopen on the tab last
    // used.
    p.settings->OnOKButton();
    EXPECT_EQ(tabs(), "100100101");
    rig.Frames(1);
    // Seven presses: three schemes, one quality level, tabs 2 and 5, and OK. The camera slider
    // adds no sound.
    EXPECT_EQ(rig.Plays("button") - before, 7) << "every press sounds, the unknown tab too";
}

// A player who never opens the panel still gets its defaults, written when the menu opens, so
// the level that reads the volumes does not play its win in silence.
TEST(SettingsPanel, TheMenuWritesTheFirstRunDefaultsBeforeThePanelIsEverShown) {
    FrontendRig rig;
    test::MenuFixture menu(rig);
    Panel p(rig, 6144);
    // The panel must be under the canvas before the menu opens, because opening is what has to
    // reach it there.
    p.root->SetParent(menu.canvases[static_cast<int>(ScreenType::Settings)], false);
    p.root->SetActive(true);  // on the settings canvas, which the menu keeps hidden
    menu.Open();
    // The panel is still hidden after the opening, so the values below were written without it
    // ever being shown.
    EXPECT_FALSE(p.root->ActiveInHierarchy());
    EXPECT_EQ(rig.Prefs().GetInt("Setup", 0), 1);
    // The fallback of 0 is the silence a level would get from a missing key.
    EXPECT_FLOAT_EQ(rig.Prefs().GetFloat("BGVolume", 0.0f), 0.8f);
    EXPECT_FLOAT_EQ(rig.Prefs().GetFloat("SFXVolume", 0.0f), 0.6f);
    EXPECT_EQ(rig.Prefs().GetInt("QualitySetting", -1), 2);
    menu.screenManager->SwitchCanvas(ScreenType::Settings);
    rig.Frames(1);
    EXPECT_EQ(rig.Prefs().GetInt("Controls", -1), 1);
    EXPECT_EQ(p.Schemes(), "011001");
}

// A later session: what the player chose before holds as soon as the menu opens, without a
// click, though the panel stays hidden.
TEST(SettingsPanel, TheMenuPutsTheStoredSettingsBackWhenItOpens) {
    FrontendRig rig;
    // Setup at 1 marks the first run as done. The others differ from a first run's defaults where
    // they can show it: music off, scheme 2 for tilt, level 2.
    for (auto [key, value] : {std::pair{"Setup", 1},
                              {"MusicMute", 0},
                              {"SFXMute", 1},
                              {"Controls", 2},
                              {"QualitySetting", 2},
                              {"MuteAudio", 1}})
        rig.Prefs().SetInt(key, value);
    // The renderer starts on another level than the stored 2, so the opening has to apply it.
    rig.graphics->SetQualityLevel(0);
    test::MenuFixture menu(rig);
    Panel p(rig, 2048);
    p.root->SetParent(menu.canvases[static_cast<int>(ScreenType::Settings)], false);
    p.root->SetActive(true);
    menu.Open();
    // MusicMute at 0 gives volume 0, while MuteAudio at 1 sets the mute flag. The two are restored
    // separately, which is why the effects keep volume 1.
    EXPECT_EQ(p.MusicVolume(), 0.0f);
    EXPECT_EQ(p.EffectsVolume(), 1.0f);
    EXPECT_TRUE(rig.sound->bgAudioSource->mute);
    EXPECT_EQ(VehicleSettings::Of(rig.world).mobileController, MobileController::Gyro);
    EXPECT_EQ(rig.graphics->QualityLevel(), 2) << "not the memory's choice: nothing new written";
    EXPECT_EQ(rig.Prefs().GetInt("QualitySetting", -1), 2);
    // The settings are put back without going through the button presses, which would sound.
    EXPECT_EQ(rig.Plays("button"), 0);
    const Settings& s = *p.settings;
    EXPECT_EQ(Panel::Looks({&s.s_Music_ON, &s.us_Music_ON, &s.s_Music_OFF, &s.us_Music_OFF}),
              "0110")
        << "the music shows off";
    EXPECT_EQ(Panel::Looks({&s.s_SFX_ON, &s.us_SFX_ON, &s.s_SFX_OFF, &s.us_SFX_OFF}), "1001");
}

// A scene that has a joystick choice shows it where a mouse is the only pointer, and the
// joystick chosen there works as the other schemes do.
TEST(SettingsPanel, TheJoystickIsOfferedWhereAMouseIsTheOnlyPointer) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch screen" : "mouse only");
        FrontendRig rig;
        // The mouse is supported in both rounds, so touch support alone decides whether the choice
        // is offered.
        rig.input->SetMouseSupported(true);
        rig.input->SetTouchSupported(touch);
        Panel p(rig);
        Settings& s = *p.settings;
        // Panel leaves these three unset, so they are wired here, before the start that shows or
        // hides the choice.
        s.s_Joystick = rig.world.CreateObject("s_Joystick", p.root);
        s.us_Joystick = rig.world.CreateObject("us_Joystick", p.root);
        s.joystickChoice = rig.world.CreateObject("Joystick Choice", p.root);
        p.Start();
        EXPECT_EQ(s.joystickChoice->ActiveSelf(), !touch);
        EXPECT_EQ(rig.Prefs().GetInt("Controls", -1), 1) << "the first run's wheel all the same";
        s.OnToggleControls(3);
        EXPECT_EQ(VehicleSettings::Of(rig.world).mobileController, MobileController::Joystick);
        // The first six digits show arrow, steering and tilt all unselected, and the last "10"
        // shows the joystick selected.
        EXPECT_EQ(p.Schemes() + Panel::Looks({&s.s_Joystick, &s.us_Joystick}), "01010110");
        EXPECT_TRUE(s.joystickChoice->ActiveSelf()) << "the scheme in use stays in sight";
        s.OnToggleControls(0);
        EXPECT_EQ(p.Schemes() + Panel::Looks({&s.s_Joystick, &s.us_Joystick}), "10010101");
        // On a touch screen the choice was in sight only because it was in use, so leaving the
        // joystick hides it again.
        EXPECT_EQ(s.joystickChoice->ActiveSelf(), !touch);
    }
}

}  // namespace
}  // namespace furrow
