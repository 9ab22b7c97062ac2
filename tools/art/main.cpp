// furrow-art: makes the game's sounds and interface pictures.
//
//   furrow-art --write ASSETS_DIR   writes every clip and sprite into the assets folder
//   furrow-art --check ASSETS_DIR   makes them again and compares them with the committed
//                                   files; each clip must also decode
//   furrow-art --list               prints what it makes
//   furrow-art --spectrogram CLIP PNG   draws a clip's sound over time (low notes at the
//                                   bottom), to look at a sound without listening to it
//
// The outputs are committed so that the game needs no build step to find its assets; the
// check (a test) keeps them and this tool in agreement.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "art/Art.h"
#include "art/OggEncoder.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Files.h"
#include "platform/render/Image.h"

namespace fs = std::filesystem;
using namespace furrow;
using namespace furrow::art;

namespace {

// The longest piece of music is a few megabytes; past this a file is not one of ours.
constexpr std::uintmax_t kMaxReadBytes = 256u << 20;

// The bytes of a regular file of sane size; empty (with a line on stderr for what is not a
// file) otherwise: a folder, a pipe or /dev/zero is never read.
std::vector<std::uint8_t> ReadAll(const fs::path& file) {
    std::error_code ec;
    // A path that does not exist gives an empty result without a message, so that Check can report
    // a missing asset in its own words.
    if (!fs::exists(file, ec)) return {};
    // The regular-file test comes before the size query, so only a regular file is asked for its
    // size. An error from either call also lands in this branch, through the last test of ec.
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kMaxReadBytes || ec) {
        std::cerr << file.string() << ": not a regular file of at most " << (kMaxReadBytes >> 20)
                  << " MiB\n";
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteAll(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    // An error here is not reported by itself: the write below decides the result and supplies the
    // message.
    fs::create_directories(file.parent_path(), ec);
    std::string error;
    if (!WriteFileReplacing(
            file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            &error)) {
        std::cerr << error << "\n";
        return false;
    }
    return true;
}

bool MakeSound(const SoundAsset& a, const fs::path& root) {
    // The generator gets the same rate that is later written with the clip, so pitch and length
    // come out as meant. The signal is passed on as one channel.
    const Signal s = a.make(a.rate);
    std::vector<std::uint8_t> bytes;
    if (a.format == SoundFormat::Ogg) {
        bytes = EncodeOgg(s, 1, a.rate, 0.3f);
    } else {
        std::string error;
        auto clip = AudioClip::FromFloats(a.path, s, 1, a.rate, &error);
        // Failing here leaves the assets folder untouched, as nothing is written before the last
        // line.
        if (!clip) {
            std::cerr << error << "\n";
            return false;
        }
        bytes = EncodeWav(*clip);
    }
    return WriteAll(root / a.path, bytes);
}

bool MakeSprite(const SpriteAsset& a, const fs::path& root) {
    constexpr int kSub = 3;  // samples per pixel along each axis
    Image image;
    image.width = a.width;
    image.height = a.height;
    image.rgba.resize(static_cast<std::size_t>(a.width) * a.height * 4);
    // The picture's height spans 2 pen units whatever its size in pixels, and the width follows
    // the aspect. A 64 by 32 sprite has unit 0.0625, so x runs from -2 to 2 and y from -1 to 1.
    const double unit = 2.0 / a.height;  // pen units per pixel
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    Pen pen;
                    // The size handed to the drawing code is that of one sub-sample, a third of a
                    // pixel, not of a whole pixel.
                    pen.px = unit / kSub;
                    // Samples sit at the centres of a 3 by 3 grid: 1/6, 1/2 and 5/6 of the way
                    // across the pixel. The row is subtracted in y because image rows run
                    // downwards while pen y grows upwards.
                    pen.x = (x + (sx + 0.5) / kSub - a.width * 0.5) * unit;
                    pen.y = (a.height * 0.5 - (y + (sy + 0.5) / kSub)) * unit;
                    a.draw(pen);
                    for (int c = 0; c < 4; ++c) sum[c] += pen.rgba[c];
                }
            std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(y) * a.width + x) * 4];
            const float alpha = sum[3] / (kSub * kSub);
            for (int c = 0; c < 3; ++c) {
                // The summed colour counts as already multiplied by alpha, and dividing by the
                // alpha sum undoes that. With 3 of 9 samples opaque red, red is 3/3 and is stored
                // as 255, while alpha is 3/9 and is stored as 85, so edges do not darken. A pixel
                // with no coverage takes 0 instead of dividing by zero.
                const float straight = sum[3] > 0.0f ? sum[c] / sum[3] : 0.0f;
                out[c] = static_cast<std::uint8_t>(
                    std::lround(std::clamp(straight, 0.0f, 1.0f) * 255.0f));
            }
            out[3] = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
        }
    std::error_code ec;
    fs::create_directories((root / a.path).parent_path(), ec);
    std::string error;
    if (!WritePng(root / a.path, image, &error)) {
        std::cerr << error << "\n";
        return false;
    }
    return true;
}

