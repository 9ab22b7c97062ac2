/*
 * Fills a Texture with RGBA bytes, either computed from its parameters or read from an image file.
 * LoadTextureFile picks the path: an image extension makes a texture of kind Image directly, and
 * other names are read as a record that states its own kind. Image kinds then go through
 * ReadImageInto, the rest through Generate. Both paths store four bytes a pixel, row after row
 * from v = 0, and raise the version once the pixels are written. Failures are reported as text,
 * and the loader then returns null.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>

#include <stb_perlin.h>

#include "platform/engine/Assets.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Image.h"

namespace furrow {
namespace {

// Limits both generated and file images. The error texts spell the number out, so they must change
// with it.
constexpr int kMaxTextureSize = 4096;

glm::u8vec4 ToBytes(const glm::vec4& c) {
    const glm::vec4 v = glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f);
    return glm::u8vec4(v);
}

// Tileable noise in 0..1: a few octaves of Perlin noise that wrap at the texture's edges.
float TileableNoise(float u, float v, int cells, int seed) {
    float sum = 0.0f, amplitude = 1.0f, norm = 0.0f;
    // A scale below 1 arrives here as 0 cells; the noise needs a period of at least 1.
    int period = std::max(1, cells);
    for (int octave = 0; octave < 3; ++octave) {
        // The coordinates run over exactly one period across the texture, which makes opposite
        // edges meet. Each octave reads another z slice with another seed. The seed is cut to a
        // byte, so seeds 256 apart give the same noise.
        const float n = stb_perlin_noise3_wrap_nonpow2(
            u * static_cast<float>(period), v * static_cast<float>(period),
            static_cast<float>(octave) * 7.31f, period, period, 0,
            static_cast<unsigned char>(static_cast<unsigned>(seed) + octave * 31u));
        sum += n * amplitude;
        // The weights 1, 0.5 and 0.25 add up to 1.75; dividing by that keeps the sum in the range
        // of a single octave. A quotient of 0.35 then ends as 0.5 + 0.5 * 0.5 = 0.75.
        norm += amplitude;
        amplitude *= 0.5f;
        period *= 2;
    }
    // Perlin noise rarely leaves -0.7..0.7; stretch that range over the two colours.
    return std::clamp(0.5f + 0.5f * (sum / norm) / 0.7f, 0.0f, 1.0f);
}

}  // namespace

// All checks run before the first write, so a refused texture keeps its old pixels and version.
bool Texture::Generate(std::string* error) {
    if (kind == Kind::Image) {
        if (error) *error = "an image texture gets its pixels from its file";
        return false;
    }
    if (width < 1 || height < 1 || width > kMaxTextureSize || height > kMaxTextureSize) {
        if (error)
            *error = "texture size " + std::to_string(width) + "x" + std::to_string(height) +
                     " is outside 1..4096";
        return false;
    }
    // Beyond one stripe, square or noise cell per pixel a larger scale shows nothing new, and
    // the cell arithmetic below must stay within an int.
    if (!(scale > 0.0f && scale <= static_cast<float>(kMaxTextureSize)) && kind != Kind::Solid &&
        kind != Kind::Gradient) {
        if (error) *error = "scale " + std::to_string(scale) + " is outside 0 (excluded)..4096";
        return false;
    }
    // Written as a negated range so that NaN, which fails every comparison, is refused too. It
    // applies to every generated kind, even those that don't use the share.
    if (!(share >= 0.0f && share <= 1.0f)) {
        if (error) *error = "share " + std::to_string(share) + " is outside 0..1";
        return false;
    }
    const auto colourOk = [](const glm::vec4& c) {
        return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
    };
    // Clamping would not remove a NaN, and mixing infinite colours can produce one, so neither may
    // reach ToBytes.
    if (!colourOk(colorA) || !colourOk(colorB)) {
        if (error) *error = "colours must be finite numbers";
        return false;
    }
    pixels.resize(static_cast<std::size_t>(width) * height * 4);
    const glm::u8vec4 a = ToBytes(colorA), b = ToBytes(colorB);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            glm::u8vec4 c = a;
            const float u = static_cast<float>(x) / static_cast<float>(width);
            const float v = static_cast<float>(y) / static_cast<float>(height);
            switch (kind) {
                case Kind::Stripes: {
                    // The scale counts single stripes, hence the half for a pair. With width 64,
                    // scale 8 and share 0.25 a pair is 16 pixels wide: the first 4 take a, the
                    // other 12 take b. The strict comparison makes share 0 all b and share 1 all
                    // a.
                    const float pair = u * scale * 0.5f;
                    c = pair - std::floor(pair) < share ? a : b;
                    break;
                }
                case Kind::Checker:
                    // The parity of column plus row picks the colour: at scale 4, u = 0.3 and v =
                    // 0.6 give 1 + 2 = 3, odd, so b.
                    c = ((static_cast<int>(std::floor(u * scale)) +
                          static_cast<int>(std::floor(v * scale))) %
                             2 ==
                         0)
                            ? a
                            : b;
                    break;
                case Kind::Noise:
                    // The cast drops the fraction: a scale of 4.9 gives 4 cells.
                    c = ToBytes(glm::mix(colorA, colorB,
                                         TileableNoise(u, v, static_cast<int>(scale), seed)));
                    break;
                case Kind::Gradient: {
                    // Dividing by height - 1 lets the last row reach colorB exactly; a single row
                    // stays colorA.
                    const float t =
                        height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f;
                    c = ToBytes(glm::mix(colorA, colorB, t));
                    break;
                }
                // Solid ends here and keeps a, as would any new kind without a case of its own.
                default:
                    break;
            }
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    // Tells users of the texture that the pixels changed; StaticScene keeps a textureVersion in
    // its MaterialState.
    ++version;
    return true;
}

glm::u8vec4 Texture::Pixel(int x, int y) const {
    if (pixels.empty() || width < 1 || height < 1) return glm::u8vec4(0);
    // Coordinates outside the texture read the nearest edge pixel, whatever the wrap mode.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

namespace {

// An image file's pixels into the texture, the bottom row first.
bool ReadImageInto(const Assets& assets, Texture& texture, const std::string& relative,
                   std::vector<std::string>& errors) {
    std::string error;
    auto file = assets.Resolve(texture.image, &error);
    if (!file) {
        // The record's name is put in front only when a record points to the image; for an image
        // loaded directly both paths are the same.
        errors.push_back((texture.image == relative ? "" : relative + ": ") + error);
        return false;
    }
    auto image = ReadImageFile(*file, &error);
    if (!image) {
        errors.push_back(texture.image + ": not a readable image");
        return false;
    }
    // Checked before the texture is touched, so its size and pixels still match each other after a
    // refusal.
    if (image->width > kMaxTextureSize || image->height > kMaxTextureSize) {
        errors.push_back(texture.image + ": larger than 4096 pixels");
        return false;
    }
    texture.width = image->width;
    texture.height = image->height;
    // Files store the top row first; textures keep v = 0 at the bottom.
    texture.pixels.resize(image->rgba.size());
    const std::size_t row = static_cast<std::size_t>(image->width) * 4;
    // With 3 rows, row 0 here copies row 2 of the file.
    for (int y = 0; y < image->height; ++y)
        std::copy_n(image->rgba.data() + static_cast<std::size_t>(image->height - 1 - y) * row, row,
                    texture.pixels.data() + static_cast<std::size_t>(y) * row);
    ++texture.version;
    return true;
}

}  // namespace

std::shared_ptr<void> LoadTextureFile(const Assets& assets, const std::string& relative,
                                      std::vector<std::string>& errors) {
    auto texture = std::make_shared<Texture>();
    std::string lower = relative;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".tga")) {
        texture->kind = Texture::Kind::Image;
        texture->image = relative;
    } else if (!assets.ReadPlainRecordFile(relative, typeid(Texture), texture.get(), errors)) {
        return nullptr;
    }
    // A record may itself be of kind Image; it then skips Generate, which refuses that kind, and
    // its image field names the file to read.
    if (texture->kind != Texture::Kind::Image) {
        std::string error;
        if (!texture->Generate(&error)) {
            errors.push_back(relative + ": " + error);
            return nullptr;
        }
        return texture;
    }
    if (!ReadImageInto(assets, *texture, relative, errors)) return nullptr;
    return texture;
}

std::shared_ptr<void> LoadTextureAsset(Assets& assets, const std::string& relative,
                                       std::vector<std::string>& errors) {
    return LoadTextureFile(assets, relative, errors);
}

void RegisterTextureTypes() {
    RegisterEnum<Texture::Kind>({{"Image", Texture::Kind::Image},
                                 {"Solid", Texture::Kind::Solid},
                                 {"Stripes", Texture::Kind::Stripes},
                                 {"Checker", Texture::Kind::Checker},
                                 {"Noise", Texture::Kind::Noise},
                                 {"Gradient", Texture::Kind::Gradient}});
    RegisterEnum<Texture::Filter>(
        {{"Bilinear", Texture::Filter::Bilinear}, {"Point", Texture::Filter::Point}});
    RegisterEnum<Texture::Wrap>(
        {{"Repeat", Texture::Wrap::Repeat}, {"Clamp", Texture::Wrap::Clamp}});
    RegisterType<Texture>("Texture");
}

}  // namespace furrow
