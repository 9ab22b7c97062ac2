#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct stb_vorbis;  // the decoder's handle

namespace furrow {

// A sound as 16-bit PCM, interleaved when stereo. Loaded from a WAV or Ogg Vorbis file of the
// assets folder, or made from samples in code (tests, sound synthesis). A long Ogg Vorbis clip
// (music) keeps its compressed file instead of the samples and is decoded piece by piece while it
// plays (AudioReader). Clips are immutable once made and shared by every source that plays them.
class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Null with a message in error when channels is not 1 or 2, the frequency is outside
    // 1..384000 Hz or the sample count is not a whole number of frames.
    static std::shared_ptr<AudioClip> FromSamples(std::string name,
                                                  std::vector<std::int16_t> interleaved,
                                                  int channels, int frequency,
                                                  std::string* error = nullptr);
    // Samples in -1..1 (clamped), converted to 16 bits.
    static std::shared_ptr<AudioClip> FromFloats(std::string name,
                                                 std::span<const float> interleaved, int channels,
                                                 int frequency, std::string* error = nullptr);
    // Keeps an Ogg Vorbis file to be decoded as it plays. Its format and length are read now,
    // and its first samples decoded, so a file that is not one is refused here, naming it.
    static std::shared_ptr<AudioClip> StreamOgg(std::vector<std::uint8_t> file, std::string name,
                                                std::string* error);

    const std::string& Name() const { return name_; }
    int Channels() const { return channels_; }
    int Frequency() const { return frequency_; }  // Hz
    std::size_t Frames() const { return frames_; }
    float Length() const;  // seconds
    // Decoded whole; empty for a streamed clip (read it through an AudioReader).
    const std::vector<std::int16_t>& Samples() const { return samples_; }
    bool Streamed() const { return !file_.empty(); }
    // What the clip holds in memory: its samples, or its compressed file.
    std::size_t MemoryBytes() const;
    // Unique for the life of the process; backends key their device buffers by it.
    std::uint64_t Id() const { return id_; }

    // Bytes held by every clip alive in the process.
    static std::size_t LiveBytes();

private:
    friend class AudioReader;
    friend std::shared_ptr<AudioClip> LoadAudio(std::vector<std::uint8_t>, const std::string&,
                                                std::string*);
    AudioClip() = default;
    static std::shared_ptr<AudioClip> StreamOpened(::stb_vorbis* v, std::vector<std::uint8_t> file,
                                                   std::string name, std::string* error);
    void Count();
    std::string name_;
    std::vector<std::int16_t> samples_;
    std::vector<std::uint8_t> file_;  // a streamed clip's Ogg Vorbis file
    std::size_t frames_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
    std::uint64_t id_ = 0;
    std::size_t counted_ = 0;  // added to LiveBytes
};

// Reads a clip's samples from any frame on, a piece at a time: from memory for a clip decoded
// whole, decoding its file as it goes for a streamed one. Holds the clip while it lives.
class AudioReader {
public:
    explicit AudioReader(std::shared_ptr<const AudioClip> clip);
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    const AudioClip& Clip() const { return *clip_; }
    // Fills out with whole interleaved frames from the current position on; the frames read,
    // fewer than fit only at the end of the clip (or where a damaged stream stops decoding).
    std::size_t Read(std::span<std::int16_t> out);
    // Moves to a frame (clamped to the clip's end); false when the stream cannot get there.
    bool Seek(std::size_t frame);
    std::size_t Position() const { return position_; }
    // The stream stopped decoding before the clip's end: the file is damaged there.
    bool Damaged() const { return damaged_; }

private:
    std::shared_ptr<const AudioClip> clip_;
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;  // streamed clips only
    std::size_t position_ = 0;
    bool damaged_ = false;
};

// Decoders of whole files in memory. name labels the clip and starts every error message.
std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name,
                                     std::string* error);
std::shared_ptr<AudioClip> DecodeOgg(std::span<const std::uint8_t> bytes, const std::string& name,
                                     std::string* error);
// Picks the decoder by the file's first bytes ("RIFF" or "OggS").
std::shared_ptr<AudioClip> DecodeAudio(std::span<const std::uint8_t> bytes, const std::string& name,
                                       std::string* error);
// As a game loads a sound file: as DecodeAudio, except that an Ogg Vorbis file longer than
// kStreamAboveBytes of samples is streamed (StreamOgg) rather than decoded whole.
constexpr std::size_t kStreamAboveBytes = 256 * 1024;  // 4 s of mono at 32 kHz
std::shared_ptr<AudioClip> LoadAudio(std::vector<std::uint8_t> bytes, const std::string& name,
                                     std::string* error);

// A 16-bit PCM WAV file of the clip, as the sound tools write them.
std::vector<std::uint8_t> EncodeWav(const AudioClip& clip);

}  // namespace furrow
