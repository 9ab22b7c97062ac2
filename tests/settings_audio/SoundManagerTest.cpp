#include <gtest/gtest.h>

#include "app/GameTypes.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Log.h"
#include "settings_audio/SoundManager.h"
#include "support/TempAssets.h"
#include "support/Registration.h"

namespace furrow {
namespace {

Clip MakeClip(const std::string& name, float seconds = 10.0f) {
    const int frames = static_cast<int>(seconds * 8000);
    return Clip{AudioClip::FromSamples(name, std::vector<std::int16_t>(frames, 1000), 1, 8000),
                name};
}

ClipArray MakeClips(const std::string& prefix, int n) {
    ClipArray out;
    for (int i = 0; i < n; ++i) out.push_back(MakeClip(prefix + std::to_string(i)));
    return out;
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        test::RegisterOnce({&RegisterAllTypes});
        world.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
        sm = MakeService(world.CreateObject("Sound"));
    }
    SoundManager* MakeService(Object* o) {
        o->SetActive(false);
        auto* s = o->AddComponent<SoundManager>();
        auto* bg = o->AddComponent<AudioSource>();
        auto* sfx = o->AddComponent<AudioSource>();
        bg->playOnEnable = sfx->playOnEnable = false;
        s->bgAudioSource = bg;
        s->sfxAudioSource = sfx;
        o->SetActive(true);
        return s;
    }
    std::string BgClip() const {
        return sm->bgAudioSource->clip ? sm->bgAudioSource->clip.path : "";
    }
    std::string SfxClip() const {
        return sm->sfxAudioSource->clip ? sm->sfxAudioSource->clip.path : "";
    }
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }

    test::TempAssets files;
    World world{files.Get()};
    SoundManager* sm = nullptr;
};

TEST_F(SoundManagerTest, ASecondServiceDestroysItselfAndTheFirstSurvivesSceneLoads) {
    files.Write("next.scene.json", R"({"objects": []})");
    sm->menuAudioClip = MakeClip("menu");
    sm->PlayMenuBG();
    EXPECT_EQ(SoundManager::Instance(), sm);
    Ref<Object> newcomer(world.CreateObject("Sound2"));
    MakeService(newcomer.Get());
    Frames(1);
    EXPECT_FALSE(newcomer);
    EXPECT_EQ(SoundManager::Instance(), sm);
    ASSERT_TRUE(world.LoadSceneFileNow("next.scene.json"));
    EXPECT_EQ(SoundManager::Instance(), sm);
    EXPECT_TRUE(sm->bgAudioSource->IsPlaying());
}

TEST_F(SoundManagerTest, RandomPicksNeverRepeatAndTheEffectsMemoryIsShared) {
    sm->hornAudioClips = MakeClips("horn", 3);
    sm->winAudioClips = MakeClips("win", 3);
    for (unsigned seed = 0; seed < 20; ++seed) {
        sm->SeedRandom(seed);
        std::string last;
        for (int i = 0; i < 30; ++i) {
            sm->PlayHornSound();
            EXPECT_NE(SfxClip(), last);
            last = SfxClip();
        }
        const int hornIndex = sm->lastSFXAudio;
        sm->PlayNormalRandomWinSound();
        EXPECT_NE(SfxClip(), "win" + std::to_string(hornIndex));
    }
    // One clip cannot avoid itself: it plays rather than the pick looping for ever.
    sm->hornAudioClips = MakeClips("solo", 1);
    sm->PlayHornSound();
    sm->PlayHornSound();
    EXPECT_EQ(SfxClip(), "solo0");
    // Empty arrays play and change nothing.
    sm->lastBGAudio = -1;
    sm->PlayBGSound();
    EXPECT_EQ(BgClip(), "");
    EXPECT_EQ(sm->lastBGAudio, -1);
}

