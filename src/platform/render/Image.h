#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace furrow {

// An RGBA8 picture in memory, the top row first (as image files store it).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* At(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// Any image file stb reads (PNG first of all); empty with an error naming the file.
std::optional<Image> ReadImageFile(const std::filesystem::path& file, std::string* error);
bool WritePng(const std::filesystem::path& file, const Image& image, std::string* error);

}  // namespace furrow
