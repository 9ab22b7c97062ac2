// The command line of the furrow executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Options.h"
#include "app/Runner.h"
#include "platform/engine/Assets.h"

namespace furrow::test {
namespace {

// Takes the arguments by value, so a test can write them as a braced list, and a row of a const
// table is copied rather than touched.
std::optional<RunOptions> Parse(std::vector<std::string> args, std::string* error) {
    return ParseArgs(args, error);
}

// The options are mixed on purpose: the five input options must come out as five events in the
// order given, with the others between them landing in their own fields.
TEST(RunnerArgs, ScriptedInputIsReadInOrderAlongsideTheOtherOptions) {
    std::string error;
    auto o = Parse({"--frames",     "120",
                    "--tap",        "4:146.5,320",
                    "--quality",    "0",
                    "--hold",       "0:0,719:30",
                    "--drag",       "10:100,600:900,600:40",
                    "--key",        "50:Space",
                    "--key",        "60:Left:20",
                    "--scene-file", "scenes/sandbox.scene.json",
                    "--fixed-dt",   "0.0166",
                    "--fps",        "10",
                    "--log-level",  "info"},
                   &error);
    // Stops the test here on failure, because the lines below dereference the optional.
    ASSERT_TRUE(o) << error;
    using K = ScriptedInput::Kind;
    ASSERT_EQ(o->input.size(), 5u);
    EXPECT_EQ(o->input[0].kind, K::Tap);
    EXPECT_EQ(o->input[0].frame, 4);
    // A tap has no length of its own and lifts two frames after it goes down: 4 + 2 = 6. The key
    // at frame 50 without a length does the same and lifts at 52.
    EXPECT_EQ(o->input[0].ReleaseFrame(), 6);
    EXPECT_FLOAT_EQ(o->input[0].from.x, 146.5f);
    EXPECT_EQ(o->input[1].kind, K::Hold);
    // With a length given, the release is the start plus that length: 0 + 30 here, and 60 + 20 =
    // 80 for the Left key below.
    EXPECT_EQ(o->input[1].ReleaseFrame(), 30);
    EXPECT_EQ(o->input[2].kind, K::Drag);
    EXPECT_EQ(o->input[2].to, glm::vec2(900, 600));
    EXPECT_EQ(o->input[3].key, Key::Space);
    EXPECT_EQ(o->input[3].ReleaseFrame(), 52);
    EXPECT_EQ(o->input[4].ReleaseFrame(), 80);
    EXPECT_EQ(o->frames, 120);
    EXPECT_EQ(o->quality, 0);
    EXPECT_EQ(o->sceneFile, "scenes/sandbox.scene.json");
    EXPECT_FLOAT_EQ(o->fixedDt, 0.0166f);
    EXPECT_EQ(o->fps, 10);
    EXPECT_EQ(o->logLevel, LogLevel::Info);
    EXPECT_TRUE(Parse({"--tap", "1000:5,5"}, &error)) << "a run without --frames lasts";
}

// Each row must fail and say why. Frames count from 0, so --frames 20 ends at frame 19 and a tap
// at 18, lifting at 20, comes too late. That pair stands in both orders, so the check against the
// last frame cannot depend on --frames having been read before the input option.
TEST(RunnerArgs, AWrongLineIsRefusedWithWhatWasExpected) {
    struct Case {
        std::vector<std::string> args;
        // Only a part of the expected error: it is searched for anywhere in the text, so a row can
        // leave out the option's name or the quoted value.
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
        {{"--hold", "10:640,360:0"}, "is not FRAME:X,Y:FRAMES"},
        {{"--drag", "10:640,360:30"}, "is not FRAME:X,Y:X2,Y2:FRAMES"},
        {{"--key", "10:Hyperspace"},
         "is not FRAME:KEY[:FRAMES] (frames from 0; KEY is a key's name"},
        {{"--frames", "20", "--tap", "18:640,360"},
         "--tap at frame 18 lifts at frame 20, after the run's last frame (19)"},
        {{"--tap", "18:640,360", "--frames", "20"}, "lifts at frame 20"},
        {{"--frames", "20", "--drag", "0:0,0:9,9:20"}, "--drag at frame 0 lifts at frame 20"},
        {{"--screenshot", "a.png", "--tap", "0:640,360"}, "after the run's last frame (0)"},
        {{"--shot", "a.png"}, "--shot: \"a.png\" is not FRAME:FILE"},
        {{"--shot", "5:"}, "is not FRAME:FILE"},
        {{"--shot", "-1:a.png"}, "is not FRAME:FILE"},
        {{"--frames", "10", "--shot", "10:a.png"},
         "--shot at frame 10 is after the run's last frame (9)"},
        // Numbers are range-checked, and an option never takes the next option as its value.
        {{"--frames", "-5"}, "--frames: -5 is outside 0..1000000000000"},
        {{"--frames", "1e3"}, "--frames: \"1e3\" is not a whole number"},
        {{"--scene", "4294967296"}, "--scene: 4294967296 is outside 0..9999"},
        {{"--quality", "3"}, "--quality: 3 is outside 0..2"},
        {{"--fps", "0"}, "--fps: 0 is outside 1..240"},
        {{"--fixed-dt", "0"}, "--fixed-dt must be above 0 and at most 1 second (got 0)"},
        {{"--fixed-dt", "inf"}, "is not a number of seconds"},
        {{"--frames", "--headless"}, "--frames needs N (got the option --headless)"},
        {{"--data-dir", "--headless"}, "--data-dir needs DIR (got the option --headless)"},
        {{"--scene-file"}, "--scene-file needs FILE"},
        {{"--data-dir", ""}, "--data-dir needs a non-empty DIR"},
        {{"--input", "no/such/script.txt"}, "no/such/script.txt: cannot be read"},
        {{"--gizmo"}, "unknown option --gizmo (furrow --help lists them)"},
        {{"--log-level", "verbose"},
         "--log-level: \"verbose\" is not error, warning, info or debug"},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so a message left by the row before cannot satisfy this one.
        std::string error;
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        EXPECT_FALSE(Parse(c.args, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Walks the Options() table, so an option added there is checked against the help text without a
// change here.
TEST(RunnerArgs, HelpListsEveryOptionWithItsMeaningAndDefault) {
    // Starts non-empty to prove that --help clears it. Both help and a wrong line return no
    // options; the empty error is what tells them apart.
    std::string error = "unset";
    EXPECT_FALSE(Parse({"--frames", "3", "--help"}, &error));
    EXPECT_EQ(error, "") << "--help is not an error";
    const std::string help = Usage();
    for (const Option& o : Options()) {
        SCOPED_TRACE(o.name);
        const std::string head = o.name + (o.value.empty() ? "" : " " + o.value);
        // The two blanks in front and the one behind keep a short name from matching inside a
        // longer one, as --scene would in --scene-file.
        const auto at = help.find("  " + head + " ");
        ASSERT_NE(at, std::string::npos) << help;
        // The meaning, default and range must stand on the option's own line, so the text is cut
        // at the line's end. If no newline follows, substr stops at the end of the help.
        const std::string line = help.substr(at, help.find('\n', at) - at);
        EXPECT_NE(line.find(o.meaning), std::string::npos) << line;
        if (!o.byDefault.empty()) {
            EXPECT_NE(line.find("default: " + o.byDefault), std::string::npos);
        }
        if (!o.range.empty()) {
            EXPECT_NE(line.find(o.range), std::string::npos) << line;
        }
    }
    EXPECT_NE(help.find("Ctrl+Q"), std::string::npos) << "the quit key";
}

TEST(RunnerArgs, AnInputScriptHoldsTheSameEventsAsTheOptions) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("furrow-input-" + std::to_string(::getpid()) + ".txt");
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // Parse opens the file. The script mixes in a comment line, an indented line, a trailing
    // comment and a blank line, none of which may become an event or an error.
    std::ofstream(file) << "# a drive\n"
                           "tap 3:10,20\n"
                           "  hold 5:30,40:10   # pedal\n"
                           "\n"
                           "drag 6:0,0:100,0:4\n"
                           "key 7:Up:30\n";
    std::string error;
    auto o = Parse({"--input", file.string(), "--tap", "50:1,1"}, &error);
    ASSERT_TRUE(o) << error;
    // Four events from the script and one from --tap, which comes last. The hold shows that the
    // trailing comment did not spoil its length: 5 + 10 = 15.
    ASSERT_EQ(o->input.size(), 5u);
    EXPECT_EQ(o->input[1].ReleaseFrame(), 15);
    EXPECT_EQ(o->input[3].key, Key::Up);
    EXPECT_EQ(o->input[4].frame, 50);

    std::ofstream(file) << "tap 3:10,20\nswipe 4:1,1\n";
    EXPECT_FALSE(Parse({"--input", file.string()}, &error));
    EXPECT_NE(error.find(file.string() + ":2: expected tap, hold, drag or key, got \"swipe\""),
              std::string::npos)
        << error;
    // A drag without its end point and length. The script reports the same expected form as the
    // --drag option, with the file's line number in front.
    std::ofstream(file) << "drag 3:10,20\n";
    EXPECT_FALSE(Parse({"--input", file.string()}, &error));
    EXPECT_NE(error.find(":1: \"3:10,20\" is not FRAME:X,Y:X2,Y2:FRAMES"), std::string::npos)
        << error;
    std::filesystem::remove(file);
}

// --scene-file looks in the assets folder first; a file where the game was started is taken only
// when named as a path, and only inside the assets folder.
TEST(RunnerArgs, TheSceneFileIsTheAssetsFoldersBeforeTheWorkingDirectorys) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("furrow-scene-file-" + std::to_string(::getpid()));
    // The doubled scenes folder makes the name scenes/a.scene.json exist twice: below the assets
    // folder, and below the working directory set further down. Only then does the first case show
    // which of the two wins.
    fs::create_directories(dir / "assets/scenes/scenes");
    for (const char* f : {"assets/scenes/a.scene.json", "assets/scenes/scenes/a.scene.json",
                          "assets/scenes/b.scene.json", "outside.scene.json"})
        std::ofstream(dir / f) << "{}";
    const Assets assets(dir / "assets");
    // The working directory belongs to the whole process, so it is kept here and put back at the
    // end.
    const fs::path was = fs::current_path();
    fs::current_path(dir / "assets/scenes");
    const std::string absB = (dir / "assets/scenes/b.scene.json").string();
    const std::string outside = (dir / "outside.scene.json").string();
    // Pairs of the name given and the name expected. Only a path that leads to a file inside the
    // assets folder is rewritten relative to that folder; the outside file and the missing one
    // come back as given.
    const std::pair<std::string, std::string> cases[] = {
        {"scenes/a.scene.json", "scenes/a.scene.json"},  // not ./scenes/a.scene.json
        {"b.scene.json", "b.scene.json"},                // a bare name: the loader refuses it
        {"./b.scene.json", "scenes/b.scene.json"},
        {absB, "scenes/b.scene.json"},
        {outside, outside},
        {"scenes/missing.scene.json", "scenes/missing.scene.json"},
    };
    // EXPECT rather than ASSERT: a failing case must not leave the test before the working
    // directory is restored.
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(SceneFileInAssets(given, assets), expected) << given;
    // Goes back before the folder is removed, or later tests in this process would run in a
    // directory that no longer exists.
    fs::current_path(was);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace furrow::test
