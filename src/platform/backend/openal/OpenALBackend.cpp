// The audio backend on OpenAL Soft: a device (or a loopback mixer that renders into memory),
// one AL source per voice and one AL buffer per clip in use; a streamed clip (music) instead
// plays through a short queue of buffers of its own, refilled as they play.
#include <AL/al.h>
#include <AL/alc.h>
// The browser's OpenAL (emscripten's, on Web Audio) has no extension header and no loopback
// mixer; only the tests' offline mixing needs it.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif
#ifndef ALC_SOFT_loopback
using LPALCRENDERSAMPLESSOFT = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
#endif

#include <array>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include "platform/backend/openal/OpenALBackend.h"
#include "platform/engine/Log.h"

namespace furrow {
namespace {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
void IgnoreAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// On a machine without a sound card the sound libraries print a dozen lines of their own on
// stderr before the game's one line says it plays silent. ALSA takes a handler for its
// complaints; OpenAL Soft, which loads ALSA itself, takes a log level (unless one is set).
void QuietSoundLibraries() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    static const bool once = [] {
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        // The same library OpenAL Soft opens; it stays loaded so that the handler stays set.
        if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
            using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
            using SetHandler = int (*)(Handler);
            if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
                set(&IgnoreAlsa);
        }
        return true;
    }();
    (void)once;
#endif
}

class OpenALBackend final : public LoopbackAudioBackend {
public:
    ~OpenALBackend() override;

    // Either opens a device or, with loopbackFrequency > 0, a loopback mixer.
    bool Open(const std::string& deviceName, int loopbackFrequency, std::string* error);

    std::string Name() const override { return name_; }
    void SetListenerGain(float gain) override;
    void SyncVoice(VoiceId id, const VoiceState& state) override;
    void ReleaseVoice(VoiceId id) override;
    bool IsVoicePlaying(VoiceId id) const override;
    void EndFrame() override;
    int Frequency() const override { return frequency_; }
    void Render(std::span<float> interleavedStereo) override;
    std::size_t DeviceBytes() const override;

private:
    // The queue of a voice that plays a streamed clip: decoded a buffer at a time, about a
    // second ahead, so a slow frame never lets it run dry and no frame decodes much.
    static constexpr int kMonoSources = 56;
    static constexpr int kStereoSources = 8;
    static constexpr int kStreamBuffers = 8;
    static constexpr std::size_t kStreamFrames = 4096;
    struct Stream {
        std::unique_ptr<AudioReader> reader;
        std::array<ALuint, kStreamBuffers> buffers{};
        bool loop = false;
        bool reported = false;  // a damaged stream said so once
    };
    struct Source {
        ALuint source = 0;  // 0: none could be made; the voice stays silent
        VoiceState last;
        bool fresh = true;
        std::unique_ptr<Stream> stream;
    };
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
        std::size_t bytes = 0;
    };

    void MakeCurrent() const;
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip);
    void Apply(Source& s, const VoiceState& state);
    // Starts a streamed clip on the source from state.offset; false when it cannot.
    bool StartStream(Source& s, const VoiceState& state);
    // Refills the buffers the source has played; restarts a source that ran dry.
    void Pump(Source& s, bool paused);
    // Decodes the next piece into buffer and queues it; false at the end of a clip that does
    // not loop (or of a damaged stream).
    bool FillAndQueue(Source& s, ALuint buffer);
    void DropStream(Source& s);
    void PumpAll();

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples_ = nullptr;
    std::string name_;
    int frequency_ = 0;
    std::unordered_map<VoiceId, Source> sources_;
    std::vector<decltype(sources_)::node_type> spareSources_;  // kept for the next voices
    std::unordered_map<std::uint64_t, Buffer> buffers_;        // by clip id
    std::vector<std::int16_t> chunk_;                          // one stream buffer's samples
    bool reportedSourceLimit_ = false;
};

