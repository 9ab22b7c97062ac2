#pragma once

#include <string>

#include <glm/glm.hpp>

namespace furrow {

// A texture as the game names it: an image file of the assets folder or a procedural
// definition (*.texture.json). The renderer uploads it on first use.
struct Texture {
    static constexpr bool kIsRecord = true;
    enum class Kind { Image, Solid, Stripes, Checker, Noise, Gradient };

    Kind kind = Kind::Solid;
    std::string image;       // assets-relative PNG, for Kind::Image
    int width = 64;          // pixels, procedural kinds
    int height = 64;         // pixels, procedural kinds
    glm::vec4 colorA{1.0f};  // first colour (solid colour, stripe, square, low noise)
    glm::vec4 colorB{0.0f, 0.0f, 0.0f, 1.0f};  // second colour
    float scale = 8.0f;  // stripes or squares across the texture; noise frequency
    int seed = 1;        // noise seed

    // Bumped whenever a field changes at run time, so the renderer re-uploads.
    int version = 0;
};

void RegisterTextureTypes();

}  // namespace furrow
