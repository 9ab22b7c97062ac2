// The audio backend on OpenAL Soft: a device (or a loopback mixer that renders into memory),
// one AL source per voice and one AL buffer per clip in use.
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

private:
    struct Source {
        ALuint source = 0;  // 0: none could be made; the voice stays silent
        VoiceState last;
        bool fresh = true;
    };
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };

    void MakeCurrent() const;
    ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip);
    void Apply(Source& s, const VoiceState& state);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples_ = nullptr;
    std::string name_;
    int frequency_ = 0;
    std::unordered_map<VoiceId, Source> sources_;
    std::unordered_map<std::uint64_t, Buffer> buffers_;  // by clip id
    bool reportedSourceLimit_ = false;
};

OpenALBackend::~OpenALBackend() {
    if (context_) {
        MakeCurrent();
        for (auto& [id, s] : sources_)
            if (s.source) alDeleteSources(1, &s.source);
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
    context_ = alcCreateContext(device_, attributes.empty() ? nullptr : attributes.data());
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
    buffers_[clip->Id()] = Buffer{clip, buffer};
    return buffer;
}

void OpenALBackend::SyncVoice(VoiceId id, const VoiceState& state) {
    MakeCurrent();
    auto [it, added] = sources_.try_emplace(id);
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
    if (s.fresh || was.loop != state.loop) alSourcei(src, AL_LOOPING, state.loop ? 1 : 0);
    if (s.fresh || was.position != state.position)
        alSource3f(src, AL_POSITION, state.position.x, state.position.y, -state.position.z);
    if (s.fresh || was.minDistance != state.minDistance)
        alSourcef(src, AL_REFERENCE_DISTANCE, state.minDistance);
    if (s.fresh || was.maxDistance != state.maxDistance)
        alSourcef(src, AL_MAX_DISTANCE, state.maxDistance);

    if (s.fresh || was.start != state.start || was.clip != state.clip) {
        alSourceStop(src);
        const ALuint buffer = state.clip ? BufferFor(state.clip) : 0;
        alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
        if (!buffer) return;
        alSourcef(src, AL_SEC_OFFSET, state.offset);
        if (!state.paused) alSourcePlay(src);
        return;
    }
    ALint playing = 0;
    alGetSourcei(src, AL_SOURCE_STATE, &playing);
    if (state.paused && playing == AL_PLAYING) alSourcePause(src);
    // A voice started paused was never played: AL_INITIAL plays from the offset set above.
    if (!state.paused && (playing == AL_PAUSED || playing == AL_INITIAL)) alSourcePlay(src);
}

void OpenALBackend::ReleaseVoice(VoiceId id) {
    auto it = sources_.find(id);
    if (it == sources_.end()) return;
    MakeCurrent();
    if (ALuint src = it->second.source) {
        alSourceStop(src);
        alSourcei(src, AL_BUFFER, 0);
        alDeleteSources(1, &src);
    }
    sources_.erase(it);
}

bool OpenALBackend::IsVoicePlaying(VoiceId id) const {
    auto it = sources_.find(id);
    if (it == sources_.end() || !it->second.source) return false;
    MakeCurrent();
    ALint state = 0;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenALBackend::EndFrame() {
    // A clip nobody holds any more is attached to no source either (voices keep theirs alive).
    MakeCurrent();
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
}

void OpenALBackend::Render(std::span<float> interleavedStereo) {
    if (!renderSamples_) {
        std::memset(interleavedStereo.data(), 0, interleavedStereo.size_bytes());
        return;
    }
    MakeCurrent();
    renderSamples_(device_, interleavedStereo.data(),
                   static_cast<ALCsizei>(interleavedStereo.size() / 2));
}

}  // namespace

std::unique_ptr<AudioBackend> OpenDeviceAudioBackend(const std::string& deviceName,
                                                     std::string* error) {
    auto backend = std::make_unique<OpenALBackend>();
    if (!backend->Open(deviceName, 0, error)) return nullptr;
    return backend;
}

std::unique_ptr<LoopbackAudioBackend> OpenLoopbackAudioBackend(int frequency, std::string* error) {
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