std::vector<std::string> AllPaths() {
    std::vector<std::string> out;
    for (const auto& s : EffectSounds()) out.push_back(s.path);
    for (const auto& s : MusicTracks()) out.push_back(s.path);
    for (const auto& s : Sprites()) out.push_back(s.path);
    return out;
}

bool WriteEverything(const fs::path& root) {
    bool ok = true;
    // The call stands before "&& ok" so that it still runs after an earlier failure; the other way
    // round, the first failure would skip all the assets after it.
    for (const auto& s : EffectSounds()) ok = MakeSound(s, root) && ok;
    for (const auto& s : MusicTracks()) ok = MakeSound(s, root) && ok;
    for (const auto& s : Sprites()) ok = MakeSprite(s, root) && ok;
    return ok;
}

// The maths library picks its sine and exponent by the processor, whose last bits may differ,
// so a file made on another machine is compared by its samples or pixels, within a hair.
std::string Compare(const std::string& path, const fs::path& made, const fs::path& committed) {
    // An empty result means the files agree. Anything else is a phrase that Check puts in front of
    // "from what the tool makes".
    if (path.ends_with(".png")) {
        std::string error;
        auto a = ReadImageFile(made, &error);
        auto b = ReadImageFile(committed, &error);
        if (!a || !b) return error;
        if (a->width != b->width || a->height != b->height) return "a different size";
        // The bytes are promoted to int before the subtraction, so the difference cannot wrap. A
        // channel may be off by 2; 3 is a mismatch.
        for (std::size_t i = 0; i < a->rgba.size(); ++i)
            if (std::abs(a->rgba[i] - b->rgba[i]) > 2) return "different pixels";
        return "";
    }
    std::string error;
    auto a = DecodeAudio(ReadAll(made), path, &error);
    auto b = DecodeAudio(ReadAll(committed), path, &error);
    if (!a || !b) return error;
    // The sample loop indexes both clips with the length of the first, so channel and frame counts
    // have to match before it.
    if (a->Channels() != b->Channels()) return "a different number of channels";
    if (a->Frames() != b->Frames() || a->Frequency() != b->Frequency()) return "a different length";
    const bool lossy = path.ends_with(".ogg");
    double sum = 0.0;
    int worst = 0;
    for (std::size_t i = 0; i < a->Samples().size(); ++i) {
        const int d = std::abs(a->Samples()[i] - b->Samples()[i]);
        worst = std::max(worst, d);
        sum += static_cast<double>(d) * d;
    }
    // The root mean square as a share of full scale. The max keeps an empty clip from dividing by
    // zero.
    const double rms = std::sqrt(sum / std::max<std::size_t>(1, a->Samples().size())) / 32767.0;
    if (!lossy && worst > 4) return "different samples";
    // A lossy coder can turn a tiny change of input into a larger change of output, so the average
    // counts here as well as the worst sample. If every sample is off by 90, the rms is about
    // 0.0027 and passes; off by 100 it is about 0.0031 and fails.
    if (lossy && (rms > 0.003 || worst > 1600)) return "different samples";
    return "";
}

int Check(const fs::path& assets) {
    // The process id in the name keeps two checks that run at once out of each other's files.
    const fs::path scratch =
        fs::temp_directory_path() / ("furrow-art-" + std::to_string(::getpid()));
    if (!WriteEverything(scratch)) return 1;
    int failures = 0;
    for (const std::string& path : AllPaths()) {
        const auto made = ReadAll(scratch / path);
        const auto committed = ReadAll(assets / path);
        // An empty result stands for a file that is absent, refused by ReadAll or zero bytes long;
        // all are reported as missing.
        if (committed.empty()) {
            std::cout << path << ": missing; run furrow-art --write on the assets folder\n";
            ++failures;
            continue;
        }
        // This comes before the byte comparison so that a clip identical to the fresh one still
        // has to decode.
        if (path.ends_with(".wav") || path.ends_with(".ogg")) {
            std::string error;
            if (!DecodeAudio(committed, path, &error)) {
                std::cout << path << ": " << error << "\n";
                ++failures;
                continue;
            }
        }
        // Equal bytes settle it; only files that differ go through the slower comparison with
        // tolerances.
        if (made == committed) continue;
        if (const std::string problem = Compare(path, scratch / path, assets / path);
            !problem.empty()) {
            std::cout << path << ": " << problem
                      << " from what the tool makes; run furrow-art --write\n";
            ++failures;
        }
    }
    // With an error code, a failed clean-up neither throws nor changes the outcome.
    std::error_code ec;
    fs::remove_all(scratch, ec);
    std::cout << AllPaths().size() << " assets, " << failures << " problem(s)\n";
    return failures == 0 ? 0 : 1;
}

// In-place forward Fourier transform, not scaled by the length. The length must be a power of two,
// since each pass doubles the block size until it reaches n.
void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Puts the elements in bit-reversed order, with j counting up from the highest bit down. For n
    // = 8, i = 1, 2, 3, 4 gives j = 4, 2, 6, 1. Swapping only when i < j keeps a pair from being
    // swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -kTau / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> u = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k, u *= w) {
                // Both inputs are copied first because each of the two results needs both, and the
                // results overwrite them.
                const auto x = a[i + k], y = a[i + k + len / 2] * u;
                a[i + k] = x + y;
                a[i + k + len / 2] = x - y;
            }
        }
    }
}

