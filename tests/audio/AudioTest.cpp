/*
 * Checks sound playback without a sound device, and the loading of sound files. The playback tests
 * set fields on an AudioSource, step the world so that the audio system carries them to a null
 * backend, and read the result back from the backend's voices: gain, position, clip, pause and
 * number of starts. Changed fields therefore show only after a frame, while Stop takes effect at
 * once. The file tests write encoded bytes into a temporary assets folder, load them through the
 * registered loaders and compare samples, lengths or error texts. One last test joins both halves
 * through a scene file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Tones.h"
#include "art/OggEncoder.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Log.h"
#include "support/Registration.h"
#include "support/TempAssets.h"

namespace furrow::test {
namespace {

using art::EncodeOgg;

// A tenth of a second per frame, so a clip of one second spans ten frames and the expected times
// are multiples of 0.1.
constexpr float kDt = 0.1f;

// Gives each test its own world with an audio system on a null backend. The world owns the system
// and the system owns the backend; the two raw pointers only look in, and are valid as long as the
// world lives.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        test::RegisterOnce({&RegisterAudioTypes});
        auto backend = std::make_unique<NullAudioBackend>();
        // Taken before the move, after which the unique_ptr is empty.
        null = backend.get();
        system = world.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
    }
    // Returns a source that stays silent until Play. The object is inactive while the component is
    // added and set up, because a source plays on enable unless told otherwise, as the scene file
    // test shows; switching that off later would be too late.
    AudioSource* MakeSource(Asset<AudioClip> clip, Object* parent = nullptr) {
        Object* o = world.CreateObject("Speaker", parent);
        o->SetActive(false);
        auto* s = o->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        s->playOnEnable = false;
        o->SetActive(true);
        return s;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }

    World world;
    NullAudioBackend* null = nullptr;
    AudioSystem* system = nullptr;
};

// A clip of one second, played at frame 0: when it stops being heard, and where it is then.
TEST_F(AudioTest, PlaybackEndsAfterItsLengthInPitchScaledRealTime) {
    struct Case {
        const char* name;
        float pitch;
        bool loop;
        float timeScale;
        int framesPlaying;  // frames after Play during which it still plays
    };
    // The frames follow from length / (pitch * kDt): 1 / (1 * 0.1) = 10, and 1 / (2 * 0.1) = 5 at
    // double pitch. The time scale of 0 must change nothing.
    const Case cases[] = {
        {"plain", 1.0f, false, 1.0f, 10},
        {"double pitch", 2.0f, false, 1.0f, 5},
        {"paused game time", 1.0f, false, 0.0f, 10},  // audio keeps real time
        {"looping", 1.0f, true, 1.0f, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.GetTime().SetTimeScale(c.timeScale);
        AudioSource* s = MakeSource(Tone(1.0f));
        s->pitch = c.pitch;
        s->loop = c.loop;
        s->Play();
        // The looping row has no end to reach, so 35 frames, more than three rounds of the clip,
        // stand in for its 1000.
        const int frames = std::min(c.framesPlaying, 35);
        Frames(frames);
        EXPECT_TRUE(s->IsPlaying());
        EXPECT_EQ(null->PlayingCount(), 1);
        if (c.loop) {
            // The first frame after Play starts the clip at 0, so n frames stand at (n - 1) * 0.1.
            // After 35 frames that is 3.4 s, which the loop wraps to 0.4.
            EXPECT_NEAR(s->PlaybackTime(), std::fmod((frames - 1) * kDt, 1.0f), 1e-3f);
        } else {
            // Time counts in the clip's own seconds, so pitch scales it: (5 - 1) * 0.1 * 2 = 0.8
            // for the double pitch row. One frame more and the clip is over, the time back at 0
            // and the voice no longer playing.
            EXPECT_NEAR(s->PlaybackTime(), (frames - 1) * kDt * c.pitch, 1e-3f);
            Frames(1);
            EXPECT_FALSE(s->IsPlaying());
            EXPECT_FLOAT_EQ(s->PlaybackTime(), 0.0f);
            EXPECT_EQ(null->PlayingCount(), 0);
        }
        // The rows share one world, so the source goes before the next row counts the playing
        // voices.
        world.DestroyImmediate(&s->GetObject());
        world.Step(kDt);
    }
}

TEST_F(AudioTest, PauseMuteRestartClipChangeAndStop) {
    AudioSource* s = MakeSource(Tone(2.0f));
    s->volume = 0.5f;
    s->Play();
    Frames(3);
    ASSERT_EQ(null->Voices().size(), 1u);
    // Kept through the whole test: pausing, restarting and changing the clip must all reuse this
    // one voice.
    const VoiceId id = null->Voices()[0];
    EXPECT_FLOAT_EQ(null->Voice(id)->gain, 0.5f);

    s->Pause();
    Frames(2);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(s->IsPaused());
    EXPECT_TRUE(null->Voice(id)->paused);
    EXPECT_NEAR(s->PlaybackTime(), 0.2f, 1e-4f);  // time stood still
    s->UnPause();
    Frames(1);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->PlaybackTime(), 0.3f, 1e-4f);

    s->mute = true;  // silent, but time runs on
    Frames(1);
    EXPECT_FLOAT_EQ(null->Voice(id)->gain, 0.0f);
    EXPECT_NEAR(s->PlaybackTime(), 0.4f, 1e-4f);

    s->Play();  // again from the start, same voice
    Frames(1);
    EXPECT_NEAR(s->PlaybackTime(), 0.0f, 1e-4f);
    // The first Play and this one. Resuming from the pause above did not count as a start.
    EXPECT_EQ(null->Starts(id), 2);

    // Holds on to the old clip, so that it can still be compared with what the voice plays once
    // the source's field is replaced.
    const auto first = s->clip;
    s->clip = Tone(2.0f);  // the next Play takes it; what plays goes on
    Frames(1);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(null->Voice(id)->clip, first.ptr);
    s->Play();
    Frames(1);
    EXPECT_EQ(null->Voice(id)->clip, s->clip.ptr);
    EXPECT_EQ(null->Starts(id), 3);
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(null->Voices().empty());  // gone from the device at once
}

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheMainClip) {
    const auto song = Tone(5.0f);
    AudioSource* s = MakeSource(song);
    s->volume = 0.5f;
    s->Play();
    const auto blip = Tone(0.3f);
    s->PlayOneShot(blip, 0.5f);
    Frames(1);
    s->PlayOneShot(blip);
    Frames(1);
    EXPECT_EQ(s->OneShotCount(), 2);
    EXPECT_EQ(null->PlayingCount(), 3);
    EXPECT_EQ(s->clip.Get(), song.Get());  // the main clip is not touched
    std::vector<float> gains;
    for (VoiceId id : null->Voices()) gains.push_back(null->Voice(id)->gain);
    // The main clip at the source's volume, then the one-shots at volume times their own scale:
    // 0.5 * 0.5 = 0.25, and 0.5 * 1 = 0.5. These values are exact in binary, so comparing with ==
    // is fine.
    EXPECT_EQ(gains, (std::vector<float>{0.5f, 0.25f, 0.5f}));

    Frames(3);  // the first one-shot ran its 0.3 s
    EXPECT_EQ(s->OneShotCount(), 1);
    // The second one-shot began a frame after the first, so it also ends a frame later.
    Frames(1);
    EXPECT_EQ(s->OneShotCount(), 0);
    EXPECT_TRUE(s->IsPlaying());

    // No frame passes between these two calls: Stop must also take a one-shot that was only just
    // requested.
    s->PlayOneShot(blip);
    s->Stop();  // takes the one-shots along
    EXPECT_EQ(s->OneShotCount(), 0);
    EXPECT_TRUE(null->Voices().empty());
}

// Four ways to take a source out of play, the parent's one reaching it only through the hierarchy.
// The clips are long enough not to run out within the frames stepped, so silence can only come
// from the switch.
TEST_F(AudioTest, DisablingOrDestroyingStopsEverythingAndEnablingPlaysAgain) {
    struct Case {
        const char* name;
        std::function<void(World&, AudioSource&)> off;
        std::function<void(World&, AudioSource&)> on;  // null: gone for good
    };
    const Case cases[] = {
        {"component", [](World&, AudioSource& s) { s.SetEnabled(false); },
         [](World&, AudioSource& s) { s.SetEnabled(true); }},
        {"object", [](World&, AudioSource& s) { s.GetObject().SetActive(false); },
         [](World&, AudioSource& s) { s.GetObject().SetActive(true); }},
        {"parent", [](World&, AudioSource& s) { s.GetObject().Parent()->SetActive(false); },
         [](World&, AudioSource& s) { s.GetObject().Parent()->SetActive(true); }},
        {"destroyed", [](World& w, AudioSource& s) { w.Destroy(&s.GetObject()); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* parent = world.CreateObject("Parent");
        AudioSource* s = MakeSource(Tone(5.0f), parent);
        // Set after MakeSource has already enabled the object, so it matters only for the later
        // enabling; the first playback needs the explicit Play below.
        s->playOnEnable = true;
        s->loop = true;
        s->Play();
        s->PlayOneShot(Tone(1.0f));
        Frames(1);
        ASSERT_EQ(null->PlayingCount(), 2);
        // Turns false once the source is destroyed. In that row the raw pointer dangles after the
        // next frame and must not be used.
        Ref<AudioSource> ref(s);
        c.off(world, *s);
        Frames(1);
        EXPECT_EQ(null->PlayingCount(), 0);
        EXPECT_EQ(system->VoiceCount(), 0u);
        if (c.on) {
            EXPECT_FALSE(s->IsPlaying());
            c.on(world, *s);
            Frames(1);
            EXPECT_TRUE(s->IsPlaying());  // play on enable
            // One voice, not two: enabling starts the main clip again, but the one-shot that was
            // cut off does not come back.
            EXPECT_EQ(null->PlayingCount(), 1);
        } else {
            EXPECT_FALSE(ref);
        }
        // Removes the source along with its parent, or just the parent in the row where the source
        // is already gone.
        world.DestroyImmediate(parent);
        Frames(1);
    }
}

TEST_F(AudioTest, OnlyAnEnabledListenerHearsAndPlacesSpatialSounds) {
    Frames(1);
    EXPECT_FLOAT_EQ(null->ListenerGain(), 0.0f);  // nobody listens

    Object* ears = world.CreateObject("Camera");
    ears->SetPosition({0, 0, 0});
    // The listener is turned so that world and listener axes differ. A source at world (10, 0, 0)
    // must then reach the backend as (0, 0, 10), which an unrotated listener could not tell from a
    // wrong conversion.
    ears->SetEulerAngles({0, 90, 0});  // facing +x
    auto* listener = ears->AddComponent<AudioListener>();
    AudioSource* s = MakeSource(Tone(5.0f));
    s->GetObject().SetPosition({10, 0, 0});
    s->Play();
    Frames(1);
    EXPECT_FLOAT_EQ(null->ListenerGain(), 1.0f);
    const VoiceId id = null->Voices().at(0);
    EXPECT_EQ(null->Voice(id)->position, glm::vec3(0));  // plain sound: at the listener

    s->spatialBlend = 1.0f;
    Frames(1);
    const glm::vec3 ahead = null->Voice(id)->position;
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);  // straight ahead of the listener
    // The blend scales the position between the listener and the true place: 0.5 * 10 = 5.
    s->spatialBlend = 0.5f;
    Frames(1);
    EXPECT_NEAR(null->Voice(id)->position.z, 5.0f, 1e-4f);

    listener->SetEnabled(false);
    Frames(1);
    EXPECT_FLOAT_EQ(null->ListenerGain(), 0.0f);
    EXPECT_TRUE(s->IsPlaying());  // still playing, only unheard
}

// Gives each test a temporary assets folder with the audio loaders registered. There is no world
// here; the one test that needs it builds its own.
class AudioFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        test::RegisterOnce({&RegisterAudioTypes});
        RegisterAudioLoaders(*files.Get());
    }
    // Write takes a string. It is built from the byte range, so zero bytes inside the data are
    // kept.
    void WriteBytes(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        files.Write(relative, std::string(bytes.begin(), bytes.end()));
    }
    TempAssets files;
};

TEST_F(AudioFileTest, LoadsWavAndOggClips) {
    const auto tone = Tone(0.5f, 1, 8000);
    WriteBytes("sounds/tone.wav", EncodeWav(*tone));
    const auto stereo = Sine(0.25f, 44100, 2);
    WriteBytes("sounds/tone.ogg", EncodeOgg(stereo, 2, 44100));

    std::vector<std::string> errors;
    auto wav = files.Get()->Load<AudioClip>("sounds/tone.wav", errors);
    auto ogg = files.Get()->Load<AudioClip>("sounds/tone.ogg", errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    ASSERT_TRUE(wav && ogg);
    EXPECT_EQ(wav->Channels(), 1);
    EXPECT_EQ(wav->Frequency(), 8000);
    EXPECT_FLOAT_EQ(wav->Length(), 0.5f);
    // WAV keeps the samples bit for bit, so they are compared exactly; the Ogg clip can only be
    // compared by loudness.
    EXPECT_EQ(wav->Samples(), tone->Samples());
    EXPECT_EQ(ogg->Channels(), 2);
    EXPECT_EQ(ogg->Frequency(), 44100);
    EXPECT_NEAR(ogg->Length(), 0.25f, 0.01f);
    std::vector<float> decoded;
    // Brings the 16-bit samples to the range -1 to 1 of the floats that were encoded.
    for (std::int16_t v : ogg->Samples()) decoded.push_back(v / 32768.0f);
    EXPECT_NEAR(Rms(decoded), Rms(stereo), 0.02f);  // lossy, but the same tone
    // Loaded once: a second request shares the clip.
    EXPECT_EQ(files.Get()->Load<AudioClip>("sounds/tone.wav", errors).Get(), wav.Get());
}

// Songs stay compressed in memory and decode as they play: the same samples, from any point.
TEST_F(AudioFileTest, LongOggClipsStreamTheSameSamplesFromAnyFrame) {
    const auto song = EncodeOgg(Sine(10.0f, 16000, 1, 220.0f), 1, 16000);
    WriteBytes("music/song.ogg", song);
    std::string error;
    // The same file decoded in one go is the reference for the streamed clip. The sine itself
    // would not do, since the encoding is lossy.
    auto whole = DecodeOgg(song, "song", &error);
    ASSERT_TRUE(whole) << error;

    std::vector<std::string> errors;
    auto clip = files.Get()->Load<AudioClip>("music/song.ogg", errors);
    ASSERT_TRUE(clip) << errors[0];
    EXPECT_TRUE(clip->Streamed());
    EXPECT_TRUE(clip->Samples().empty());
    EXPECT_EQ(clip->Frames(), whole->Frames());
    EXPECT_NEAR(clip->Length(), 10.0f, 0.01f);
    // Ten seconds at 16000 mono samples of two bytes are about 320,000 bytes decoded, so the
    // streamed clip must stay below about 80,000.
    EXPECT_LT(clip->MemoryBytes(), whole->MemoryBytes() / 4) << "the file, not the samples";
    EXPECT_GE(clip->MemoryBytes(), song.size());

    AudioReader reader(clip.ptr);
    std::vector<std::int16_t> read, piece(999);  // pieces that fit no packet
    while (std::size_t n = reader.Read(piece))
        read.insert(read.end(), piece.begin(), piece.begin() + n);
    EXPECT_FALSE(reader.Damaged());
    EXPECT_EQ(read, whole->Samples());
    // The start, a point in the middle and ten frames before the end. From the last, a read of 999
    // returns only 10, which is why ten samples are compared. The first seek also proves that a
    // reader that has run to its end can go back.
    for (std::size_t at : {std::size_t{0}, std::size_t{12345}, whole->Frames() - 10}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(reader.Seek(at));
        ASSERT_EQ(reader.Read(piece), std::min<std::size_t>(piece.size(), whole->Frames() - at));
        EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + 10, whole->Samples().begin() + at));
    }

    // What the stats count as sounds: every clip alive, gone with it.
    const std::size_t live = AudioClip::LiveBytes(), wholeBytes = whole->MemoryBytes();
    whole.reset();
    EXPECT_EQ(AudioClip::LiveBytes(), live - wholeBytes);

    // Damage inside a streamed song is met while it plays: it stops there, marked, or is
    // refused at load when the length cannot be read.
    auto damaged = song;
    // Only the second half is overwritten, so the headers and the first part of the song stay
    // readable.
    for (std::size_t i = damaged.size() / 2; i < damaged.size(); ++i)
        damaged[i] = static_cast<std::uint8_t>(i * 13);
    auto bad = LoadAudio(damaged, "music/damaged.ogg", &error);
    if (!bad) {
        EXPECT_NE(error.find("music/damaged.ogg"), std::string::npos) << error;
    } else {
        AudioReader r(bad);
        std::size_t total = 0;
        while (std::size_t n = r.Read(piece)) total += n;
        // Either outcome is accepted, but a stream that stops short without being marked as
        // damaged is not.
        EXPECT_TRUE(r.Damaged() || total == bad->Frames());
    }
}

TEST_F(AudioFileTest, BadFilesGiveAnErrorNamingTheFile) {
    auto wav = EncodeWav(*Tone(0.1f));
    auto eightBit = wav;
    eightBit[34] = 8;  // bits per sample
    auto truncated = wav;
    // The header still announces the full size, so the data ends ten bytes early.
    truncated.resize(truncated.size() - 10);
    auto ogg = EncodeOgg(Sine(0.1f, 44100, 1), 1, 44100);
    // The first 200 bytes stay, so the file is still recognised as Ogg and fails in decoding, not
    // as an unknown format.
    for (std::size_t i = 200; i < ogg.size(); ++i) ogg[i] = static_cast<std::uint8_t>(i * 7);
    struct Case {
        std::string file;
        std::vector<std::uint8_t> bytes;
        const char* says;
    };
    const Case cases[] = {
        {"sounds/empty.wav", {}, "unknown audio format"},
        {"sounds/8bit.wav", eightBit, "8-bit"},
        {"sounds/cut.wav", truncated, "truncated"},
        {"sounds/damaged.ogg", ogg, "cannot decode"},
        {"sounds/song.mp3", {'I', 'D', '3', 4, 0}, "unknown audio format"},
        {"sounds/missing.wav", {}, "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.file != "sounds/missing.wav") WriteBytes(c.file, c.bytes);
        std::vector<std::string> errors;
        EXPECT_FALSE(files.Get()->Load<AudioClip>(c.file, errors));
        // One bad file gives exactly one error, and the list is fresh for each row.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.file), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    }
}

TEST_F(AudioFileTest, SceneFilesSetUpSourcesWithTheirClips) {
    WriteBytes("sounds/tone.wav", EncodeWav(*Tone(1.0f)));
    files.Write("main.scene.json", R"({"objects": [
        {"name": "Camera", "components": [{"type": "AudioListener"}]},
        {"name": "Music", "components": [{"type": "AudioSource", "fields": {
            "clip": "sounds/tone.wav", "volume": 0.25, "loop": true}}]}]})");
    // This world reads from the temporary folder, so the scene and the clip it names are found
    // there.
    World world(files.Get());
    auto backend = std::make_unique<NullAudioBackend>();
    NullAudioBackend* null = backend.get();
    world.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
    ASSERT_TRUE(world.LoadSceneFileNow("main.scene.json")) << world.LastLoadError();
    world.Step(kDt);
    auto* s = world.FindFirst<AudioSource>();
    ASSERT_TRUE(s);
    // Nobody called Play, and the scene does not mention playOnEnable: a source starts by itself
    // by default.
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_TRUE(s->loop);
    EXPECT_EQ(s->clip.path, "sounds/tone.wav");
    ASSERT_EQ(null->PlayingCount(), 1);
    EXPECT_FLOAT_EQ(null->Voice(null->Voices()[0])->gain, 0.25f);
    EXPECT_FLOAT_EQ(null->ListenerGain(), 1.0f);
}

}  // namespace
}  // namespace furrow::test
