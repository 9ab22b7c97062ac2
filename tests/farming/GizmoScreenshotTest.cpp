// furrow --gizmos in a window: the designers' overlay draws the field's layout, the guidance
// and waypoint paths with their spheres, and the markers; without the flag none of it shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/render/Image.h"

namespace furrow {
namespace {

std::optional<Image> Screenshot(const std::filesystem::path& dir, bool gizmos) {
    const auto png = dir / (gizmos ? "gizmos.png" : "plain.png");
    const std::string command = std::string("'") + FURROW_EXE +
                                "' --frames 10 --fixed-dt 0.0166 --assets '" FURROW_TEST_DATA
                                "/farming' --scene-file gizmos.scene.json --data-dir '" +
                                dir.string() + "' --screenshot '" + png.string() + "'" +
                                (gizmos ? " --gizmos" : "");
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string error;
    auto image = ReadImageFile(png, &error);
    EXPECT_TRUE(image) << error;
    return image;
}

// Pixels close to a colour.
int Count(const Image& image, int r, int g, int b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = image.At(x, y);
            n += std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) < 60;
        }
    return n;
}

TEST(GizmoOverlay, TheFlagDrawsTheFieldLayoutThePathsAndTheMarkers) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs a display: run through with-xvfb.sh";
    const auto dir =
        std::filesystem::temp_directory_path() / ("furrow-gizmos-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto with = Screenshot(dir, true);
    auto without = Screenshot(dir, false);
    ASSERT_TRUE(with && without);
    // The field's wire boxes (white, around the soil patches in the middle), the guidance path
    // (magenta), the waypoint path (cyan) and the gate's marker (orange).
    struct Case {
        const char* what;
        int r, g, b;
        int x0, y0, x1, y1;  // where to look
        int atLeast;
    } cases[] = {{"field boxes", 255, 255, 255, 380, 250, 780, 430, 3000},
                 {"guidance path", 255, 0, 255, 0, 0, 1280, 720, 800},
                 {"waypoint path", 0, 255, 255, 0, 0, 1280, 720, 500},
                 {"marker", 255, 128, 0, 0, 0, 1280, 720, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GT(Count(*with, c.r, c.g, c.b, c.x0, c.y0, c.x1, c.y1), c.atLeast);
        EXPECT_LT(Count(*without, c.r, c.g, c.b, c.x0, c.y0, c.x1, c.y1), c.atLeast / 10);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace furrow