int Spectrogram(const fs::path& clipFile, const fs::path& png) {
    std::string error;
    auto clip = DecodeAudio(ReadAll(clipFile), clipFile.string(), &error);
    if (!clip) {
        std::cerr << error << "\n";
        return 1;
    }
    constexpr std::size_t kWindow = 2048;
    constexpr int kRows = 256;
    const int rate = clip->Frequency();
    const std::size_t frames = clip->Frames();
    // Zero frames would make frames - 1 wrap below, and too few samples would let the index run
    // past the end.
    if (frames == 0 || clip->Channels() <= 0 || rate <= 0 ||
        clip->Samples().size() < frames * static_cast<std::size_t>(clip->Channels())) {
        std::cerr << clipFile.string() << ": the clip has no samples to draw\n";
        return 1;
    }
    // One column for 256 frames: 44100 frames give 172 columns. Past 1600 columns the window
    // starts spread further apart instead, and a clip shorter than 256 frames still gets one
    // column.
    const int columns = std::clamp(static_cast<int>(frames / 256), 1, 1600);
    Image image;
    image.width = columns;
    image.height = kRows;
    // Filling with 255 makes the picture opaque, as the loop below sets only red, green and blue.
    image.rgba.assign(static_cast<std::size_t>(columns) * kRows * 4, 255);
    std::vector<std::complex<double>> bins(kWindow);
    for (int c = 0; c < columns; ++c) {
        const std::size_t start =
            frames * static_cast<std::size_t>(c) / static_cast<std::size_t>(columns);
        for (std::size_t i = 0; i < kWindow; ++i) {
            // A window that reaches past the end repeats the last frame.
            const std::size_t f = std::min(frames - 1, start + i);
            // The Hann window fades both ends of the slice towards zero, so its cut edges do not
            // smear energy over the other bins.
            const double hann = 0.5 - 0.5 * std::cos(kTau * static_cast<double>(i) / kWindow);
            bins[i] =
                clip->Samples()[f * static_cast<std::size_t>(clip->Channels())] / 32768.0 * hann;
        }
        Fft(bins);
        for (int r = 0; r < kRows; ++r) {
            // 40 Hz .. half the rate, spaced by pitch.
            const double hz =
                40.0 * std::pow(rate / 2.0 / 40.0, static_cast<double>(r) / (kRows - 1));
            // A bin is rate / 2048 wide, about 21.5 Hz at 44100, so 440 Hz falls in bin 20. The
            // top row asks for bin 1024, half the rate, and is held at 1023.
            const auto bin = std::min<std::size_t>(kWindow / 2 - 1,
                                                   static_cast<std::size_t>(hz * kWindow / rate));
            // A full-scale sine through the Hann window peaks near kWindow / 4 = 512, which makes
            // it 0 dB. The small addend keeps the logarithm finite in silence.
            const double db = 20.0 * std::log10(std::abs(bins[bin]) / (kWindow / 4.0) + 1e-9);
            // -90 dB and below becomes 0, -10 dB and above becomes 1.
            const double level = std::clamp((db + 90.0) / 80.0, 0.0, 1.0);
            std::uint8_t* px =
                &image.rgba[(static_cast<std::size_t>(kRows - 1 - r) * columns + c) * 4];
            // Colour climbs from black through violet to yellow. Level 0.2 gives red 0.32, green 0
            // and blue 0.4; level 1 gives full red and green with no blue.
            px[0] = static_cast<std::uint8_t>(255 * std::min(1.0, level * 1.6));
            px[1] = static_cast<std::uint8_t>(255 * std::clamp(level * 1.6 - 0.6, 0.0, 1.0));
            px[2] = static_cast<std::uint8_t>(
                255 * (level < 0.3 ? level * 2.0 : std::max(0.0, 1.0 - level * 1.5)));
        }
    }
    if (!WritePng(png, image, &error)) {
        std::cerr << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Catches what the helpers do not turn into a message themselves, such as the throwing
    // filesystem call for the temporary folder.
    try {
        if (args.size() == 1 && args[0] == "--list") {
            for (const std::string& p : AllPaths()) std::cout << p << "\n";
            return 0;
        }
        if (args.size() == 2 && args[0] == "--write") return WriteEverything(args[1]) ? 0 : 1;
        if (args.size() == 2 && args[0] == "--check") return Check(args[1]);
        if (args.size() == 3 && args[0] == "--spectrogram") return Spectrogram(args[1], args[2]);
    } catch (const std::exception& e) {
        std::cerr << "furrow-art: " << e.what() << "\n";
        return 1;
    }
    // Reached when no option matches together with its argument count. Exit code 2 tells a wrong
    // call from 1, a run that failed.
    std::cerr << "usage: furrow-art --write ASSETS_DIR | --check ASSETS_DIR | --list\n"
                 "       furrow-art --spectrogram CLIP PNG\n";
    return 2;
}
