/*
 * Keeps one sound manager per world and plays clips on its two sources, one for music and one for
 * effects. The named operations choose a clip directly, by index or at random, and pass it to a
 * few building blocks that skip a missing source or clip. Random music and random effects each
 * remember their last index, while the radio steps through the songs with an index of its own. Two
 * companion components copy the music source's volume to other sources.
 */
#include "settings_audio/SoundManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "settings_audio/SoundCue.h"

namespace furrow {

namespace {

// The live service of a world, kept in the world.
struct SoundManagerInstance {
    Ref<SoundManager> instance;
};

}  // namespace

// Searches the world again whenever the stored reference is empty, so a caller may ask before
// OnCreated has run. Null when the world holds no manager.
SoundManager* SoundManager::Instance(World& world) {
    Ref<SoundManager>& instance = world.State<SoundManagerInstance>().instance;
    if (!instance) instance = world.FindFirst<SoundManager>();
    return instance.Get();
}

SoundManager* SoundManager::Instance() {
    World* w = World::Current();
    return w ? Instance(*w) : nullptr;
}

// A manager that finds another one live destroys its own object and returns before it can replace
// the stored reference. The lookup may also return this very object, which counts as being first.
void SoundManager::OnCreated() {
    SoundManager* live = Instance(GetWorld());
    if (live && live != this) {
        GetWorld().Destroy(&GetObject());
        return;
    }
    GetWorld().State<SoundManagerInstance>().instance = this;
    GetWorld().SurviveSceneLoads(&GetObject());
}

// ---- building blocks

void SoundManager::PlayOn(AudioSource* source, const Clip& clip) {
    // An empty clip leaves the source untouched, so what it was playing goes on.
    if (!source || !clip) return;
    source->clip = clip;
    source->Play();
}

void SoundManager::PlayBGClip(const Clip& clip) {
    PlayOn(bgAudioSource.Get(), clip);
}
void SoundManager::PlayNormalClip(const Clip& clip) {
    PlayOn(sfxAudioSource.Get(), clip);
}

void SoundManager::PlayOneShotClip(const Clip& clip) {
    AudioSource* s = sfxAudioSource.Get();
    if (!s || !clip) return;
    s->clip = clip;
    s->PlayOneShot(clip);
}

namespace {

// Compares as int, so a negative index fails instead of turning into a huge unsigned one. With 3
// clips, 0 to 2 pass, while -1 and 3 log a warning.
bool InRange(const ClipArray& clips, int index, const char* what) {
    if (index >= 0 && index < static_cast<int>(clips.size())) return true;
    Log::Warning(std::string(what) + ": clip index " + std::to_string(index) + " is outside the " +
                 std::to_string(clips.size()) + " clips");
    return false;
}

}  // namespace

// An empty array is passed over silently; only a bad index into a filled one warns.
void SoundManager::PlayClipFromArray(const ClipArray& clips, int index) {
    if (clips.empty() || !InRange(clips, index, "PlayBGSoundFromArray")) return;
    PlayBGClip(clips[static_cast<std::size_t>(index)]);
}

void SoundManager::PlayNormalClipFromArray(const ClipArray& clips, int index) {
    if (clips.empty() || !InRange(clips, index, "PlayNormalClipFromArray")) return;
    PlayNormalClip(clips[static_cast<std::size_t>(index)]);
}

void SoundManager::PlayOneShotClipFromArray(const ClipArray& clips, int index) {
    if (clips.empty() || !InRange(clips, index, "PlayOneShotClipFromArray")) return;
    PlayOneShotClip(clips[static_cast<std::size_t>(index)]);
}

// Draws evenly from 0 to count - 1, and again while the result equals the last pick: with 3 clips
// and memory 1, the result is 0 or 2. Count must be at least 1, which the callers ensure by
// returning on an empty array. A memory outside the range rules nothing out, so the first draw
// stands.
int SoundManager::PickNoRepeat(int count, int& memory) {
    // With one clip the rule cannot hold; that clip plays again rather than the draw looping.
    if (count == 1) {
        memory = 0;
        return 0;
    }
    std::uniform_int_distribution<int> draw(0, count - 1);
    int pick = draw(random_);
    while (pick == memory) pick = draw(random_);
    memory = pick;
    return pick;
}

void SoundManager::PlayRandomClip(const ClipArray& clips) {
    if (clips.empty()) return;
    PlayBGClip(
        clips[static_cast<std::size_t>(PickNoRepeat(static_cast<int>(clips.size()), lastBGAudio))]);
}

// The effects lists share lastSFXAudio: after horn clip 1, the next woosh pick skips index 1 too,
// unless that list has a single clip.
void SoundManager::PlayNormalRandomClip(const ClipArray& clips) {
    if (clips.empty()) return;
    PlayNormalClip(clips[static_cast<std::size_t>(
        PickNoRepeat(static_cast<int>(clips.size()), lastSFXAudio))]);
}

// Moves on one song, then plays a random tuning clip ahead of it. With 3 songs, index 2 becomes 3
// and wraps to 0. If either list is empty the index stays where it was.
void SoundManager::RadioLoop(const ClipArray& songs, const ClipArray& tuning,
                             Ref<AudioSource> source) {
    if (songs.empty() || tuning.empty()) return;
    Log::Debug("Music Index Pre: " + std::to_string(loopIndex));
    ++loopIndex;
    if (loopIndex >= static_cast<int>(songs.size())) loopIndex = 0;
    Log::Debug("Music Index Post: " + std::to_string(loopIndex));
    std::uniform_int_distribution<int> draw(0, static_cast<int>(tuning.size()) - 1);
    StartSequence(PlayNextSong(source, tuning[static_cast<std::size_t>(draw(random_))]));
}

// Takes its arguments by value because the sequence outlives the RadioLoop call that starts it;
// references could dangle across the wait.
Sequence SoundManager::PlayNextSong(Ref<AudioSource> source, Clip tuning) {
    PlayOn(source.Get(), tuning);
    co_await Wait(2.5);
    // The index is read now: a later call during the wait moves it on for both.
    Log::Debug("Music Index Selected: " + std::to_string(loopIndex));
    // The song comes from bgAudioClips, the same list PlayNextBGSong gives RadioLoop to wrap on.
    if (loopIndex >= 0 && loopIndex < static_cast<int>(bgAudioClips.size()))
        PlayOn(source.Get(), bgAudioClips[static_cast<std::size_t>(loopIndex)]);
}

// ---- the named sounds

// Every sound of one clip: its scene-callable operation, its clip, and how it plays (the
// building block: PlayBGClip normal on the music source, PlayNormalClip normal or
// PlayOneShotClip one-shot on the effects source). The operations and their registration both
// come from this one table.
#define FURROW_SINGLE_CLIP_SOUNDS(X)                                \
    X(PlayMenuBG, menuAudioClip, PlayBGClip)                        \
    X(PlayGameplayBG, gamePlayAudioClip, PlayBGClip)                \
    X(PlayOnButtonSound, onButtonAudioClip, PlayOneShotClip)        \
    X(PlayCoinPickupSound, coinPickupAudioClip, PlayOneShotClip)    \
    X(PlayScrollRectSound, scrollRectAudioClip, PlayOneShotClip)    \
    X(PlayWarningSound, purchaseFaliedClip, PlayOneShotClip)        \
    X(PlayCheckpointSound, checkpointAudioClip, PlayOneShotClip)    \
    X(PlayStarSound, starSoundAudioClip, PlayOneShotClip)           \
    X(PlayEngineSound, engineAudioClip, PlayOneShotClip)            \
    X(PlayTransitionSound, transitionAudioClip, PlayOneShotClip)    \
    X(PlayImpactSound, impactAudioClip, PlayOneShotClip)            \
    X(PlayPopSound, popAudioClip, PlayOneShotClip)                  \
    X(PlayTypeSound, typingAudioClip, PlayOneShotClip)              \
    X(PlayGroundImpactSound, groundImpact, PlayOneShotClip)         \
    X(PlayClapSound, clapAudioClip, PlayOneShotClip)                \
    X(PlayFallSound, fallAudioClip, PlayOneShotClip)                \
    X(PlayLevelWinSound, levelWinAudioClip, PlayNormalClip)         \
    X(PlayWinSound, winAudioClip, PlayNormalClip)                   \
    X(PlayParkingSound, parkingAudioClip, PlayNormalClip)           \
    X(PlayPurchaseSound, purchaseAudioClip, PlayNormalClip)         \
    X(PlayPurchaseFailedSound, purchaseFaliedClip, PlayNormalClip)  \
    X(PlayLevelWinRewardSound, scrollRectAudioClip, PlayNormalClip) \
    X(PlayEngineStartSound, engineStartClip, PlayNormalClip)        \
    X(PlayGlassBreakingSound, glassBreakingClip, PlayNormalClip)    \
    X(PlayThunderClapSound, thunderClapAudioClip, PlayNormalClip)   \
    X(PlayFlashSound, flashAudioClip, PlayNormalClip)               \
    X(PlayGearSwitchSound, gearSwitchAudioClip, PlayNormalClip)     \
    X(PlayHeadLightSound, headlightAudioClip, PlayNormalClip)       \
    X(PlayReverseBeepSound, reverseBeepAudioClip, PlayNormalClip)   \
    X(PlayIndcatorBeepSound, indicatorBeepAudioClip, PlayNormalClip)

// Turns the row for PlayStarSound into a method whose body is PlayOneShotClip(starSoundAudioClip).
// Each operation also needs its declaration in the class.
#define FURROW_DEFINE_SOUND(op, clip, play) \
    void SoundManager::op() {               \
        play(clip);                         \
    }
FURROW_SINGLE_CLIP_SOUNDS(FURROW_DEFINE_SOUND)
#undef FURROW_DEFINE_SOUND

void SoundManager::PlayBGSound() {
    PlayRandomClip(bgAudioClips);
}
void SoundManager::PlayBGSoundFromArray(int index) {
    PlayClipFromArray(bgAudioClips, index);
}
void SoundManager::PlayNextBGSong() {
    RadioLoop(bgAudioClips, radioTuningAudioClips, bgAudioSource);
}
void SoundManager::PlayHornSound() {
    PlayNormalRandomClip(hornAudioClips);
}
void SoundManager::PlayNormalRandomWinSound() {
    PlayNormalRandomClip(winAudioClips);
}
void SoundManager::PlayNormalRandomFailedSound() {
    PlayNormalRandomClip(failedAudioClips);
}
void SoundManager::PlayNormalRandomWooshSound() {
    PlayNormalRandomClip(wooshAudioClips);
}

// Changes the live sources only and stores nothing; a missing source is skipped.
void SoundManager::ChangeVolume(float musicVolume, float effectsVolume) {
    if (AudioSource* bg = bgAudioSource.Get()) bg->volume = musicVolume;
    if (AudioSource* sfx = sfxAudioSource.Get()) sfx->volume = effectsVolume;
}

// ---- companions

void SetAudioVolume::OnFirstRun() {
    // Copies the music volume at this moment; later changes to it are not followed here. An object
    // without an audio source is left alone silently, while a missing music source warns.
    auto* own = GetObject().GetComponent<AudioSource>();
    if (!own) return;
    SoundManager* sm = SoundManager::Instance(GetWorld());
    if (!sm || !sm->bgAudioSource) {
        Log::Warning("SetAudioVolume: no sound manager with a music source");
        return;
    }
    own->volume = sm->bgAudioSource->volume;
}

// True enables the garage sources and disables the music source; false does the reverse. Both
// directions copy the music source's current volume, so the garage picks up a changed setting at
// the next switch. Without a music source nothing is switched.
void GarageSoundManager::GarageAudioActive(bool status) {
    SoundManager* sm = SoundManager::Instance(GetWorld());
    AudioSource* bg = sm ? sm->bgAudioSource.Get() : nullptr;
    if (!bg) {
        Log::Warning("GarageAudioActive: no sound manager with a music source");
        return;
    }
    for (auto& src : audioSrcs) {
        AudioSource* s = src.Get();
        if (!s) continue;
        s->SetEnabled(status);
        s->volume = bg->volume;
    }
    bg->SetEnabled(!status);
}

void RegisterSettingsAudioTypes() {
    auto t = RegisterType<SoundManager>("SoundManager");
    // Scene bindings: buttons, sliders and animation events call these by name.
#define FURROW_REGISTER_SOUND(op, clip, play) t.Op(#op, &SoundManager::op);
    // The text name is made from the method name, so renaming a row also changes the name that
    // scene bindings must use.
    FURROW_SINGLE_CLIP_SOUNDS(FURROW_REGISTER_SOUND)
#undef FURROW_REGISTER_SOUND
    const std::pair<const char*, void (SoundManager::*)()> ops[] = {
        {"PlayBGSound", &SoundManager::PlayBGSound},
        {"PlayNextBGSong", &SoundManager::PlayNextBGSong},
        {"PlayHornSound", &SoundManager::PlayHornSound},
        {"PlayNormalRandomWinSound", &SoundManager::PlayNormalRandomWinSound},
        {"PlayNormalRandomFailedSound", &SoundManager::PlayNormalRandomFailedSound},
        {"PlayNormalRandomWooshSound", &SoundManager::PlayNormalRandomWooshSound},
    };
    for (const auto& [name, fn] : ops) t.Op(name, fn);
    // Registered apart from the list above, whose pointer type fits only methods without
    // arguments.
    t.Op("PlayBGSoundFromArray", &SoundManager::PlayBGSoundFromArray);

    RegisterType<SetAudioVolume>("SetAudioVolume");
    RegisterType<GarageSoundManager>("GarageSoundManager")
        .Op("GarageAudioActive", &GarageSoundManager::GarageAudioActive);
    // Sound cues are registered here too, so one call covers the manager, its companions and the
    // cues.
    RegisterSoundCueTypes();
}

}  // namespace furrow
