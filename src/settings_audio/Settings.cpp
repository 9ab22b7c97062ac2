#include "settings_audio/Settings.h"

#include <algorithm>

#include "core/PrefKeys.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/DeviceInfo.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Reflection.h"
#include "platform/input/Input.h"
#include "platform/render/Graphics.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/VehicleSettings.h"
#include "settings_audio/SoundManager.h"

namespace furrow {
namespace {

void Show(const Ref<Object>& o, bool shown) {
    // References that are not set are skipped, so a panel may leave out some looks.
    if (Object* p = o.Get()) p->SetActive(shown);
}

// One choice of several: the chosen button's selected look and the others' unselected ones.
template <std::size_t N>
void Choose(int chosen, const Ref<Object>* (&selected)[N], const Ref<Object>* (&unselected)[N]) {
    for (int i = 0; i < static_cast<int>(N); ++i) {
        Show(*selected[i], i == chosen);
        Show(*unselected[i], i != chosen);
    }
}

void ButtonSound(World& world) {
    if (SoundManager* sm = SoundManager::Instance(world)) sm->PlayOnButtonSound();
}

}  // namespace

AudioSource* Settings::Music() const {
    SoundManager* sm = SoundManager::Instance(GetWorld());
    return sm ? sm->bgAudioSource.Get() : nullptr;
}

AudioSource* Settings::Effects() const {
    SoundManager* sm = SoundManager::Instance(GetWorld());
    return sm ? sm->sfxAudioSource.Get() : nullptr;
}

void Settings::ReadDeviceMemory() {
    const DeviceInfo* device = GetWorld().GetSystem<DeviceInfo>();
    // Without device information the memory counts as 0, which later selects the lowest quality
    // level and the lower anti-aliasing value.
    deviceMem = device ? device->SystemMemoryMb() : 0;
}

void Settings::OnFirstRun() {
    Start(true);
}

void Settings::ApplyStoredSettings() {
    // Start comes first and may write the first-run defaults, so this also works before the panel
    // has ever been opened. The overall mute is then applied on top.
    Start(false);
    SetGameAudio();
}

// The panel's start: the first run's defaults, or the stored settings put back. Only a start
// the player caused (opening the panel) sounds the button click of the scheme choice.
void Settings::Start(bool withSound) {
    ReadDeviceMemory();
    Preferences& prefs = GetWorld().Prefs();
    if (prefs.GetInt(PrefKeys::Setup, 0) == 1) {
        if (Slider* s = musicSlider.Get())
            s->SetValueWithoutNotify(prefs.GetFloat(PrefKeys::BGVolume, 0.0f));
        if (Slider* s = sfxSlider.Get())
            s->SetValueWithoutNotify(prefs.GetFloat(PrefKeys::SFXVolume, 0.0f));
        // The distance too, or the slider shows its scene value over what the store holds.
        if (Slider* s = cameraFarSlider.Get(); s && prefs.HasKey(PrefKeys::CameraFar))
            s->SetValueWithoutNotify(prefs.GetFloat(PrefKeys::CameraFar, s->Value()));
        if (withSound)
            OnToggleControls(prefs.GetInt(PrefKeys::Controls, 0));
        else
            CheckControls();
        if (AudioSource* m = Music())
            m->volume = static_cast<float>(prefs.GetInt(PrefKeys::MusicMute, 0));
        if (AudioSource* e = Effects())
            e->volume = static_cast<float>(prefs.GetInt(PrefKeys::SFXMute, 0));
    } else {
        FirstRun(withSound);
    }
    SetQuality(prefs.GetInt(PrefKeys::QualitySetting, 0));
    // The anti-aliasing the first run chose holds in every session, not only in that one.
    if (prefs.HasKey(PrefKeys::AntiAliasing))
        if (Graphics* g = GetWorld().GetSystem<Graphics>())
            g->SetAntiAliasing(prefs.GetInt(PrefKeys::AntiAliasing, 0));
    CheckSelectedUI();
    // The on/off looks follow the store from the start: a player who muted the music last
    // session sees it off.
    SoundUIUpdate(PrefKeys::MusicMute, s_Music_ON, us_Music_ON, s_Music_OFF, us_Music_OFF);
    SoundUIUpdate(PrefKeys::SFXMute, s_SFX_ON, us_SFX_ON, s_SFX_OFF, us_SFX_OFF);
    SoundUIUpdate(PrefKeys::FieldHighlight, s_Highlight_ON, us_Highlight_ON, s_Highlight_OFF,
                  us_Highlight_OFF, 1);
}

void Settings::FirstRun(bool withSound) {
    Preferences& prefs = GetWorld().Prefs();
    // The sliders' scene values are the defaults. Without a slider the volume is full rather
    // than the silence an absent key would read as.
    prefs.SetFloat(PrefKeys::BGVolume, musicSlider ? musicSlider->Value() : 1.0f);
    prefs.SetFloat(PrefKeys::SFXVolume, sfxSlider ? sfxSlider->Value() : 1.0f);
    prefs.SetInt(PrefKeys::MusicMute, 1);
    prefs.SetInt(PrefKeys::SFXMute, 1);
    if (AudioSource* m = Music())
        m->volume = static_cast<float>(prefs.GetInt(PrefKeys::MusicMute, 1));
    if (AudioSource* e = Effects())
        e->volume = static_cast<float>(prefs.GetInt(PrefKeys::SFXMute, 1));
    // The steering wheel is the default scheme.
    if (withSound) {
        // Both branches store scheme 1 and apply it; the silent one repeats the work of
        // OnToggleControls without its click.
        OnToggleControls(1);
    } else {
        prefs.SetInt(PrefKeys::Controls, 1);
        CheckControls();
    }
    if (useAutoDetectGraphicsSettings) AutoDetectGraphics();
    if (useAutoSetAA) AutoAA();
    // Written after the defaults are in place; from now on Start restores instead of coming here.
    prefs.SetInt(PrefKeys::Setup, 1);
}

void Settings::AutoDetectGraphics() {
    int level = deviceMem <= 3072 ? 0 : deviceMem <= 4096 ? 1 : 2;
    // Where the platform measured the device (a browser), a hidden memory (0) gets what it
    // measured, and a told one never more than that (a software renderer with plenty of memory).
    const DeviceInfo* device = GetWorld().GetSystem<DeviceInfo>();
    if (const int ceiling = device ? device->GraphicsCeiling() : -1; ceiling >= 0)
        level = deviceMem <= 0 ? std::min(ceiling, 2) : std::min({level, ceiling, 2});
    const float far = level == 0 ? 100.0f : level == 1 ? 180.0f : 230.0f;
    Preferences& prefs = GetWorld().Prefs();
    prefs.SetInt(PrefKeys::QualitySetting, level);
    SetQuality(level);
    prefs.SetFloat(PrefKeys::CameraFar, far);
    if (Slider* s = cameraFarSlider.Get())
        s->SetValueWithoutNotify(prefs.GetFloat(PrefKeys::CameraFar, far));
}

void Settings::AutoAA() {
    // Kept, so that every later session draws as the first did.
    const int samples = deviceMem > 3072 ? 4 : 2;
    GetWorld().Prefs().SetInt(PrefKeys::AntiAliasing, samples);
    if (Graphics* g = GetWorld().GetSystem<Graphics>()) g->SetAntiAliasing(samples);
}

void Settings::SetQuality(int level) {
    // Touches only the renderer; callers take the level from the store or write it there
    // themselves.
    if (Graphics* g = GetWorld().GetSystem<Graphics>()) g->SetQualityLevel(level);
}

// ---------------------------------------------------------------- volume

void Settings::VolumeSlider(AudioSource* source, Slider* slider, const char* key) {
    // Without a slider there is no value, so source and store stay as they are. A missing source
    // only skips the audible part: the value is still stored for later. The slider is then set
    // from the store, so it shows what was kept.
    if (!slider) return;
    if (source) source->volume = slider->Value();
    Preferences& prefs = GetWorld().Prefs();
    prefs.SetFloat(key, slider->Value());
    slider->SetValueWithoutNotify(prefs.GetFloat(key, slider->Value()));
}

void Settings::OnMusicSlider() {
    VolumeSlider(Music(), musicSlider.Get(), PrefKeys::BGVolume);
}

void Settings::OnSFXSlider() {
    VolumeSlider(Effects(), sfxSlider.Get(), PrefKeys::SFXVolume);
}

void Settings::ToggleMute(const char* key, AudioSource* source, const Ref<Object>& sOn,
                          const Ref<Object>& usOn, const Ref<Object>& sOff,
                          const Ref<Object>& usOff) {
    ButtonSound(GetWorld());
    Preferences& prefs = GetWorld().Prefs();
    const int now = prefs.GetInt(key, 0);
    if (now != 0 && now != 1) return;
    const int next = 1 - now;
    prefs.SetInt(key, next);
    if (source) source->volume = static_cast<float>(next);
    SoundUIUpdate(key, sOn, usOn, sOff, usOff);
}

void Settings::SoundUIUpdate(const char* key, const Ref<Object>& sOn, const Ref<Object>& usOn,
                             const Ref<Object>& sOff, const Ref<Object>& usOff, int absent) {
    const int value = GetWorld().Prefs().GetInt(key, absent);
    if (value != 0 && value != 1) return;
    const bool on = value == 1;
    Show(sOn, on);
    Show(usOn, !on);
    Show(sOff, !on);
    Show(usOff, on);
}

void Settings::OnMusicMute() {
    ToggleMute(PrefKeys::MusicMute, Music(), s_Music_ON, us_Music_ON, s_Music_OFF, us_Music_OFF);
}

void Settings::OnSFXMute() {
    ToggleMute(PrefKeys::SFXMute, Effects(), s_SFX_ON, us_SFX_ON, s_SFX_OFF, us_SFX_OFF);
}

void Settings::OnSetAudio(int value) {
    GetWorld().Prefs().SetInt(PrefKeys::MuteAudio, value);
    SetGameAudio();
    ButtonSound(GetWorld());  // after the mute: a mute press is silent
}

void Settings::SetGameAudio() {
    const int value = GetWorld().Prefs().GetInt(PrefKeys::MuteAudio, 0);
    // In MuteAudio 1 means muted, the reverse of the music and effects keys. Only the mute flags
    // change, so each source still has its own volume when the sound comes back. A value other
    // than 0 or 1 leaves both flags as they were.
    if (value != 0 && value != 1) return;
    for (AudioSource* source : {Music(), Effects()})
        if (source) source->mute = value == 1;
}

// ---------------------------------------------------------------- controls

void Settings::OnToggleControls(int scheme) {
    ButtonSound(GetWorld());
    GetWorld().Prefs().SetInt(PrefKeys::Controls, scheme);
    CheckControls();
}

// The game's scheme numbers against the vehicle package's: arrows are its touch-screen
// controller, the wheel its steering wheel, tilt its gyro, the joystick its joystick.
void Settings::CheckControls() {
    const int scheme = GetWorld().Prefs().GetInt(PrefKeys::Controls, 0);
    static constexpr MobileController kPackage[] = {
        MobileController::TouchScreen, MobileController::SteeringWheel, MobileController::Gyro,
        MobileController::Joystick};
    const bool offersJoystick = s_Joystick || us_Joystick;
    ShowJoystickChoice();
    if (scheme < 0 || scheme > (offersJoystick ? 3 : 2)) return;
    VehicleSettings::Of(GetWorld()).SetMobileController(kPackage[scheme]);
    const Ref<Object>* selected[4] = {&s_Arrow, &s_Steering, &s_Tilt, &s_Joystick};
    const Ref<Object>* unselected[4] = {&us_Arrow, &us_Steering, &us_Tilt, &us_Joystick};
    Choose(scheme, selected, unselected);
}

void Settings::ShowJoystickChoice() {
    if (!joystickChoice) return;
    const Input* input = GetWorld().GetSystem<Input>();
    const bool mouseOnly = input && input->MouseIsTheOnlyPointer();
    Show(joystickChoice, mouseOnly || GetWorld().Prefs().GetInt(PrefKeys::Controls, 0) == 3);
}

// ---------------------------------------------------------------- graphics

// A new level has the renderer make new targets (HD: a 4x multisampled one and a larger shadow
// map) and the driver its shaders for them, in the frame that applies it: a slow frame. The
// choice shows first, in a frame of its own, and the level follows in the next.
void Settings::OnChangeQualitySetting(int level) {
    ButtonSound(GetWorld());
    GetWorld().Prefs().SetInt(PrefKeys::QualitySetting, level);
    CheckSelectedUI();
    if (applyQuality_) StopSequence(applyQuality_);
    applyQuality_ = 0;
    if (IsActiveAndEnabled())
        applyQuality_ = StartSequence(ApplyQualityNextFrame(level));
    else
        ChooseQuality(level);
}

Sequence Settings::ApplyQualityNextFrame(int level) {
    co_await NextFrame();
    applyQuality_ = 0;
    ChooseQuality(level);
}

void Settings::ChooseQuality(int level) {
    SetQuality(level);
    // The level the player chose brings its own anti-aliasing, in later sessions too.
    Preferences& prefs = GetWorld().Prefs();
    if (prefs.HasKey(PrefKeys::AntiAliasing))
        if (Graphics* g = GetWorld().GetSystem<Graphics>())
            prefs.SetInt(PrefKeys::AntiAliasing, g->AntiAliasing());
}

void Settings::CheckSelectedUI() {
    const int level = GetWorld().Prefs().GetInt(PrefKeys::QualitySetting, 0);
    // A level without a button keeps the present looks, even though SetQuality may have passed it
    // on to the renderer.
    if (level < 0 || level > 2) return;
    const Ref<Object>* selected[3] = {&s_Smooth, &s_Balance, &s_HD};
    const Ref<Object>* unselected[3] = {&us_Smooth, &us_Balance, &us_HD};
    Choose(level, selected, unselected);
}

void Settings::OnCameraFarSlider() {
    Slider* s = cameraFarSlider.Get();
    if (!s) {
        Log::Warning("Settings: cameraFarSlider is not set");
        return;
    }
    Preferences& prefs = GetWorld().Prefs();
    prefs.SetFloat(PrefKeys::CameraFar, s->Value());
    s->SetValueWithoutNotify(prefs.GetFloat(PrefKeys::CameraFar, s->Value()));
}

// Any stored value but 0 marks the cells, as the field reads it.
void Settings::OnFieldHighlight() {
    ButtonSound(GetWorld());
    Preferences& prefs = GetWorld().Prefs();
    prefs.SetInt(PrefKeys::FieldHighlight, prefs.GetInt(PrefKeys::FieldHighlight, 1) == 0 ? 1 : 0);
    SoundUIUpdate(PrefKeys::FieldHighlight, s_Highlight_ON, us_Highlight_ON, s_Highlight_OFF,
                  us_Highlight_OFF, 1);
}

// ---------------------------------------------------------------- tabs

void Settings::OnSettingTypeButton(int tab) {
    ButtonSound(GetWorld());
    if (tab < 0 || tab > 2) return;
    ShowJoystickChoice();  // a browser learns of its mouse when it first moves
    const Ref<Object>* pages[3] = {&volumePanel, &controlPanel, &graphicsPanel};
    for (int i = 0; i < 3; ++i) Show(*pages[i], i == tab);
    const Ref<Object>* selected[3] = {&s_Volume, &s_Control, &s_Graphic};
    const Ref<Object>* unselected[3] = {&us_Volume, &us_Control, &us_Graphic};
    Choose(tab, selected, unselected);
}

void RegisterSettingsTypes() {
    using S = Settings;
    RegisterType<S>("Settings")
        .Op("OnMusicSlider", &S::OnMusicSlider)
        .Op("OnSFXSlider", &S::OnSFXSlider)
        .Op("OnMusicMute", &S::OnMusicMute)
        .Op("OnSFXMute", &S::OnSFXMute)
        .Op("OnSetAudio", &S::OnSetAudio)
        .Op("SetGameAudio", &S::SetGameAudio)
        .Op("OnToggleControls", &S::OnToggleControls)
        .Op("OnChangeQualitySetting", &S::OnChangeQualitySetting)
        .Op("OnCameraFarSlider", &S::OnCameraFarSlider)
        .Op("OnFieldHighlight", &S::OnFieldHighlight)
        .Op("OnSettingTypeButton", &S::OnSettingTypeButton)
        .Op("OnOKButton", &S::OnOKButton)
        .Op("AutoAA", &S::AutoAA)
        .Op("CheckSelectedUI", &S::CheckSelectedUI);
}

}  // namespace furrow
