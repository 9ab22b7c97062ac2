#pragma once

#include "platform/engine/Fields.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace furrow {

class Assets;

// A texture as the game names it: an image file of the assets folder or a procedural
// definition (*.texture.json). The renderer uploads it on first use and again whenever
// `version` changes.
struct Texture {
    FURROW_FIELDS(Texture);
    static constexpr bool kIsRecord = true;
    enum class Kind { Image, Solid, Stripes, Checker, Noise, Gradient };
    enum class Filter { Bilinear, Point };
    enum class Wrap { Repeat, Clamp };

    FURROW_FIELD(Kind, kind) = Kind::Solid;
    FURROW_FIELD(std::string, image);  // assets-relative PNG, for Kind::Image
    FURROW_FIELD(int, width) = 64;     // pixels, procedural kinds, 1..4096
    FURROW_FIELD(int, height) = 64;    // pixels, procedural kinds, 1..4096
    // First colour (solid colour, stripe, square, low noise, bottom)
    FURROW_FIELD(glm::vec4, colorA){1.0f};
    // Second colour (high noise, top of a gradient)
    FURROW_FIELD(glm::vec4, colorB){0.0f, 0.0f, 0.0f, 1.0f};
    // Stripes or squares across the texture; noise cells across it
    FURROW_FIELD(float, scale) = 8.0f;
    FURROW_FIELD(float, share) = 0.5f;  // stripes: the part of each pair of them in colorA, 0..1
    FURROW_FIELD(int, seed) = 1;        // noise seed
    FURROW_FIELD(Filter, filter) = Filter::Bilinear;
    FURROW_FIELD(Wrap, wrap) = Wrap::Repeat;

    // Bumped whenever the pixels change at run time, so the renderer re-uploads.
    int version = 0;
    // RGBA8, width * height * 4 bytes, the bottom row first (row 0 is v = 0).
    std::vector<std::uint8_t> pixels;

    // Fills `pixels` from the procedural fields (Kind::Image is read by the loader). False with
    // an error when the size is out of range.
    bool Generate(std::string* error);
    // The pixel at (x, y), x from the left, y from the bottom; clamped to the texture.
    glm::u8vec4 Pixel(int x, int y) const;
};

// Loads a PNG (Kind::Image, flipped so row 0 is the bottom) or a *.texture.json definition,
// generating or reading its pixels. Used as the Assets loader for Texture.
std::shared_ptr<void> LoadTextureAsset(Assets& assets, const std::string& relative,
                                       std::vector<std::string>& errors);
// The same, reading only the file: it may run on a worker thread ahead of the load.
std::shared_ptr<void> LoadTextureFile(const Assets& assets, const std::string& relative,
                                      std::vector<std::string>& errors);

void RegisterTextureTypes();

}  // namespace furrow
