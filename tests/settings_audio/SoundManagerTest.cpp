/*
 * Checks the sound service and the components that lean on it, mostly by reading which clip sits
 * on the music or the effects source after a call. A world holds one service, which outlives scene
 * loads, and cues, scene messages and volume companions reach it through their world. A null audio
 * backend stands in for a real output, and time moves only when a test steps the world, so waits
 * can be measured in frames. The random picks and the radio keep their last index in the service,
 * so tests that reuse it reset or read that state between cases.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/GameTypes.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Messages.h"
#include "settings_audio/SoundCue.h"
#include "settings_audio/SoundManager.h"
#include "support/Registration.h"
#include "support/SoundService.h"
#include "support/TempAssets.h"

namespace furrow {
namespace {

using test::MakeSoundService;
using test::NamedClip;
using test::NamedClips;

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        // Scene files name their components by type and messages name their operations, so the
        // types must be registered before a test loads a scene or sends one.
        test::RegisterOnce({&RegisterAllTypes});
        // The audio system joins the world before the service is made, so the service's sources
        // have something to play through.
        world.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
        sm = MakeSoundService(*world.CreateObject("Sound"));
    }
    // An empty string means that no clip is set, so tests can check for silence by comparing with
    // "".
    std::string BgClip() const {
        return sm->bgAudioSource->clip ? sm->bgAudioSource->clip.path : "";
    }
    std::string SfxClip() const {
        return sm->sfxAudioSource->clip ? sm->sfxAudioSource->clip.path : "";
    }
    // At the default step ten frames make one second of unscaled time.
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }

    // Declared before the world, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the files outlast the world that reads them.
    test::TempAssets files;
    World world{files.Get()};
    // Owned by the world through its object, not by the fixture.
    SoundManager* sm = nullptr;
};

TEST_F(SoundManagerTest, ASecondServiceDestroysItselfAndTheFirstSurvivesSceneLoads) {
    files.Write("next.scene.json", R"({"objects": []})");
    sm->menuAudioClip = NamedClip("menu");
    sm->PlayMenuBG();
    EXPECT_EQ(SoundManager::Instance(world), sm);
    // A Ref tests false once its object is destroyed, which is how the removal is seen below. A
    // raw pointer would dangle.
    Ref<Object> newcomer(world.CreateObject("Sound2"));
    MakeSoundService(*newcomer);
    // The second service needs a frame before its object is gone.
    Frames(1);
    EXPECT_FALSE(newcomer);
    EXPECT_EQ(SoundManager::Instance(world), sm);
    ASSERT_TRUE(world.LoadSceneFileNow("next.scene.json"));
    EXPECT_EQ(SoundManager::Instance(world), sm);
    // Not only the object but its music has to carry on through the load.
    EXPECT_TRUE(sm->bgAudioSource->IsPlaying());
}

// A later scene's buttons reach the service of the first scene, whose own copy is gone.
TEST_F(SoundManagerTest, ACueInALaterScenePlaysOnTheServiceThatSurvived) {
    // The scene brings a SoundManager of its own and two cues that name their operation as text,
    // one of them with a name that does not exist.
    files.Write("level.scene.json", R"({"objects": [
        {"name": "Sound Manager", "components": [{"type": "SoundManager"}]},
        {"name": "Horn", "components": [{"type": "SoundCue", "fields": {"sound": "PlayHornSound"}}]},
        {"name": "Typo", "components": [{"type": "SoundCue", "fields": {"sound": "PlayHorn"}}]}
    ]})");
    // Only the surviving service gets horn clips, so hearing "horn0" tells which service played.
    sm->hornAudioClips = NamedClips("horn", 1);
    ASSERT_TRUE(world.LoadSceneFileNow("level.scene.json")) << world.LastLoadError();
    Frames(1);
    auto* horn = world.FindObject("Horn")->GetComponent<SoundCue>();
    LogCapture log;
    ASSERT_EQ(SendMessage(horn->GetObject(), "Play"), 1) << "scenes bind Play";
    EXPECT_EQ(SfxClip(), "horn0");
    EXPECT_EQ(SoundManager::Instance(world), sm);
    // Clearing the clip first lets the empty result below prove that the misspelt cue played
    // nothing.
    sm->sfxAudioSource->clip = {};
    world.FindObject("Typo")->GetComponent<SoundCue>()->Play();
    EXPECT_EQ(SfxClip(), "");
    EXPECT_TRUE(log.Contains("no operation \"PlayHorn\"")) << "a misspelt sound is named";
}

// A second world in the process (a test beside the game, say) does not take the first one's
// sounds: each cue finds the service of its own world, whichever world stepped last.
TEST_F(SoundManagerTest, ACuePlaysOnTheServiceOfItsOwnWorld) {
    World other{files.Get()};
    other.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
    SoundManager* otherSm = MakeSoundService(*other.CreateObject("Sound"));
    sm->hornAudioClips = NamedClips("horn", 1);
    // The clip names differ between the worlds, so a sound that lands in the wrong one can be told
    // apart.
    otherSm->hornAudioClips = NamedClips("other horn", 1);
    auto* cue = world.CreateObject("Horn")->AddComponent<SoundCue>();
    cue->sound = "PlayHornSound";
    Frames(1);
    // The other world steps last on purpose: a service remembered across the process would now be
    // this one, and the cue would play there.
    other.Step(0.1f);
    cue->Play();
    EXPECT_EQ(SfxClip(), "horn0");
    EXPECT_FALSE(otherSm->sfxAudioSource->clip) << "the world that stepped last played it";
    EXPECT_EQ(SoundManager::Instance(other), otherSm);
}

// Every named sound as a scene calls it: the clip it plays, on which source, one-shot or not.
TEST(SoundManagerOperations, EveryNamedSoundPlaysItsClipOnItsSourceAsItShould) {
    enum Source { Music, Effects };
    enum Mode { Normal, OneShot };
    // One operation and what it must do. Exactly one of clip and clips is set in a row: clip
    // expects that very clip, clips accepts any clip of the array.
    struct Row {
        const char* op;
        Clip SoundManager::*clip;
        ClipArray SoundManager::*clips;  // the random ones: any clip of the array
        Source source;
        Mode mode;
    };
    using S = SoundManager;
    // Two clips serve two operations each. The warning and the failed purchase share one, and so
    // do the scroll sound and the level win reward, the first of each pair as a one-shot and the
    // second as normal play.
    const Row rows[] = {
        {"PlayMenuBG", &S::menuAudioClip, nullptr, Music, Normal},
        {"PlayGameplayBG", &S::gamePlayAudioClip, nullptr, Music, Normal},
        {"PlayBGSound", nullptr, &S::bgAudioClips, Music, Normal},
        {"PlayOnButtonSound", &S::onButtonAudioClip, nullptr, Effects, OneShot},
        {"PlayCoinPickupSound", &S::coinPickupAudioClip, nullptr, Effects, OneShot},
        {"PlayScrollRectSound", &S::scrollRectAudioClip, nullptr, Effects, OneShot},
        {"PlayWarningSound", &S::purchaseFaliedClip, nullptr, Effects, OneShot},
        {"PlayCheckpointSound", &S::checkpointAudioClip, nullptr, Effects, OneShot},
        {"PlayStarSound", &S::starSoundAudioClip, nullptr, Effects, OneShot},
        {"PlayEngineSound", &S::engineAudioClip, nullptr, Effects, OneShot},
        {"PlayTransitionSound", &S::transitionAudioClip, nullptr, Effects, OneShot},
        {"PlayImpactSound", &S::impactAudioClip, nullptr, Effects, OneShot},
        {"PlayPopSound", &S::popAudioClip, nullptr, Effects, OneShot},
        {"PlayTypeSound", &S::typingAudioClip, nullptr, Effects, OneShot},
        {"PlayGroundImpactSound", &S::groundImpact, nullptr, Effects, OneShot},
        {"PlayClapSound", &S::clapAudioClip, nullptr, Effects, OneShot},
        {"PlayFallSound", &S::fallAudioClip, nullptr, Effects, OneShot},
        {"PlayLevelWinSound", &S::levelWinAudioClip, nullptr, Effects, Normal},
        {"PlayWinSound", &S::winAudioClip, nullptr, Effects, Normal},
        {"PlayParkingSound", &S::parkingAudioClip, nullptr, Effects, Normal},
        {"PlayPurchaseSound", &S::purchaseAudioClip, nullptr, Effects, Normal},
        {"PlayPurchaseFailedSound", &S::purchaseFaliedClip, nullptr, Effects, Normal},
        {"PlayLevelWinRewardSound", &S::scrollRectAudioClip, nullptr, Effects, Normal},
        {"PlayEngineStartSound", &S::engineStartClip, nullptr, Effects, Normal},
        {"PlayGlassBreakingSound", &S::glassBreakingClip, nullptr, Effects, Normal},
        {"PlayThunderClapSound", &S::thunderClapAudioClip, nullptr, Effects, Normal},
        {"PlayFlashSound", &S::flashAudioClip, nullptr, Effects, Normal},
        {"PlayGearSwitchSound", &S::gearSwitchAudioClip, nullptr, Effects, Normal},
        {"PlayHeadLightSound", &S::headlightAudioClip, nullptr, Effects, Normal},
        {"PlayReverseBeepSound", &S::reverseBeepAudioClip, nullptr, Effects, Normal},
        {"PlayIndcatorBeepSound", &S::indicatorBeepAudioClip, nullptr, Effects, Normal},
        {"PlayHornSound", nullptr, &S::hornAudioClips, Effects, Normal},
        {"PlayNormalRandomWinSound", nullptr, &S::winAudioClips, Effects, Normal},
        {"PlayNormalRandomFailedSound", nullptr, &S::failedAudioClips, Effects, Normal},
        {"PlayNormalRandomWooshSound", nullptr, &S::wooshAudioClips, Effects, Normal},
    };
    // Every clip field gets a clip of its own, every array two, so a wrong clip shows.
    std::vector<Clip S::*> clipFields;
    // Collects each clip field once. The 30 rows with a single clip share two of them, which
    // leaves the 28 counted below.
    for (const Row& r : rows)
        if (r.clip && std::find(clipFields.begin(), clipFields.end(), r.clip) == clipFields.end())
            clipFields.push_back(r.clip);
    ASSERT_EQ(clipFields.size(), 28u) << "every clip field of the service";
    Log::SetEchoToStderr(false);
    test::RegisterOnce({&RegisterAllTypes});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.op);
        // A new world for each row, so no clip or one-shot of an earlier row can pass for this
        // one's.
        World world;
        world.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
        SoundManager* sm = MakeSoundService(*world.CreateObject("Sound"));
        // Filled by field and not by row, so a clip shared by two operations keeps one name.
        for (std::size_t i = 0; i < clipFields.size(); ++i)
            sm->*clipFields[i] = NamedClip("clip" + std::to_string(i));
        // Each array's clips begin with the name of its operation and a space, which is what the
        // check on random picks looks for.
        for (const Row& a : rows)
            if (a.clips) sm->*a.clips = NamedClips(std::string(a.op) + " ", 2);
        // Sent by name, as a scene's button would do it. The result counts the receivers, so 1
        // means that the operation is registered and was found once.
        ASSERT_EQ(SendMessage(sm->GetObject(), r.op), 1) << "a scene can call it";

        AudioSource* played = (r.source == Music ? sm->bgAudioSource : sm->sfxAudioSource).Get();
        AudioSource* other = (r.source == Music ? sm->sfxAudioSource : sm->bgAudioSource).Get();
        const std::string clip = played->clip ? played->clip.path : "";
        // A fixed clip must match exactly. For a random one, rfind from position 0 returns 0 only
        // if the name starts with the operation's own prefix.
        if (r.clip)
            EXPECT_EQ(clip, (sm->*r.clip).path);
        else
            EXPECT_EQ(clip.rfind(std::string(r.op) + " ", 0), 0u) << clip;
        EXPECT_FALSE(other->clip) << "the other source is left alone";
        EXPECT_FALSE(other->IsPlaying() || other->OneShotCount() > 0);
        // Normal play makes the source itself play, while a one-shot is counted apart and leaves
        // IsPlaying false. Both put their clip on the source, so the clip check above serves
        // either.
        EXPECT_EQ(played->IsPlaying(), r.mode == Normal) << "normal play replaces the clip";
        EXPECT_EQ(played->OneShotCount(), r.mode == OneShot ? 1 : 0) << "a one-shot overlaps";
    }
}

TEST_F(SoundManagerTest, RandomPicksNeverRepeatAndTheEffectsMemoryIsShared) {
    sm->hornAudioClips = NamedClips("horn", 3);
    sm->winAudioClips = NamedClips("win", 3);
    // Many seeds with 30 picks each make a repeat very likely to show if one were possible, and
    // seeding keeps a failure repeatable.
    for (unsigned seed = 0; seed < 20; ++seed) {
        sm->SeedRandom(seed);
        std::string last;
        for (int i = 0; i < 30; ++i) {
            sm->PlayHornSound();
            EXPECT_NE(SfxClip(), last);
            last = SfxClip();
        }
        // The last index is shared by the effects arrays: after "horn2" the win sound may be
        // "win0" or "win1" but not "win2".
        const int hornIndex = sm->lastSFXAudio;
        sm->PlayNormalRandomWinSound();
        EXPECT_NE(SfxClip(), "win" + std::to_string(hornIndex));
    }
    // One clip cannot avoid itself: it plays rather than the pick looping for ever.
    sm->hornAudioClips = NamedClips("solo", 1);
    // The second call is the hard one, since index 0 is then both the last pick and the only one
    // there is.
    sm->PlayHornSound();
    sm->PlayHornSound();
    EXPECT_EQ(SfxClip(), "solo0");
    // Empty arrays play and change nothing.
    sm->lastBGAudio = -1;
    // No music clips were set in this test, so the pick must leave the source without a clip and
    // the remembered index at -1.
    sm->PlayBGSound();
    EXPECT_EQ(BgClip(), "");
    EXPECT_EQ(sm->lastBGAudio, -1);
}

TEST_F(SoundManagerTest, RadioSequenceIndexAndLogLines) {
    // The index moves on before a song is chosen and wraps at the end. With two songs from 0 it
    // goes 1, 0, 1, so song1 comes first; with one song it stays at 0.
    struct Case {
        int songs;
        int tunings;
        int calls;
        std::vector<std::string> played;  // song played after each call's tuning wait
    } cases[] = {
        {2, 1, 3, {"song1", "song0", "song1"}},
        {1, 2, 2, {"song0", "song0"}},
        {2, 0, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.songs) + " songs, " + std::to_string(c.tunings) + " tunings");
        // The service is shared by the cases, so the index is reset for each, or the expected
        // order would depend on the case before.
        sm->loopIndex = 0;
        sm->bgAudioClips = NamedClips("song", c.songs);
        sm->radioTuningAudioClips = NamedClips("tune", c.tunings);
        LogCapture log;
        std::vector<std::string> played;
        for (int i = 0; i < c.calls; ++i) {
            sm->PlayNextBGSong();
            // Without tuning clips the call ends early: no song, no log line and no step of the
            // index, as checked after the loop.
            if (c.tunings == 0) continue;
            EXPECT_EQ(BgClip().substr(0, 4), "tune");
            Frames(24);  // 2.4 s: still tuning
            EXPECT_EQ(BgClip().substr(0, 4), "tune");
            // 26 frames make 2.6 s, so the wait ends somewhere between 2.4 and 2.6 s and the song
            // has replaced the tuning.
            Frames(2);
            played.push_back(BgClip());
        }
        EXPECT_EQ(played, c.played);
        if (c.tunings == 0) {
            EXPECT_TRUE(log.Lines().empty());
            EXPECT_EQ(sm->loopIndex, 0);
        } else {
            // Each call logs its index before the step at once, and the selected one after its
            // wait.
            EXPECT_EQ(log.Count("Music Index Pre: "), c.calls);
            EXPECT_EQ(log.Count("Music Index Selected: "), c.calls);
        }
    }

    // Two calls inside one wait advance twice; both play the final index.
    sm->loopIndex = 0;
    sm->bgAudioClips = NamedClips("song", 3);
    sm->radioTuningAudioClips = NamedClips("tune", 1);
    LogCapture log;
    sm->PlayNextBGSong();
    // One second in, the first call is still tuning when the second arrives. The 30 frames after
    // that outlast both waits.
    Frames(10);
    sm->PlayNextBGSong();
    Frames(30);
    // The index goes from 0 to 1 to 2 before either wait ends. Each wait reads it only when it
    // ends, so both select 2 and song 1 is skipped.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Music Index Pre: 0", "Music Index Post: 1",
                                        "Music Index Pre: 1", "Music Index Post: 2",
                                        "Music Index Selected: 2", "Music Index Selected: 2"}));
    EXPECT_EQ(BgClip(), "song2");

    // The wait is scaled: it stands still at time scale 0.
    sm->PlayNextBGSong();
    // 50 frames are 5 s of unscaled time, about twice the wait, yet the tuning clip is still
    // there.
    world.GetTime().SetTimeScale(0.0f);
    Frames(50);
    EXPECT_EQ(BgClip(), "tune0");
}

TEST_F(SoundManagerTest, OneShotsOverlapAndOutOfRangeIndexesDoNothing) {
    sm->purchaseAudioClip = NamedClip("purchase");
    sm->onButtonAudioClip = NamedClip("button");
    // Normal play first, so the one-shot has a sound to overlap and a current clip to replace.
    sm->PlayPurchaseSound();
    sm->PlayOnButtonSound();
    EXPECT_EQ(SfxClip(), "button") << "a one-shot leaves its clip as the current clip";
    EXPECT_EQ(sm->sfxAudioSource->OneShotCount(), 1);

    sm->PlayWarningSound();  // unset clip: nothing
    EXPECT_EQ(SfxClip(), "button");
    LogCapture log;
    sm->bgAudioClips = NamedClips("song", 2);
    // With two clips the valid indexes are 0 and 1. 5 and -1 miss on either side, and each leaves
    // the source alone and logs one line.
    sm->PlayBGSoundFromArray(5);
    sm->PlayBGSoundFromArray(-1);
    EXPECT_EQ(BgClip(), "");
    EXPECT_EQ(log.Count("outside the 2 clips"), 2);
    sm->PlayBGSoundFromArray(1);
    EXPECT_EQ(BgClip(), "song1");

    // The music volume comes first and the effects volume second; unequal values would show a
    // swap.
    sm->ChangeVolume(0.25f, 0.75f);
    EXPECT_FLOAT_EQ(sm->bgAudioSource->volume, 0.25f);
    EXPECT_FLOAT_EQ(sm->sfxAudioSource->volume, 0.75f);
}

TEST_F(SoundManagerTest, CompanionsTakeTheMusicVolume) {
    sm->bgAudioSource->volume = 0.4f;
    // This object has no audio source beside the component, and its start must get through the
    // frame without one.
    Object* bare = world.CreateObject("Bare");
    bare->AddComponent<SetAudioVolume>();
    Object* other = world.CreateObject("Other");
    auto* src = other->AddComponent<AudioSource>();
    other->AddComponent<SetAudioVolume>();
    // The companion copies the music volume when it starts, which takes a frame.
    Frames(1);
    EXPECT_FLOAT_EQ(src->volume, 0.4f);

    Object* garage = world.CreateObject("Garage");
    auto* g = garage->AddComponent<GarageSoundManager>();
    auto* a = garage->AddComponent<AudioSource>();
    auto* b = garage->AddComponent<AudioSource>();
    // Both sources are listed by hand, so the garage switches them together.
    g->audioSrcs = {a, b};
    // Switching the garage off disables its own sources and leaves the music enabled.
    g->GarageAudioActive(false);
    EXPECT_FALSE(a->Enabled());
    EXPECT_TRUE(sm->bgAudioSource->Enabled());
    // Switching it on swaps the two: the garage sources are enabled at the music's 0.4, and the
    // music source is disabled so they do not play over each other.
    g->GarageAudioActive(true);
    EXPECT_TRUE(a->Enabled() && b->Enabled());
    EXPECT_FLOAT_EQ(b->volume, 0.4f);
    EXPECT_FALSE(sm->bgAudioSource->Enabled());
}

}  // namespace
}  // namespace furrow
