#pragma once

#include <random>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

using Clip = Asset<AudioClip>;
using ClipArray = std::vector<Clip>;

// The game's one audio service: a music source, an effects source and one operation per sound.
// Created with the first scene that holds it and kept across scene loads; a copy in a later
// scene destroys itself.
class SoundManager : public Component {
public:
    // The world's live service, looked up in its loaded scenes when the cached one is gone.
    static SoundManager* Instance(World& world);
    // Old form, for branches still in flight: the world that stepped last. Goes with
    // World::Current.
    static SoundManager* Instance();

    FURROW_FIELDS(SoundManager);
    FURROW_FIELD(Ref<AudioSource>, bgAudioSource);   // menu music, gameplay music, radio songs
    FURROW_FIELD(Ref<AudioSource>, sfxAudioSource);  // every other sound
    FURROW_FIELD(ClipArray, bgAudioClips);           // radio songs
    FURROW_FIELD(ClipArray, hornAudioClips);
    FURROW_FIELD(ClipArray, winAudioClips);
    FURROW_FIELD(ClipArray, failedAudioClips);
    FURROW_FIELD(ClipArray, wooshAudioClips);
    FURROW_FIELD(ClipArray, radioTuningAudioClips);  // played between radio songs
    FURROW_FIELD(Clip, menuAudioClip);
    FURROW_FIELD(Clip, gamePlayAudioClip);
    FURROW_FIELD(Clip, onButtonAudioClip);
    FURROW_FIELD(Clip, parkingAudioClip);
    FURROW_FIELD(Clip, levelWinAudioClip);
    FURROW_FIELD(Clip, coinPickupAudioClip);
    FURROW_FIELD(Clip, scrollRectAudioClip);
    FURROW_FIELD(Clip, purchaseAudioClip);
    FURROW_FIELD(Clip, purchaseFaliedClip);
    FURROW_FIELD(Clip, engineStartClip);
    FURROW_FIELD(Clip, glassBreakingClip);
    FURROW_FIELD(Clip, thunderClapAudioClip);
    FURROW_FIELD(Clip, checkpointAudioClip);
    FURROW_FIELD(Clip, starSoundAudioClip);
    FURROW_FIELD(Clip, engineAudioClip);
    FURROW_FIELD(Clip, transitionAudioClip);
    FURROW_FIELD(Clip, impactAudioClip);
    FURROW_FIELD(Clip, flashAudioClip);
    FURROW_FIELD(Clip, gearSwitchAudioClip);
    FURROW_FIELD(Clip, headlightAudioClip);
    FURROW_FIELD(Clip, reverseBeepAudioClip);
    FURROW_FIELD(Clip, indicatorBeepAudioClip);
    FURROW_FIELD(Clip, popAudioClip);
    FURROW_FIELD(Clip, typingAudioClip);
    FURROW_FIELD(Clip, groundImpact);
    FURROW_FIELD(Clip, clapAudioClip);
    FURROW_FIELD(Clip, winAudioClip);
    FURROW_FIELD(Clip, fallAudioClip);
    FURROW_FIELD(int, lastBGAudio) = -1;  // last random pick on the music source
    // Last random pick on the effects source, shared by its arrays
    FURROW_FIELD(int, lastSFXAudio) = -1;
    FURROW_FIELD(int, loopIndex) = 0;  // current radio song

    void PlayMenuBG();
    void PlayGameplayBG();
    void PlayBGSound();
    void PlayBGSoundFromArray(int index);
    void PlayNextBGSong();
    void PlayOnButtonSound();
    void PlayCoinPickupSound();
    void PlayScrollRectSound();
    void PlayWarningSound();
    void PlayCheckpointSound();
    void PlayStarSound();
    void PlayEngineSound();
    void PlayTransitionSound();
    void PlayImpactSound();
    void PlayPopSound();
    void PlayTypeSound();
    void PlayGroundImpactSound();
    void PlayClapSound();
    void PlayFallSound();
    void PlayLevelWinSound();
    void PlayWinSound();
    void PlayParkingSound();
    void PlayPurchaseSound();
    void PlayPurchaseFailedSound();
    void PlayLevelWinRewardSound();
    void PlayEngineStartSound();
    void PlayGlassBreakingSound();
    void PlayThunderClapSound();
    void PlayFlashSound();
    void PlayGearSwitchSound();
    void PlayHeadLightSound();
    void PlayReverseBeepSound();
    void PlayIndcatorBeepSound();
    void PlayHornSound();
    void PlayNormalRandomWinSound();
    void PlayNormalRandomFailedSound();
    void PlayNormalRandomWooshSound();

    void PlayOneShotClip(const Clip& clip);
    void PlayNormalClipFromArray(const ClipArray& clips, int index);
    void PlayOneShotClipFromArray(const ClipArray& clips, int index);
    // Volumes 0..1 of the music and the effects source.
    void ChangeVolume(float musicVolume, float effectsVolume);
    const ClipArray& GetAudioClips(const ClipArray& clips) const { return clips; }

    // Tests make the random picks repeatable.
    void SeedRandom(unsigned seed) { random_.seed(seed); }

protected:
    void OnCreated() override;

private:
    void PlayBGClip(const Clip& clip);
    void PlayClipFromArray(const ClipArray& clips, int index);
    void PlayRandomClip(const ClipArray& clips);
    void PlayNormalClip(const Clip& clip);
    void PlayNormalRandomClip(const ClipArray& clips);
    void RadioLoop(const ClipArray& songs, const ClipArray& tuning, Ref<AudioSource> source);
    Sequence PlayNextSong(Ref<AudioSource> source, Clip tuning);
    int PickNoRepeat(int count, int& memory);
    static void PlayOn(AudioSource* source, const Clip& clip);

    std::mt19937 random_{std::random_device{}()};
};

// Gives the music volume to another audio source of a scene, once before its first frame.
class SetAudioVolume : public Component {
protected:
    void OnFirstRun() override;
};

// Switches between the garage's own sounds and the music.
class GarageSoundManager : public Component {
public:
    FURROW_FIELDS(GarageSoundManager);
    FURROW_FIELD(std::vector<Ref<AudioSource>>, audioSrcs);  // the garage's own sounds

    // true: the garage sources play at the music's volume and the music stops; false: back.
    void GarageAudioActive(bool status);
};

void RegisterSettingsAudioTypes();

}  // namespace furrow
