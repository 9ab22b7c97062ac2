#pragma once

#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

class AudioSource;
class Slider;

// The settings panel of the main menu: volume (music and effects sliders and on/off buttons),
// controls (three driving schemes) and graphics (three quality levels and a camera distance)
// tabs. Every choice is stored at once and applied at once; on the very first run it writes
// the default settings, picking the graphics from the device's memory where asked to. Each
// choice button has a selected (s_) and an unselected (us_) look, exactly one of them shown.
class Settings : public Component {
public:
    FURROW_FIELDS(Settings);
    FURROW_FIELD(Ref<Slider>, musicSlider);  // optional; its value is the music volume, 0..1
    FURROW_FIELD(Ref<Slider>, sfxSlider);    // optional; the effects volume, 0..1
    FURROW_FIELD(Ref<Object>, s_SFX_ON);
    FURROW_FIELD(Ref<Object>, us_SFX_ON);
    FURROW_FIELD(Ref<Object>, s_SFX_OFF);
    FURROW_FIELD(Ref<Object>, us_SFX_OFF);
    FURROW_FIELD(Ref<Object>, s_Music_ON);
    FURROW_FIELD(Ref<Object>, us_Music_ON);
    FURROW_FIELD(Ref<Object>, s_Music_OFF);
    FURROW_FIELD(Ref<Object>, us_Music_OFF);
    FURROW_FIELD(Ref<Object>, s_Arrow);
    FURROW_FIELD(Ref<Object>, us_Arrow);
    FURROW_FIELD(Ref<Object>, s_Steering);
    FURROW_FIELD(Ref<Object>, us_Steering);
    FURROW_FIELD(Ref<Object>, s_Tilt);
    FURROW_FIELD(Ref<Object>, us_Tilt);
    FURROW_FIELD(bool, useAutoSetAA) = false;  // first run: anti-aliasing from the memory
    // First run: quality and distance from it
    FURROW_FIELD(bool, useAutoDetectGraphicsSettings) = false;
    FURROW_FIELD(Ref<Object>, s_Smooth);
    FURROW_FIELD(Ref<Object>, us_Smooth);
    FURROW_FIELD(Ref<Object>, s_Balance);
    FURROW_FIELD(Ref<Object>, us_Balance);
    FURROW_FIELD(Ref<Object>, s_HD);
    FURROW_FIELD(Ref<Object>, us_HD);
    FURROW_FIELD(Ref<Slider>, cameraFarSlider);  // the camera far distance
    FURROW_FIELD(int, deviceMem) = 0;  // the device's memory in MB, read when the panel starts
    FURROW_FIELD(Ref<Object>, volumePanel);
    FURROW_FIELD(Ref<Object>, controlPanel);
    FURROW_FIELD(Ref<Object>, graphicsPanel);
    FURROW_FIELD(Ref<Object>, s_Volume);
    FURROW_FIELD(Ref<Object>, us_Volume);
    FURROW_FIELD(Ref<Object>, s_Control);
    FURROW_FIELD(Ref<Object>, us_Control);
    FURROW_FIELD(Ref<Object>, s_Graphic);
    FURROW_FIELD(Ref<Object>, us_Graphic);
    // Marking the cells left once most of a field is done (on unless switched off).
    FURROW_FIELD(Ref<Object>, s_Highlight_ON);
    FURROW_FIELD(Ref<Object>, us_Highlight_ON);
    FURROW_FIELD(Ref<Object>, s_Highlight_OFF);
    FURROW_FIELD(Ref<Object>, us_Highlight_OFF);
    // Optional: the joystick as a fourth scheme, offered where a mouse is the only pointer
    // (one finger's worth: only the joystick drives and steers at once). joystickChoice is
    // shown there, or while the joystick is the scheme; a scene without these looks leaves a
    // stored joystick alone.
    FURROW_FIELD(Ref<Object>, s_Joystick);
    FURROW_FIELD(Ref<Object>, us_Joystick);
    FURROW_FIELD(Ref<Object>, joystickChoice);

    void OnMusicSlider();
    void OnSFXSlider();
    void OnMusicMute();
    void OnSFXMute();
    void OnSetAudio(int value);  // 1 mutes both sources, 0 unmutes them
    void SetGameAudio();
    void OnToggleControls(int scheme);  // 0 arrows, 1 steering wheel, 2 tilt
    // 0 smooth, 1 balance, 2 high definition; the engine takes it a frame after the looks.
    void OnChangeQualitySetting(int level);
    void OnCameraFarSlider();
    void OnFieldHighlight();            // switches the marking of the cells left on or off
    void OnSettingTypeButton(int tab);  // 0 volume, 1 controls, 2 graphics
    void OnOKButton() { OnSettingTypeButton(0); }
    void AutoAA();
    void CheckSelectedUI();

    // The panel's start without its click, and the global mute: the first run's defaults when
    // none are stored, else the stored settings put back on the sources, the driving controls
    // and the graphics. The menu calls it when it opens, so the settings hold from the start of
    // every session (and a level never reads a store the panel has not set up) whether or not
    // the player opens the panel.
    void ApplyStoredSettings();

protected:
    void OnFirstRun() override;

private:
    void Start(bool withSound);
    void FirstRun(bool withSound);
    void AutoDetectGraphics();
    void CheckControls();
    void ShowJoystickChoice();
    void SetQuality(int level);
    // A level the player chose: set, with the anti-aliasing it brings kept for later sessions.
    void ChooseQuality(int level);
    void VolumeSlider(AudioSource* source, Slider* slider, const char* key);
    void ToggleMute(const char* key, AudioSource* source, const Ref<Object>& sOn,
                    const Ref<Object>& usOn, const Ref<Object>& sOff, const Ref<Object>& usOff);
    // The on/off looks of a stored 1/0 switch; absent reads as absent.
    void SoundUIUpdate(const char* key, const Ref<Object>& sOn, const Ref<Object>& usOn,
                       const Ref<Object>& sOff, const Ref<Object>& usOff, int absent = 0);
    AudioSource* Music() const;
    AudioSource* Effects() const;
    void ReadDeviceMemory();
    Sequence ApplyQualityNextFrame(int level);

    SequenceId applyQuality_ = 0;
};

void RegisterSettingsTypes();

}  // namespace furrow
