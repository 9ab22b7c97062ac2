#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace furrow {

// A sound held in memory as 16-bit PCM, interleaved when stereo. Loaded from a WAV or Ogg
// Vorbis file of the assets folder, or made from samples in code (tests, sound synthesis).
// Clips are immutable once made and shared by every source that plays them.
class AudioClip {
public:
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

    const std::string& Name() const { return name_; }
    int Channels() const { return channels_; }
    int Frequency() const { return frequency_; }  // Hz
    std::size_t Frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
    float Length() const;  // seconds
    const std::vector<std::int16_t>& Samples() const { return samples_; }
    // Unique for the life of the process; backends key their device buffers by it.
    std::uint64_t Id() const { return id_; }

private:
    AudioClip() = default;
    std::string name_;
    std::vector<std::int16_t> samples_;
    int channels_ = 1;
    int frequency_ = 44100;
    std::uint64_t id_ = 0;
};

// Decoders of whole files in memory. name labels the clip and starts every error message.
std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name,
                                     std::string* error);
std::shared_ptr<AudioClip> DecodeOgg(std::span<const std::uint8_t> bytes, const std::string& name,
                                     std::string* error);
// Picks the decoder by the file's first bytes ("RIFF" or "OggS").
std::shared_ptr<AudioClip> DecodeAudio(std::span<const std::uint8_t> bytes, const std::string& name,
                                       std::string* error);

// A 16-bit PCM WAV file of the clip, as the sound tools write them.
std::vector<std::uint8_t> EncodeWav(const AudioClip& clip);

}  // namespace furrow
