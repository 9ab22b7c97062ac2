// The command line of the furrow executable.
#include <gtest/gtest.h>

#include "app/Runner.h"

namespace furrow::test {
namespace {

std::optional<RunOptions> Parse(std::vector<std::string> args, std::string* error) {
    return ParseArgs(args, error);
}

TEST(RunnerArgs, TapsAreReadInOrderAlongsideTheOtherOptions) {
    std::string error;
    auto o = Parse({"--frames", "12", "--tap", "4:146.5,320", "--quality", "0", "--tap", "0:0,719",
                    "--scene-file", "scenes/sandbox.scene.json", "--fixed-dt", "0.0166"},
                   &error);
    ASSERT_TRUE(o) << error;
    ASSERT_EQ(o->taps.size(), 2u);
    EXPECT_EQ(o->taps[0].frame, 4);
    EXPECT_FLOAT_EQ(o->taps[0].x, 146.5f);
    EXPECT_FLOAT_EQ(o->taps[0].y, 320.0f);
    EXPECT_EQ(o->taps[1].frame, 0);
    EXPECT_FLOAT_EQ(o->taps[1].y, 719.0f);
    EXPECT_EQ(o->frames, 12);
    EXPECT_EQ(o->quality, 0);
    EXPECT_EQ(o->sceneFile, "scenes/sandbox.scene.json");
    EXPECT_FLOAT_EQ(o->fixedDt, 0.0166f);
    EXPECT_TRUE(Parse({"--tap", "1000:5,5"}, &error)) << "a run without --frames lasts";
}

TEST(RunnerArgs, AMalformedTapIsRefusedWithWhatWasExpected) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--tap"}, "--tap needs FRAME:X,Y"},
        {{"--tap", "640,360"}, "\"640,360\" is not FRAME:X,Y"},
        {{"--tap", "10:640"}, "is not FRAME:X,Y"},
        {{"--tap", "10:640,360,1"}, "is not FRAME:X,Y"},
        {{"--tap", "x:640,360"}, "is not FRAME:X,Y"},
        {{"--tap", "1.5:640,360"}, "is not FRAME:X,Y"},
        {{"--tap", "-1:640,360"}, "is not FRAME:X,Y"},
        {{"--tap", "10:-5,360"}, "is not FRAME:X,Y"},
        {{"--tap", "10:640,nan"}, "is not FRAME:X,Y"},
        {{"--tap", "10: 640,360"}, "is not FRAME:X,Y"},
        {{"--frames", "20", "--tap", "18:640,360"},
         "--tap at frame 18 lifts at frame 20, after the run's last frame (19)"},
        {{"--tap", "18:640,360", "--frames", "20"}, "lifts at frame 20"},
        {{"--screenshot", "a.png", "--tap", "0:640,360"}, "after the run's last frame (0)"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_FALSE(Parse(c.args, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    EXPECT_NE(std::string(Usage()).find("--tap FRAME:X,Y"), std::string::npos);
}

}  // namespace
}  // namespace furrow::test
