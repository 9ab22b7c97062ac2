/*
 * Checks audio from a playing source through to the backend, first on an opened device and then on
 * a loopback backend whose samples can be measured. The device test follows one voice through
 * start and stop, then asks for a device that does not exist and expects the null backend. The
 * loopback test steps the world so that source and listener state reach the mixer, then renders
 * blocks and judges them by loudness.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Tones.h"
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
        // This scope destroys the world before the log capture starts, so the single line counted
        // below comes from opening the fallback alone.
        World world;
        auto* system = world.AddSystem(OpenDeviceAudioSystem());
        ASSERT_NE(system->Backend().Name().find("OpenAL"), std::string::npos)
            << system->Backend().Name();
        world.CreateObject("Camera")->AddComponent<AudioListener>();
        Object* o = world.CreateObject("Speaker");
        // Stays inactive until the clip is set, because switching the object on is what starts
        // playback.
        o->SetActive(false);
        auto* s = o->AddComponent<AudioSource>();
        s->clip = Tone(2.0f);
        o->SetActive(true);  // plays on enable
        world.Step(kDt);
        // Relies on the world's only source having been given voice number 1.
        EXPECT_TRUE(system->Backend().IsVoicePlaying(1));
        s->Stop();
        EXPECT_FALSE(system->Backend().IsVoicePlaying(1));
    }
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
    // Taken before the move hands ownership to the audio system; it stays usable while the world
    // lives.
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
        std::vector<float> block(2 * 2048);
        mixer->Render(block);
        mixer->Render(block);
        return Rms(block);
    };
    // A sine of amplitude 0.5 has an RMS near 0.35, so 0.1 leaves room for panning and distance,
    // while 1e-4 means silence.
    EXPECT_GT(listen(), 0.1f);
    s->mute = true;
    EXPECT_LT(listen(), 1e-4f);
    s->mute = false;
    EXPECT_GT(listen(), 0.1f);
    listener->SetEnabled(false);
    EXPECT_LT(listen(), 1e-4f);
    listener->SetEnabled(true);
    EXPECT_GT(listen(), 0.1f);
    s->Stop();
    EXPECT_LT(listen(), 1e-4f);
}

}  // namespace
}  // namespace furrow::test
