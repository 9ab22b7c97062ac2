/*
 * Turns WAV and Ogg Vorbis bytes into AudioClips and reads clips back as interleaved 16-bit
 * frames. A clip holds either decoded samples or the compressed Ogg file; LoadAudio chooses by the
 * size the samples would take. FromSamples and StreamOpened build the clips: each assigns an id
 * and adds the clip's bytes to a live total that the destructor reduces again. AudioReader hides
 * the difference by copying samples or by running its own decoder over the clip's file. When no
 * clip can be made, the result is null and the message goes to error if one was given.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace furrow {
namespace {

// Ids start at 1 and count up for the whole process. The counter is atomic because clips may be
// loaded on worker threads.
std::uint64_t NextClipId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

std::shared_ptr<AudioClip> Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return nullptr;
}

// Little-endian, put together byte by byte so that neither the alignment of p nor the byte order
// of the machine matters. The bytes 44 AC 00 00 (hex) give 44100.
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

const char* VorbisErrorText(int code) {
    switch (code) {
        case VORBIS_outofmem:
            return "out of memory";
        case VORBIS_feature_not_supported:
            return "uses a Vorbis feature that is not supported (floor 0)";
        case VORBIS_too_many_channels:
            return "too many channels";
        case VORBIS_unexpected_eof:
            return "the file is truncated";
        case VORBIS_missing_capture_pattern:
        case VORBIS_invalid_first_page:
            return "not an Ogg stream";
        case VORBIS_ogg_skeleton_not_supported:
            return "Ogg skeleton streams are not supported";
        default:
            return "the stream is damaged";
    }
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name,
                                                  std::vector<std::int16_t> interleaved,
                                                  int channels, int frequency, std::string* error) {
    if (channels != 1 && channels != 2)
        return Fail(error, name + ": " + std::to_string(channels) +
                               " channels; only mono and stereo clips are supported");
    if (frequency < 1 || frequency > 384000)
        return Fail(error, name + ": sample rate " + std::to_string(frequency) +
                               " Hz is outside 1..384000");
    // Needs the channel check above, which rules out a division by 0. Five samples in stereo are
    // refused; an empty vector passes and makes a clip of 0 frames.
    if (interleaved.size() % static_cast<std::size_t>(channels) != 0)
        return Fail(error, name + ": the sample count is not a whole number of frames");
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->samples_ = std::move(interleaved);
    clip->frames_ = clip->samples_.size() / static_cast<std::size_t>(channels);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->id_ = NextClipId();
    // Comes after the samples are in place, because it records the memory the clip holds at this
    // moment.
    clip->Count();
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::StreamOgg(std::vector<std::uint8_t> file, std::string name,
                                                std::string* error) {
    const std::string what = name + ": ";
    if (file.size() < 4 || std::memcmp(file.data(), "OggS", 4) != 0)
        return Fail(error, what + "not an Ogg Vorbis file (no OggS header)");
    // The decoder takes the length as an int, so a larger file could not be passed on.
    if (file.size() > static_cast<std::size_t>(INT32_MAX))
        return Fail(error, what + "Ogg file too large");
    int code = 0;
    stb_vorbis* v =
        stb_vorbis_open_memory(file.data(), static_cast<int>(file.size()), &code, nullptr);
    if (!v)
        return Fail(error, what + "cannot decode the Ogg Vorbis file: " + VorbisErrorText(code));
    // The decoder keeps pointing into the file's bytes. Moving the vector hands over the same
    // buffer, so v stays valid across the call.
    return StreamOpened(v, std::move(file), std::move(name), error);
}

// v is open on file; closed here.
std::shared_ptr<AudioClip> AudioClip::StreamOpened(stb_vorbis* v, std::vector<std::uint8_t> file,
                                                   std::string name, std::string* error) {
    const std::string what = name + ": ";
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    // The length comes from the last page; the first packet shows the audio decodes at all.
    const unsigned length = stb_vorbis_stream_length_in_samples(v);
    stb_vorbis_seek_start(v);
    float** channelsOut = nullptr;
    const int firstFrames = stb_vorbis_get_frame_float(v, nullptr, &channelsOut);
    int code = stb_vorbis_get_error(v);
    // Must close before file_ is shrunk below, since shrink_to_fit may move the bytes the decoder
    // points into. The error code is fetched first, while v still exists.
    stb_vorbis_close(v);
    if (firstFrames <= 0 && code != VORBIS__no_error && code != VORBIS_need_more_data)
        return Fail(error, what + "cannot decode the Ogg Vorbis file: " + VorbisErrorText(code));
    // A length of 0 would make a clip from which AudioReader::Read returns nothing, so it is an
    // error here.
    if (length == 0)
        return Fail(error, what +
                               "the length of the Ogg Vorbis file cannot be read (it is damaged "
                               "or cut short, or holds no samples)");
    const int channels = std::min(info.channels, 2);
    const int frequency = static_cast<int>(info.sample_rate);
    if (frequency < 1 || frequency > 384000)
        return Fail(error,
                    what + "sample rate " + std::to_string(frequency) + " Hz is outside 1..384000");
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->file_ = std::move(file);
    clip->file_.shrink_to_fit();
    clip->frames_ = length;
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->id_ = NextClipId();
    clip->Count();
    return clip;
}

namespace {
// Bytes held by all living clips. Relaxed order is enough: it is a plain total, and no other data
// is published through it.
std::atomic<std::size_t> g_liveClipBytes{0};
}  // namespace

AudioClip::~AudioClip() {
    // Takes off the amount recorded by Count rather than measuring again, so what was added and
    // what is removed are equal.
    g_liveClipBytes.fetch_sub(counted_, std::memory_order_relaxed);
}

void AudioClip::Count() {
    counted_ = MemoryBytes();
    g_liveClipBytes.fetch_add(counted_, std::memory_order_relaxed);
}

std::size_t AudioClip::MemoryBytes() const {
    // Capacity, not size, since that is what the vectors have allocated.
    return samples_.capacity() * sizeof(std::int16_t) + file_.capacity();
}

std::size_t AudioClip::LiveBytes() {
    return g_liveClipBytes.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------- reading in pieces

struct AudioReader::Decoder {
    stb_vorbis* vorbis = nullptr;
    ~Decoder() {
        if (vorbis) stb_vorbis_close(vorbis);
    }
};

// The clip must not be null. The decoder reads straight from the clip's file_, so the reader
// shares ownership of the clip. Each reader has its own decoder, which lets several play one
// streamed clip at different positions.
AudioReader::AudioReader(std::shared_ptr<const AudioClip> clip) : clip_(std::move(clip)) {
    if (!clip_->Streamed()) return;
    decoder_ = std::make_unique<Decoder>();
    int code = 0;
    decoder_->vorbis = stb_vorbis_open_memory(
        clip_->file_.data(), static_cast<int>(clip_->file_.size()), &code, nullptr);
    // A reader whose decoder did not open stays usable: Read returns 0 and Seek returns false.
    damaged_ = decoder_->vorbis == nullptr;
}

// Defined here because destroying the decoder needs the full Decoder type, which the header does
// not have.
AudioReader::~AudioReader() = default;

// Returns frames, not samples, and fills whole frames only: room for 5 samples in stereo gives at
// most 2 frames. Fewer frames than fit mean the end of the clip or a damaged stream.
std::size_t AudioReader::Read(std::span<std::int16_t> out) {
    const auto channels = static_cast<std::size_t>(clip_->Channels());
    // The min keeps the unsigned subtraction from wrapping should position_ be past the end.
    const std::size_t left = clip_->Frames() - std::min(position_, clip_->Frames());
    const std::size_t want = std::min(out.size() / channels, left);
    if (want == 0) return 0;
    if (!decoder_) {
        const auto& pcm = clip_->Samples();
        std::copy_n(pcm.begin() + static_cast<std::ptrdiff_t>(position_ * channels),
                    want * channels, out.begin());
        position_ += want;
        return want;
    }
    if (damaged_) return 0;
    std::size_t got = 0;
    while (got < want) {
        // Takes its room in samples but returns frames, hence the factor of channels. With 400 of
        // 1000 stereo frames read, it writes from sample 800 and has room for 1200.
        const int n = stb_vorbis_get_samples_short_interleaved(
            decoder_->vorbis, clip_->Channels(), out.data() + got * channels,
            static_cast<int>((want - got) * channels));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    position_ += got;
    // The stream ran dry before the length its last page promised.
    if (got < want) damaged_ = true;
    return got;
}

// A frame past the end is clamped to Frames(). If the decoder cannot seek, position_ keeps its old
// value and Read gives nothing until a later Seek succeeds.
bool AudioReader::Seek(std::size_t frame) {
    frame = std::min(frame, clip_->Frames());
    if (decoder_) {
        if (!decoder_->vorbis) return false;
        const int ok = frame == 0 ? stb_vorbis_seek_start(decoder_->vorbis)
                                  : stb_vorbis_seek(decoder_->vorbis, static_cast<unsigned>(frame));
        if (!ok) {
            damaged_ = true;
            return false;
        }
        // A successful seek clears the damage mark, so a stream that broke off early can be played
        // again from a good place.
        damaged_ = false;
    }
    position_ = frame;
    return true;
}

std::shared_ptr<AudioClip> AudioClip::FromFloats(std::string name,
                                                 std::span<const float> interleaved, int channels,
                                                 int frequency, std::string* error) {
    std::vector<std::int16_t> pcm(interleaved.size());
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
        // NaN and infinities become silence and the rest is clamped, so the conversion cannot
        // overflow. Scaling by 32767 keeps both signs symmetric: 0.5 gives 16384 and -0.5 gives
        // -16384.
        const float v = std::isfinite(interleaved[i]) ? std::clamp(interleaved[i], -1.0f, 1.0f) : 0;
        pcm[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    return FromSamples(std::move(name), std::move(pcm), channels, frequency, error);
}

float AudioClip::Length() const {
    // Divided in double because a float cannot hold every frame count above 16777216, about 380
    // seconds at 44100 Hz.
    return static_cast<float>(static_cast<double>(frames_) / frequency_);
}

std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name,
                                     std::string* error) {
    const std::string what = name + ": ";
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return Fail(error, what + "not a WAV file (no RIFF/WAVE header)");
    const std::uint8_t* fmt = nullptr;
    std::uint32_t fmtSize = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t dataSize = 0;
    std::size_t pos = 12;
    // Walks the chunks in file order, skipping unknown ones; a repeated format or data chunk
    // replaces the earlier one. Fewer than 8 bytes left over cannot hold a chunk header and are
    // ignored.
    while (pos + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + pos;
        const std::uint32_t size = U32(chunk + 4);
        const std::size_t bodyEnd = pos + 8 + static_cast<std::size_t>(size);
        if (bodyEnd > bytes.size())
            return Fail(error, what + "truncated WAV file (chunk \"" +
                                   std::string(reinterpret_cast<const char*>(chunk), 4) +
                                   "\" runs past the end)");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            fmt = chunk + 8;
            fmtSize = size;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = size;
        }
        // A chunk at 12 with size 5 has its body end at 25, so the next one starts at 26.
        pos = bodyEnd + (size & 1);  // chunks are padded to even sizes
    }
    // The fields read below reach up to byte 16 of the chunk.
    if (!fmt || fmtSize < 16) return Fail(error, what + "WAV file without a format chunk");
    if (!data) return Fail(error, what + "WAV file without a data chunk");
    std::uint16_t format = U16(fmt);
    const int channels = U16(fmt + 2);
    // A rate too large for an int turns negative here and is refused by the range check in
    // FromSamples.
    const int frequency = static_cast<int>(U32(fmt + 4));
    const int bits = U16(fmt + 14);
    // The sub-format begins with the plain format code, which takes bytes 24 and 25; hence the
    // size of at least 26.
    if (format == 0xFFFE && fmtSize >= 26) format = U16(fmt + 24);  // extensible: sub-format
    if (format != 1)
        return Fail(error, what + "WAV format " + std::to_string(format) +
                               " is not supported; only 16-bit PCM is");
    if (bits != 16)
        return Fail(error, what + std::to_string(bits) +
                               "-bit WAV samples are not supported; only 16-bit PCM is");
    if (channels != 1 && channels != 2)
        return Fail(error, what + std::to_string(channels) +
                               " channels; only mono and stereo WAV files are supported");
    const std::size_t frameBytes = 2u * static_cast<std::size_t>(channels);
    // Rounds down to whole frames: 10 data bytes in stereo make 2 frames, and the last 2 bytes are
    // dropped.
    const std::size_t frames = dataSize / frameBytes;
    std::vector<std::int16_t> pcm(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(U16(data + 2 * i));
    std::string err;
    auto clip = AudioClip::FromSamples(name, std::move(pcm), channels, frequency, &err);
    if (!clip) return Fail(error, err);
    return clip;
}

namespace {

// Decodes a whole file opened at its start, and closes it: opening one costs as much as
// decoding a short effect.
std::shared_ptr<AudioClip> DecodeOpenedOgg(stb_vorbis* v, const std::string& name,
                                           std::string* error) {
    const std::string what = name + ": ";
    int code = 0;
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    // Surround files are folded down to stereo by the decoder.
    const int channels = std::min(info.channels, 2);
    std::vector<std::int16_t> pcm;
    // Reserving the full length up front saves regrowing as blocks are appended. It is only a
    // hint; the loop decides how many samples there are.
    pcm.reserve(static_cast<std::size_t>(stb_vorbis_stream_length_in_samples(v)) *
                static_cast<std::size_t>(channels));
    std::vector<short> block(4096u * static_cast<std::size_t>(channels));
    for (;;) {
        const int frames = stb_vorbis_get_samples_short_interleaved(v, channels, block.data(),
                                                                    static_cast<int>(block.size()));
        // No frames can mean the end or a failure. The error code read after the loop tells which,
        // with need_more_data taken as a normal end; on any other error the samples decoded so far
        // are discarded.
        if (frames <= 0) break;
        pcm.insert(pcm.end(), block.begin(), block.begin() + frames * channels);
    }
    code = stb_vorbis_get_error(v);
    stb_vorbis_close(v);
    if (code != VORBIS__no_error && code != VORBIS_need_more_data)
        return Fail(error, what + "cannot decode the Ogg Vorbis file: " + VorbisErrorText(code));
    if (pcm.empty()) return Fail(error, what + "the Ogg Vorbis file holds no samples");
    std::string err;
    auto clip = AudioClip::FromSamples(name, std::move(pcm), channels,
                                       static_cast<int>(info.sample_rate), &err);
    if (!clip) return Fail(error, err);
    return clip;
}

}  // namespace

std::shared_ptr<AudioClip> DecodeOgg(std::span<const std::uint8_t> bytes, const std::string& name,
                                     std::string* error) {
    const std::string what = name + ": ";
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0)
        return Fail(error, what + "not an Ogg Vorbis file (no OggS header)");
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return Fail(error, what + "Ogg file too large");
    int code = 0;
    stb_vorbis* v =
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr);
    if (!v)
        return Fail(error, what + "cannot decode the Ogg Vorbis file: " + VorbisErrorText(code));
    return DecodeOpenedOgg(v, name, error);
}

// Goes by the first four bytes alone, so a WAV file with an .ogg name still loads. The name is
// used for the clip and its messages.
std::shared_ptr<AudioClip> DecodeAudio(std::span<const std::uint8_t> bytes, const std::string& name,
                                       std::string* error) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        return DecodeWav(bytes, name, error);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        return DecodeOgg(bytes, name, error);
    return Fail(error, name + ": unknown audio format; expected a WAV or Ogg Vorbis file");
}

// Takes the bytes by value so that a streamed clip can keep them without a copy.
std::shared_ptr<AudioClip> LoadAudio(std::vector<std::uint8_t> bytes, const std::string& name,
                                     std::string* error) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0 &&
        bytes.size() <= static_cast<std::size_t>(INT32_MAX)) {
        int code = 0;
        stb_vorbis* v =
            stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr);
        if (v) {
            const stb_vorbis_info info = stb_vorbis_get_info(v);
            // The size once decoded: 10 seconds of stereo at 44100 Hz are 441000 * 2 * 2 = 1764000
            // bytes. An unreadable length counts as 0, which sends the file to the full decode.
            const std::size_t pcmBytes = std::size_t{stb_vorbis_stream_length_in_samples(v)} *
                                         static_cast<std::size_t>(std::min(info.channels, 2)) *
                                         sizeof(std::int16_t);
            // Either branch takes over v and closes it, so the file is opened only once and v must
            // not be used afterwards.
            if (pcmBytes > kStreamAboveBytes)
                return AudioClip::StreamOpened(v, std::move(bytes), name, error);
            return DecodeOpenedOgg(v, name, error);
        }
    }
    // WAV and unknown data arrive here, and so does an Ogg file that is too large or did not open;
    // DecodeOgg then words the error.
    return DecodeAudio(bytes, name, error);
}

// Expects a clip that holds decoded samples. A streamed clip keeps only its file, so it yields the
// 44-byte header with no data.
std::vector<std::uint8_t> EncodeWav(const AudioClip& clip) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(clip.Samples().size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto channels = static_cast<std::uint16_t>(clip.Channels());
    const auto rate = static_cast<std::uint32_t>(clip.Frequency());
    tag("RIFF");
    // The RIFF size leaves out the tag and the size field themselves: 44 header bytes less 8 is
    // 36.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(channels);
    put32(rate);
    // Bytes per second, 176400 for stereo at 44100 Hz, followed by the bytes per frame.
    put32(rate * channels * 2);
    put16(static_cast<std::uint16_t>(channels * 2));
    put16(16);
    tag("data");
    put32(dataBytes);
    // Two bytes per sample keep the data chunk even, so it needs no padding byte.
    for (std::int16_t s : clip.Samples()) put16(static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace furrow