TEST_F(SoundManagerTest, RadioSequenceIndexAndLogLines) {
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
        sm->loopIndex = 0;
        sm->bgAudioClips = MakeClips("song", c.songs);
        sm->radioTuningAudioClips = MakeClips("tune", c.tunings);
        LogCapture log;
        std::vector<std::string> played;
        for (int i = 0; i < c.calls; ++i) {
            sm->PlayNextBGSong();
            if (c.tunings == 0) continue;
            EXPECT_EQ(BgClip().substr(0, 4), "tune");
            Frames(24);  // 2.4 s: still tuning
            EXPECT_EQ(BgClip().substr(0, 4), "tune");
            Frames(2);
            played.push_back(BgClip());
        }
        EXPECT_EQ(played, c.played);
        if (c.tunings == 0) {
            EXPECT_TRUE(log.Lines().empty());
            EXPECT_EQ(sm->loopIndex, 0);
        } else {
            EXPECT_EQ(log.Count("Music Index Pre: "), c.calls);
            EXPECT_EQ(log.Count("Music Index Selected: "), c.calls);
        }
    }

    // Two calls inside one wait advance twice; both play the final index.
    sm->loopIndex = 0;
    sm->bgAudioClips = MakeClips("song", 3);
    sm->radioTuningAudioClips = MakeClips("tune", 1);
    LogCapture log;
    sm->PlayNextBGSong();
    Frames(10);
    sm->PlayNextBGSong();
    Frames(30);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Music Index Pre: 0", "Music Index Post: 1",
                                        "Music Index Pre: 1", "Music Index Post: 2",
                                        "Music Index Selected: 2", "Music Index Selected: 2"}));
    EXPECT_EQ(BgClip(), "song2");

    // The wait is scaled: it stands still at time scale 0.
    sm->PlayNextBGSong();
    world.GetTime().SetTimeScale(0.0f);
    Frames(50);
    EXPECT_EQ(BgClip(), "tune0");
}

TEST_F(SoundManagerTest, OneShotsOverlapAndOutOfRangeIndexesDoNothing) {
    sm->purchaseAudioClip = MakeClip("purchase");
    sm->onButtonAudioClip = MakeClip("button");
    sm->PlayPurchaseSound();
    sm->PlayOnButtonSound();
    EXPECT_EQ(SfxClip(), "button") << "a one-shot leaves its clip as the current clip";
    EXPECT_EQ(sm->sfxAudioSource->OneShotCount(), 1);

    sm->PlayWarningSound();  // unset clip: nothing
    EXPECT_EQ(SfxClip(), "button");
    LogCapture log;
    sm->bgAudioClips = MakeClips("song", 2);
    sm->PlayBGSoundFromArray(5);
    sm->PlayBGSoundFromArray(-1);
    EXPECT_EQ(BgClip(), "");
    EXPECT_EQ(log.Count("outside the 2 clips"), 2);
    sm->PlayBGSoundFromArray(1);
    EXPECT_EQ(BgClip(), "song1");

    sm->ChangeVolume(0.25f, 0.75f);
    EXPECT_FLOAT_EQ(sm->bgAudioSource->volume, 0.25f);
    EXPECT_FLOAT_EQ(sm->sfxAudioSource->volume, 0.75f);
}

TEST_F(SoundManagerTest, CompanionsTakeTheMusicVolume) {
    sm->bgAudioSource->volume = 0.4f;
    Object* bare = world.CreateObject("Bare");
    bare->AddComponent<SetAudioVolume>();
    Object* other = world.CreateObject("Other");
    auto* src = other->AddComponent<AudioSource>();
    other->AddComponent<SetAudioVolume>();
    Frames(1);
    EXPECT_FLOAT_EQ(src->volume, 0.4f);

    Object* garage = world.CreateObject("Garage");
    auto* g = garage->AddComponent<GarageSoundManager>();
    auto* a = garage->AddComponent<AudioSource>();
    auto* b = garage->AddComponent<AudioSource>();
    g->audioSrcs = {a, b};
    g->GarageAudioActive(false);
    EXPECT_FALSE(a->Enabled());
    EXPECT_TRUE(sm->bgAudioSource->Enabled());
    g->GarageAudioActive(true);
    EXPECT_TRUE(a->Enabled() && b->Enabled());
    EXPECT_FLOAT_EQ(b->volume, 0.4f);
    EXPECT_FALSE(sm->bgAudioSource->Enabled());
}

}  // namespace
}  // namespace furrow
