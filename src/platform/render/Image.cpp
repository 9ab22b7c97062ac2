/*
 * Reads image files into RGBA8 pictures and writes such pictures out as PNG, with stb doing the
 * decoding and encoding. Both functions report failure through their result and fill the error
 * text only if the caller passed a pointer. Writing encodes the whole PNG in memory first, so an
 * encoding failure never touches the file.
 */
#include "platform/render/Image.h"

#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/engine/Files.h"

namespace furrow {

std::optional<Image> ReadImageFile(const std::filesystem::path& file, std::string* error) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb expand or convert to RGBA, whatever the file holds.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        if (error)
            *error = file.string() + ": not a readable image (" + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return image;
}

bool WritePng(const std::filesystem::path& file, const Image& image, std::string* error) {
    // The encoder trusts the dimensions, so a short buffer would be read past its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        if (error) *error = file.string() + ": the image to write is empty or malformed";
        return false;
    }
    std::string png;
    // Called by stb with encoded bytes, which are gathered in png.
    const auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                                image.width * 4)) {
        if (error) *error = file.string() + ": cannot be encoded";
        return false;
    }
    // Beside it and renamed: a full disk leaves the old picture, never half of a new one.
    std::string why;
    if (!WriteFileReplacing(file, png, &why)) {
        if (error) *error = why;
        return false;
    }
    return true;
}

}  // namespace furrow
