#include "platform/ui/UiFonts.h"

#include <fstream>
#include <map>

#include <imgui.h>
#include <stb_truetype.h>

namespace furrow {

namespace {

// Latin with its accents, the common punctuation, the euro and a few arrows.
const ImWchar kRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0x2030, 0x203A,
                           0x20AC, 0x20AC, 0x2122, 0x2122, 0x2190, 0x2193, 0};
// The largest size is for titles and numbers: Latin-1 only, to keep the atlas small.
const ImWchar kLargeRanges[] = {0x0020, 0x00FF, 0x2013, 0x2014, 0x20AC, 0x20AC, 0};

constexpr const char* kRegularName = "DejaVuSans.ttf";
constexpr const char* kBoldName = "DejaVuSans-Bold.ttf";
constexpr const char* kSystemFolder = "/usr/share/fonts/truetype/dejavu";

// The file's bytes if it is a font the rasteriser can open (the atlas builder asserts on
// anything else).
bool ReadFont(const std::filesystem::path& file, std::vector<unsigned char>& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    out.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(out.data()), size)) out.clear();
    if (out.size() < 12) return false;
    const int offset = stbtt_GetFontOffsetForIndex(out.data(), 0);
    stbtt_fontinfo info;
    return offset >= 0 && stbtt_InitFont(&info, out.data(), offset) != 0;
}

}  // namespace

std::vector<std::filesystem::path> UiFonts::SearchFolders(const std::filesystem::path& assetsRoot) {
    std::vector<std::filesystem::path> folders;
    if (!assetsRoot.empty()) folders.push_back(assetsRoot / "ui" / "fonts");
    folders.emplace_back(kSystemFolder);
    return folders;
}

std::shared_ptr<UiFonts> UiFonts::Shared(const std::filesystem::path& assetsRoot) {
    static std::map<std::string, std::shared_ptr<UiFonts>> cache;
    const auto folders = SearchFolders(assetsRoot);
    std::string key;
    // Folder lists that differ get their own atlas. The map holds a reference too, so an atlas
    // outlives its last user and is not baked again.
    for (const auto& f : folders) key += f.string() + "\n";
    auto& slot = cache[key];
    if (!slot) slot = std::make_shared<UiFonts>(folders);
    return slot;
}

UiFonts::UiFonts(const std::vector<std::filesystem::path>& folders)
    : atlas_(std::make_unique<ImFontAtlas>()) {
    std::vector<unsigned char> regular, bold;
    std::filesystem::path boldFile;
    for (const auto& folder : folders) {
        if (regularFile_.empty() && ReadFont(folder / kRegularName, regular))
            regularFile_ = folder / kRegularName;
        if (boldFile.empty() && ReadFont(folder / kBoldName, bold)) boldFile = folder / kBoldName;
    }
    if (regularFile_.empty()) {
        std::string where;
        for (const auto& f : folders) where += (where.empty() ? "" : ", ") + f.string();
        problem_ = "UI: no DejaVu fonts in " + where + "; text uses the built-in font";
    }
    // Alive until the atlas is built.
    std::vector<std::vector<unsigned char>> files;
    if (!regularFile_.empty()) files.push_back(std::move(regular));
    if (!boldFile.empty()) files.push_back(std::move(bold));

    atlas_->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    for (float size : kBakedSizes) {
        ImFontConfig cfg;
        cfg.FontDataOwnedByAtlas = false;
        cfg.OversampleH = size < 30.0f ? 2 : 1;
        cfg.OversampleV = 1;
        cfg.SizePixels = size;
        const ImWchar* ranges = size > 60.0f ? kLargeRanges : kRanges;
        ImFont* r = nullptr;
        ImFont* b = nullptr;
        if (!regularFile_.empty()) {
            r = atlas_->AddFontFromMemoryTTF(files[0].data(), static_cast<int>(files[0].size()),
                                             size, &cfg, ranges);
            b = boldFile.empty()
                    ? r
                    : atlas_->AddFontFromMemoryTTF(
                          files[1].data(), static_cast<int>(files[1].size()), size, &cfg, ranges);
        } else {
            r = b = atlas_->AddFontDefault(&cfg);
        }
        regular_.push_back(r);
        bold_.push_back(b);
    }
    atlas_->Build();
    // The glyphs are baked: the font files (and the atlas's copy of them for every size, 4 MB
    // together) are not read again.
    atlas_->ClearInputData();
}

// Defined where imgui.h is included, since deleting the atlas needs its complete type.
UiFonts::~UiFonts() = default;

const ImFont* UiFonts::Pick(bool bold, float pixelSize) const {
    const auto& fonts = bold ? bold_ : regular_;
    // A little downscaling looks better than any upscaling.
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (kBakedSizes[i] >= pixelSize * 0.85f) return fonts[i];
    return fonts.back();
}

}  // namespace furrow
