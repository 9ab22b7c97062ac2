#pragma once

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
    Ref<Slider> musicSlider;  // optional; its value is the music volume, 0..1
    Ref<Slider> sfxSlider;    // optional; the effects volume, 0..1
    Ref<Object> s_SFX_ON, us_SFX_ON, s_SFX_OFF, us_SFX_OFF;
    Ref<Object> s_Music_ON, us_Music_ON, s_Music_OFF, us_Music_OFF;
    Ref<Object> s_Arrow, us_Arrow, s_Steering, us_Steering, s_Tilt, us_Tilt;
    bool useAutoSetAA = false;                   // first run: anti-aliasing from the memory
    bool useAutoDetectGraphicsSettings = false;  // first run: quality and distance from it
    Ref<Object> s_Smooth, us_Smooth, s_Balance, us_Balance, s_HD, us_HD;
    Ref<Slider> cameraFarSlider;  // the camera far distance
    int deviceMem = 0;            // the device's memory in MB, read when the panel starts
    Ref<Object> volumePanel, controlPanel, graphicsPanel;
    // Marking the cells left once most of a field is done (on unless switched off).
    Ref<Object> s_Highlight_ON, us_Highlight_ON, s_Highlight_OFF, us_Highlight_OFF;
    Ref<Object> s_Volume, us_Volume, s_Control, us_Control, s_Graphic, us_Graphic;
    // Optional: the joystick as a fourth scheme, offered where a mouse is the only pointer
    // (one finger's worth: only the joystick drives and steers at once). joystickChoice is
    // shown there, or while the joystick is the scheme; a scene without these looks leaves a
    // stored joystick alone.
    Ref<Object> s_Joystick, us_Joystick, joystickChoice;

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
