/*
 * Drives the audio system through two kinds of backend: one that opens a device and turns silent
 * when it can't, and a loopback one that renders into a buffer whose loudness can be measured. A
 * source is added to an inactive object, given its clip, and starts when the object is activated.
 * World::Step then carries source and listener state to the backend before the output is checked.
 * The loopback tests keep a raw pointer to a backend the world owns, so it is valid only while
 * that world lives.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Tones.h"
#include "art/OggEncoder.h"
#include "platform/audio/Audio.h"
#include "platform/backend/openal/OpenALBackend.h"
#include "platform/engine/Log.h"
#include "support/Registration.h"

namespace furrow::test {
namespace {

constexpr float kDt = 0.1f;

TEST(AudioDeviceTest, OpensOpenALOrFallsBackToSilence) {
    // Headless machines have no sound card; OpenAL's null driver stands in for one.
    setenv("ALSOFT_DRIVERS", "null", 0);
    Log::SetEchoToStderr(false);
    test::RegisterOnce({&RegisterAudioTypes});
    {
        World world;
        auto* system = world.AddSystem(OpenDeviceAudioSystem());
        ASSERT_NE(system->Backend().Name().find("OpenAL"), std::string::npos)
            << system->Backend().Name();
        world.CreateObject("Camera")->AddComponent<AudioListener>();
        Object* o = world.CreateObject("Speaker");
        o->SetActive(false);
        auto* s = o->AddComponent<AudioSource>();
        s->clip = Tone(2.0f);
        o->SetActive(true);  // plays on enable
        world.Step(kDt);
        // The first voice started is expected to be number 1. The check after Stop has no Step
        // before it, so stopping must reach the backend at once.
        EXPECT_TRUE(system->Backend().IsVoicePlaying(1));
        s->Stop();
        EXPECT_FALSE(system->Backend().IsVoicePlaying(1));
    }
    // Opened after the first world is gone, so the count of one covers the fallback's message
    // alone.
    LogCapture log;
    auto fallback = OpenDeviceAudioSystem("no such device");
    EXPECT_EQ(fallback->Backend().Name(), "null");
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("no such device"));
}

TEST(AudioLoopbackTest, RendersTheSoundOnlyWhenAudible) {
    Log::SetEchoToStderr(false);
    test::RegisterOnce({&RegisterAudioTypes});
    std::string error;
    auto backend = OpenLoopbackAudioBackend(22050, &error);
    ASSERT_TRUE(backend) << error;
    LoopbackAudioBackend* mixer = backend.get();
    World world;
    world.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
    auto* listener = world.CreateObject("Camera")->AddComponent<AudioListener>();
    Object* o = world.CreateObject("Speaker");
    o->SetActive(false);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = Tone(10.0f, 1, 22050);
    s->loop = true;
    o->SetActive(true);

    // Gain changes ramp in over a short stretch; the first block after a change is skipped.
    auto listen = [&] {
        world.Step(kDt);
        // Two floats per frame, so 2048 frames or about 93 ms at 22050 Hz. The second Render
        // overwrites the first, which leaves the ramp out of the loudness.
        std::vector<float> block(2 * 2048);
        mixer->Render(block);
        mixer->Render(block);
        return Rms(block);
    };
    EXPECT_GT(listen(), 0.1f);
    s->mute = true;
    EXPECT_LT(listen(), 1e-4f);
    // Nothing calls Play again: a muted source has to keep running to be heard here.
    s->mute = false;
    EXPECT_GT(listen(), 0.1f);
    listener->SetEnabled(false);
    EXPECT_LT(listen(), 1e-4f);
    listener->SetEnabled(true);
    EXPECT_GT(listen(), 0.1f);
    s->Stop();
    EXPECT_LT(listen(), 1e-4f);
}

// A song streamed through OpenAL's queue plays on past what one fill holds, loops, and ends.
TEST(AudioLoopbackTest, StreamedSongsPlayThroughTheirQueueLoopAndEnd) {
    Log::SetEchoToStderr(false);
    test::RegisterOnce({&RegisterAudioTypes});
    std::string error;
    auto backend = OpenLoopbackAudioBackend(22050, &error);
    ASSERT_TRUE(backend) << error;
    LoopbackAudioBackend* mixer = backend.get();
    auto song = LoadAudio(art::EncodeOgg(Sine(9.0f, 16000, 1), 1, 16000), "song", &error);
    ASSERT_TRUE(song && song->Streamed()) << error;
    World world;
    world.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
    world.CreateObject("Camera")->AddComponent<AudioListener>();
    Object* o = world.CreateObject("Music");
    o->SetActive(false);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = {song, "song"};
    s->loop = true;
    o->SetActive(true);

    // Frames of 0.1 s, each mixing as much sound as it lasts; the loudness of each second.
    auto second = [&] {
        // Ten blocks of 2205 frames make 22050, one second at the mixer's rate.
        std::vector<float> all, block(2 * 2205);
        for (int i = 0; i < 10; ++i) {
            world.Step(kDt);
            mixer->Render(block);
            all.insert(all.end(), block.begin(), block.end());
        }
        return Rms(all);
    };
    // Eleven seconds outlast the nine-second song, so the loop point is crossed while listening.
    for (int i = 0; i < 11; ++i) EXPECT_GT(second(), 0.2f) << "second " << i << ": still heard";
    // The song is now about 2 s into its second pass with 7 s left: 11 + 7 = 18, twice its length.
    // The eighth second from here must be silent.
    s->loop = false;
    for (int i = 0; i < 7; ++i) second();  // the song's end comes round
    EXPECT_LT(second(), 1e-4f) << "ended";
    EXPECT_FALSE(s->IsPlaying());
}

}  // namespace
}  // namespace furrow::test
