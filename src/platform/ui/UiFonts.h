#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace furrow {

// The interface's fonts, DejaVu Sans and Sans Bold, baked at a few sizes into one font atlas
// on the CPU (no graphics context needed). Text picks the nearest baked size and scales it.
// The fonts come from `ui/fonts/` of the assets folder when they are there, else from the
// system's DejaVu package; without either, the library's small built-in font stands in and
// Problem() says so (each world's UiSystem logs it once).
class UiFonts {
public:
    // Font files are searched in these folders, in order.
    explicit UiFonts(const std::vector<std::filesystem::path>& folders);
    ~UiFonts();
    UiFonts(const UiFonts&) = delete;
    UiFonts& operator=(const UiFonts&) = delete;

    // One atlas per set of folders for the whole process: building one takes a while, and it
    // is only the files' contents, the same for every world.
    static std::shared_ptr<UiFonts> Shared(const std::filesystem::path& assetsRoot);
    // The folders searched for an assets folder (empty: none).
    static std::vector<std::filesystem::path> SearchFolders(
        const std::filesystem::path& assetsRoot);

    ImFontAtlas* Atlas() const { return atlas_.get(); }
    // The baked font that draws best at this size in pixels.
    const ImFont* Pick(bool bold, float pixelSize) const;
    // Where the regular face came from; empty for the built-in font.
    const std::filesystem::path& RegularFile() const { return regularFile_; }
    // Why the built-in font stands in; empty when the regular face was found.
    const std::string& Problem() const { return problem_; }

    static constexpr float kBakedSizes[] = {20.0f, 40.0f, 80.0f};  // pixels

private:
    std::unique_ptr<ImFontAtlas> atlas_;
    std::vector<ImFont*> regular_;  // by baked size
    std::vector<ImFont*> bold_;
    std::filesystem::path regularFile_;
    std::string problem_;
};

}  // namespace furrow