OpenALBackend::~OpenALBackend() {
    if (context_) {
        MakeCurrent();
        for (auto& [id, s] : sources_) {
            if (s.source) alDeleteSources(1, &s.source);
            if (s.stream) alDeleteBuffers(kStreamBuffers, s.stream->buffers.data());
        }
        for (auto& [id, b] : buffers_) alDeleteBuffers(1, &b.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
}

bool OpenALBackend::Open(const std::string& deviceName, int loopbackFrequency, std::string* error) {
    QuietSoundLibraries();
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::vector<ALCint> attributes;
    if (loopbackFrequency > 0) {
#ifndef ALC_SOFT_loopback
        return fail("OpenAL has no loopback mixer (ALC_SOFT_loopback)");
#else
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return fail("OpenAL has no loopback mixer (ALC_SOFT_loopback)");
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto isSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        renderSamples_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openLoopback || !isSupported || !renderSamples_)
            return fail("OpenAL's loopback functions are missing");
        device_ = openLoopback(nullptr);
        if (!device_) return fail("OpenAL could not open a loopback mixer");
        if (!isSupported(device_, loopbackFrequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
            return fail("OpenAL cannot mix stereo float at " + std::to_string(loopbackFrequency) +
                        " Hz");
        attributes = {ALC_FORMAT_CHANNELS_SOFT,
                      ALC_STEREO_SOFT,
                      ALC_FORMAT_TYPE_SOFT,
                      ALC_FLOAT_SOFT,
                      ALC_FREQUENCY,
                      loopbackFrequency,
                      0};
        frequency_ = loopbackFrequency;
        name_ = "OpenAL loopback";
#endif
    } else {
        device_ = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
        if (!device_)
            return fail(deviceName.empty()
                            ? std::string("no audio output device could be opened")
                            : "the audio output device \"" + deviceName + "\" could not be opened");
        const ALCchar* spec = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        name_ = std::string("OpenAL: ") + (spec ? spec : "?");
    }
    // OpenAL sets aside mixing memory for every source it could have (256 by default, 8 MB);
    // the game plays a few dozen sounds at most, and an extra one stays silent.
    if (!attributes.empty()) attributes.pop_back();
    attributes.insert(attributes.end(),
                      {ALC_MONO_SOURCES, kMonoSources, ALC_STEREO_SOURCES, kStereoSources, 0});
    context_ = alcCreateContext(device_, attributes.data());
    if (!context_) return fail("OpenAL could not create a context on " + name_);
    if (!frequency_) alcGetIntegerv(device_, ALC_FREQUENCY, 1, &frequency_);
    MakeCurrent();
    // Every source sits relative to the listener (the system places it), which stays at the
    // origin facing -z; nothing moves fast enough in this game to want Doppler.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(0.0f);
    alListenerf(AL_GAIN, 0.0f);
    return true;
}

void OpenALBackend::MakeCurrent() const {
    // Several worlds (tests, tools) may each hold a backend of their own.
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

void OpenALBackend::SetListenerGain(float gain) {
    MakeCurrent();
    alListenerf(AL_GAIN, gain);
}

ALuint OpenALBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip->Id());
    if (it != buffers_.end()) return it->second.buffer;
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    const auto& pcm = clip->Samples();
    alBufferData(buffer, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip->Frequency());
    if (alGetError() != AL_NO_ERROR) {
        Log::Warning("Audio: OpenAL refused the samples of \"" + clip->Name() + "\"");
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    buffers_[clip->Id()] = Buffer{clip, buffer, pcm.size() * sizeof(std::int16_t)};
    return buffer;
}

void OpenALBackend::SyncVoice(VoiceId id, const VoiceState& state) {
    MakeCurrent();
    auto it = sources_.find(id);
    const bool added = it == sources_.end();
    if (added && !spareSources_.empty()) {
        auto node = std::move(spareSources_.back());
        spareSources_.pop_back();
        node.key() = id;
        node.mapped() = Source{};
        it = sources_.insert(std::move(node)).position;
    } else if (added) {
        it = sources_.try_emplace(id).first;
    }
    Source& s = it->second;
    if (added) {
        alGetError();
        alGenSources(1, &s.source);
        if (alGetError() != AL_NO_ERROR) {
            s.source = 0;
            if (!reportedSourceLimit_)
                Log::Warning("Audio: OpenAL has no free source; extra sounds stay silent");
            reportedSourceLimit_ = true;
        } else {
            alSourcei(s.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcef(s.source, AL_ROLLOFF_FACTOR, 1.0f);
        }
    }
    if (s.source) Apply(s, state);
    s.last = state;
    s.fresh = false;
}

void OpenALBackend::Apply(Source& s, const VoiceState& state) {
    const ALuint src = s.source;
    const VoiceState& was = s.last;
    if (s.fresh || was.gain != state.gain) alSourcef(src, AL_GAIN, state.gain);
    if (s.fresh || was.pitch != state.pitch) alSourcef(src, AL_PITCH, state.pitch);
    // A queue must not loop in OpenAL (its buffers would never come back to be refilled).
    auto looping = [](const VoiceState& v) { return v.loop && !(v.clip && v.clip->Streamed()); };
    if (s.fresh || looping(was) != looping(state))
        alSourcei(src, AL_LOOPING, looping(state) ? 1 : 0);
    if (s.fresh || was.position != state.position)
        alSource3f(src, AL_POSITION, state.position.x, state.position.y, -state.position.z);
    if (s.fresh || was.minDistance != state.minDistance)
        alSourcef(src, AL_REFERENCE_DISTANCE, state.minDistance);
    if (s.fresh || was.maxDistance != state.maxDistance)
        alSourcef(src, AL_MAX_DISTANCE, state.maxDistance);

    if (s.fresh || was.start != state.start || was.clip != state.clip) {
        alSourceStop(src);
        alSourcei(src, AL_BUFFER, 0);
        if (state.clip && state.clip->Streamed()) {
            if (StartStream(s, state) && !state.paused) alSourcePlay(src);
            return;
        }
        DropStream(s);
        const ALuint buffer = state.clip ? BufferFor(state.clip) : 0;
        alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
        if (!buffer) return;
        alSourcef(src, AL_SEC_OFFSET, state.offset);
        if (!state.paused) alSourcePlay(src);
        return;
    }
    if (s.stream) {
        s.stream->loop = state.loop;
        Pump(s, state.paused);
    }
    ALint playing = 0;
    alGetSourcei(src, AL_SOURCE_STATE, &playing);
    if (state.paused && playing == AL_PLAYING) alSourcePause(src);
    // A voice started paused was never played: AL_INITIAL plays from the offset set above.
    if (!state.paused && (playing == AL_PAUSED || playing == AL_INITIAL)) alSourcePlay(src);
}

bool OpenALBackend::StartStream(Source& s, const VoiceState& state) {
    if (!s.stream) {
        auto stream = std::make_unique<Stream>();
        alGetError();
        alGenBuffers(kStreamBuffers, stream->buffers.data());
        if (alGetError() != AL_NO_ERROR) {
            Log::Warning("Audio: OpenAL has no buffers for \"" + state.clip->Name() +
                         "\"; it stays silent");
            return false;
        }
        s.stream = std::move(stream);
    }
    Stream& st = *s.stream;
    if (!st.reader || &st.reader->Clip() != state.clip.get())
        st.reader = std::make_unique<AudioReader>(state.clip);
    st.loop = state.loop;
    const double frame = static_cast<double>(state.offset) * state.clip->Frequency();
    st.reader->Seek(frame > 0.0 ? static_cast<std::size_t>(frame) : 0);
    for (ALuint buffer : st.buffers)
        if (!FillAndQueue(s, buffer)) break;
    ALint queued = 0;
    alGetSourcei(s.source, AL_BUFFERS_QUEUED, &queued);
    return queued > 0;
}

bool OpenALBackend::FillAndQueue(Source& s, ALuint buffer) {
    Stream& st = *s.stream;
    AudioReader& reader = *st.reader;
    const AudioClip& clip = reader.Clip();
    const auto channels = static_cast<std::size_t>(clip.Channels());
    chunk_.resize(kStreamFrames * channels);
    std::size_t frames = 0;
    while (frames < kStreamFrames) {
        const std::size_t n = reader.Read(std::span(chunk_).subspan(frames * channels));
        frames += n;
        if (n > 0) continue;
        if (reader.Damaged()) {
            if (!st.reported)
                Log::Warning("Audio: \"" + clip.Name() + "\" stops decoding at " +
                             std::to_string(reader.Position()) + " of " +
                             std::to_string(clip.Frames()) + " samples: the file is damaged there");
            st.reported = true;
            break;
        }
        if (!st.loop || !reader.Seek(0)) break;
    }
    if (frames == 0) return false;
    alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, chunk_.data(),
                 static_cast<ALsizei>(frames * channels * sizeof(std::int16_t)), clip.Frequency());
    alSourceQueueBuffers(s.source, 1, &buffer);
    return true;
}

void OpenALBackend::Pump(Source& s, bool paused) {
    ALint processed = 0;
    alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
    bool more = true;
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(s.source, 1, &buffer);
        if (more) more = FillAndQueue(s, buffer);
    }
    // Ran dry (a frame longer than the queue): go on from where the decoding stands. What is
    // queued now is all still to play.
    ALint state = 0, queued = 0;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    alGetSourcei(s.source, AL_BUFFERS_QUEUED, &queued);
    if (state == AL_STOPPED && queued > 0 && !paused) alSourcePlay(s.source);
}

void OpenALBackend::PumpAll() {
    for (auto& [id, s] : sources_)
        if (s.source && s.stream && s.stream->reader) Pump(s, s.last.paused);
}

void OpenALBackend::DropStream(Source& s) {
    if (!s.stream) return;
    if (s.source) {
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, 0);
    }
    alDeleteBuffers(kStreamBuffers, s.stream->buffers.data());
    s.stream.reset();
}

void OpenALBackend::ReleaseVoice(VoiceId id) {
    auto it = sources_.find(id);
    if (it == sources_.end()) return;
    MakeCurrent();
    if (ALuint src = it->second.source) {
        alSourceStop(src);
        alSourcei(src, AL_BUFFER, 0);
        DropStream(it->second);
        alDeleteSources(1, &src);
    }
    auto node = sources_.extract(it);
    node.mapped() = Source{};
    if (spareSources_.size() < 64) spareSources_.push_back(std::move(node));
}

bool OpenALBackend::IsVoicePlaying(VoiceId id) const {
    auto it = sources_.find(id);
    if (it == sources_.end() || !it->second.source) return false;
    MakeCurrent();
    ALint state = 0;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Present calls this after releasing the ended voices, so the buffer of a clip that only they held
// goes in the same frame.
void OpenALBackend::EndFrame() {
    // A clip nobody holds any more is attached to no source either (voices keep theirs alive).
    MakeCurrent();
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            // erase returns the next entry, so the iterator moves on only in the other branch.
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t OpenALBackend::DeviceBytes() const {
    std::size_t bytes = 0;
    for (const auto& [id, b] : buffers_) bytes += b.bytes;
    for (const auto& [id, s] : sources_)
        if (s.stream && s.stream->reader)
            bytes += kStreamBuffers * kStreamFrames * sizeof(std::int16_t) *
                     static_cast<std::size_t>(s.stream->reader->Clip().Channels());
    return bytes;
}

void OpenALBackend::Render(std::span<float> interleavedStereo) {
    if (!renderSamples_) {
        std::memset(interleavedStereo.data(), 0, interleavedStereo.size_bytes());
        return;
    }
    MakeCurrent();
    // In pieces shorter than a stream buffer, refilling between them, as frames would.
    constexpr std::size_t kPiece = kStreamFrames / 2;
    for (std::size_t done = 0; done < interleavedStereo.size() / 2;) {
        const std::size_t n = std::min(kPiece, interleavedStereo.size() / 2 - done);
        renderSamples_(device_, interleavedStereo.data() + 2 * done, static_cast<ALCsizei>(n));
        done += n;
        PumpAll();
    }
}

}  // namespace

std::unique_ptr<AudioBackend> OpenDeviceAudioBackend(const std::string& deviceName,
                                                     std::string* error) {
    auto backend = std::make_unique<OpenALBackend>();
    // Frequency 0 selects the real device. On failure the backend is destroyed on return, which
    // closes whatever Open had opened.
    if (!backend->Open(deviceName, 0, error)) return nullptr;
    return backend;
}

std::unique_ptr<LoopbackAudioBackend> OpenLoopbackAudioBackend(int frequency, std::string* error) {
    // Open would take 0 or less as a request for a real device, so such values are turned away
    // here.
    if (frequency <= 0) {
        if (error) *error = "the loopback mixer needs a frequency above 0 Hz";
        return nullptr;
    }
    auto backend = std::make_unique<OpenALBackend>();
    if (!backend->Open({}, frequency, error)) return nullptr;
    return backend;
}

std::unique_ptr<AudioSystem> OpenDeviceAudioSystem(const std::string& deviceName) {
    std::string error;
    auto backend = OpenDeviceAudioBackend(deviceName, &error);
    if (!backend) {
        Log::Warning("Audio: " + error + "; the game runs without sound");
        backend = std::make_unique<NullAudioBackend>();
    }
    return std::make_unique<AudioSystem>(std::move(backend));
}

}  // namespace furrow
