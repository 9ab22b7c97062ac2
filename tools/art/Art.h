#pragma once

// The art tool's catalogue: every clip and sprite the game ships, each made by a function of
// this folder. main.cpp writes them into the assets folder or checks the committed ones.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "art/Synth.h"

namespace furrow::art {

enum class SoundFormat { Wav, Ogg };

struct SoundAsset {
    std::string path;  // under the assets folder
    int rate = 22050;  // Hz, mono
    SoundFormat format = SoundFormat::Wav;
    std::function<Signal(int rate)> make;
};

// A point of a sprite being painted: shapes are laid on it back to front. Coordinates run
// from -1 to 1 across the height (y up) and as far as the aspect ratio takes them across.
struct Pen {
    double x = 0.0, y = 0.0;
    double px = 0.01;                          // one pixel in these units
    float rgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // premultiplied

    // Covers the inside of a signed distance (negative inside) with a colour; soft widens the
    // edge (a blurred shadow).
    void Fill(double distance, const float rgb[3], double alpha = 1.0, double soft = 0.0);
};

struct SpriteAsset {
    std::string path;  // under the assets folder, a PNG
    int width = 128;   // pixels
    int height = 128;
    std::function<void(Pen&)> draw;
};

// The game's palette (tools/palette.json): sRGB 0..1 by name.
const float* PaletteColor(const char* name);

std::vector<SoundAsset> EffectSounds();
std::vector<SoundAsset> MusicTracks();
std::vector<SpriteAsset> Sprites();

}  // namespace furrow::art
