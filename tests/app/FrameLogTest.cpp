// --frame-log: a line a frame of a real run, kept under a temporary name until the run ends,
// and never written over an input, the store or a link.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Runner.h"
#include "platform/engine/Log.h"

namespace furrow::test {
namespace {
namespace fs = std::filesystem;

// Starts the headless game inside the test process from command-line arguments, steps it, and
// reads the CSV it leaves back as rows of cells. Run uses a good set of arguments and checks the
// log file's life during the run, so the tests built on it only look at cells. The last test
// assembles its own arguments, because there most starts have to fail. Log, data folder and bait
// files share one scratch folder, emptied before each test and removed after it.
class FrameLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        // The process id keeps test processes running side by side out of each other's folder; the
        // removal below clears what a crashed run with the same id left behind.
        dir = fs::temp_directory_path() / ("furrow-frame-log-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Splits at every comma and knows no quoting. A file that cannot be opened gives no rows, so
    // the callers' size checks fail.
    std::vector<std::vector<std::string>> Rows(const fs::path& file) {
        std::ifstream in(file);
        std::vector<std::vector<std::string>> rows;
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> cells;
            std::stringstream s(line);
            for (std::string cell; std::getline(s, cell, ',');) cells.push_back(cell);
            // getline yields nothing after a final comma: "a,b," splits into two cells, and the
            // empty third is added here. Without it a sandbox row, whose last cell is empty, would
            // count seven cells instead of eight.
            if (!line.empty() && line.back() == ',') cells.emplace_back();
            rows.push_back(cells);
        }
        return rows;
    }

    // Runs `frames` frames of a scene headless with the log, checking it is out of sight until
    // the run ends.
    std::vector<std::vector<std::string>> Run(const std::vector<std::string>& scene, int frames) {
        const fs::path log = dir / "frames.csv";
        std::vector<std::string> args = {"--headless",
                                         "--fixed-dt",
                                         "0.02",
                                         "--data-dir",
                                         (dir / "data").string(),
                                         "--frame-log",
                                         log.string(),
                                         "--assets",
                                         std::string(FURROW_SOURCE_DIR) + "/assets"};
        args.insert(args.end(), scene.begin(), scene.end());
        std::string error;
        auto options = ParseArgs(args, &error);
        EXPECT_TRUE(options) << error;
        // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a
        // value, so a failed step returns no rows before the empty result is dereferenced.
        if (!options) return {};
        int code = 0;
        auto run = GameRun::Start(*options, "furrow", nullptr, &code);
        EXPECT_TRUE(run) << code;
        if (!run) return {};
        for (int i = 0; i < frames; ++i) EXPECT_TRUE(run->Frame(0.02f));
        EXPECT_FALSE(fs::exists(log)) << "named only when complete";
        // The unfinished log lies beside its final place, under a dot, the log's own name and a
        // further suffix. Exactly one may exist.
        int partials = 0;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with(".frames.csv.")) ++partials;
        EXPECT_EQ(partials, 1);
        // Has to come before Rows: until the run is finished there is no file under the log's
        // name.
        EXPECT_EQ(run->Finish(), 0);
        return Rows(log);
    }

    fs::path dir;
};

TEST_F(FrameLogTest, EachFrameIsALineOfWhatItCost) {
    const auto rows = Run({"--scene-file", "scenes/sandbox.scene.json"}, 12);
    // The heading plus twelve frames.
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0][0], "frame");
    EXPECT_EQ(rows[0].size(), 8u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        ASSERT_EQ(rows[i].size(), 8u);
        // Frames count from 0, so row 1, the first after the heading, holds frame 0.
        EXPECT_EQ(std::stoll(rows[i][0]), static_cast<long long>(i - 1));
        const double step = std::stod(rows[i][1]), whole = std::stod(rows[i][2]);
        EXPECT_GT(step, 0.0);
        EXPECT_GE(whole, step);
        EXPECT_GT(std::stoi(rows[i][3]), 0) << "draw calls";
        EXPECT_GT(std::stoll(rows[i][4]), 0) << "triangles";
        EXPECT_EQ(rows[i][7], "") << "the sandbox has no field";
    }
    EXPECT_GT(std::stoll(rows[1][5]), 0) << "the first frame sends the scene";
}

TEST_F(FrameLogTest, ALevelLogsItsFieldProgress) {
    const auto rows = Run({"--scene", "2"}, 3);
    ASSERT_EQ(rows.size(), 4u);
    // An untouched field is written as a zero with four decimals, which tells it from the empty
    // cell of a scene without a field.
    EXPECT_EQ(rows[3][7], "0.0000");
}

TEST_F(FrameLogTest, NoInputOrStoreIsWrittenOverNorALinkWrittenThrough) {
    const fs::path data = dir / "data";
    // The folder x must exist for the path data/x/../furrow.log below to resolve on disk.
    fs::create_directories(data / "x");
    const fs::path script = dir / "taps.txt";
    std::ofstream(script) << "tap 0:10,10\n";
    std::ofstream(dir / "victim.txt") << "kept";
    fs::create_symlink(dir / "victim.txt", dir / "link.csv");
    const std::string assets = std::string(FURROW_SOURCE_DIR) + "/assets";
    // Returns the exit code and what Start wrote to stderr. When Start gives no run, the code is
    // the one it set; otherwise Finish supplies it.
    auto start = [&](const fs::path& log, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {
            "--headless",   "--frames",     "3",
            "--data-dir",   data.string(),  "--assets",
            assets,         "--scene-file", "scenes/sandbox.scene.json",
            "--frame-log",  log.string(),   "--input",
            script.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string error;
        auto options = ParseArgs(args, &error);
        EXPECT_TRUE(options) << error;
        int code = 0;
        testing::internal::CaptureStderr();
        auto run = options ? GameRun::Start(*options, "furrow", nullptr, &code) : nullptr;
        const std::string said = testing::internal::GetCapturedStderr();
        if (run) {
            // Frame does the work in the condition; --frames 3 makes it return false in the end.
            while (run->Frame(0.02f)) {
            }
            code = run->Finish();
        }
        return std::pair(code, said);
    };
    // The second path reaches the log by a detour, so comparing the spelling alone would not catch
    // it. The fifth gives one path to two options, and the last lies in a folder that does not
    // exist.
    struct Case {
        fs::path log;
        std::vector<std::string> extra;
        const char* said;
    } cases[] = {
        {data / "prefs.sqlite3", {}, "is the preference store"},
        {data / "x" / ".." / "furrow.log", {}, "is the log"},
        {script, {}, "is an input script"},
        {fs::path(assets) / "new.csv", {}, "inside the assets folder"},
        {dir / "t.txt", {"--trace", (dir / "t.txt").string()}, "name the same file"},
        {dir / "missing" / "f.csv", {}, "cannot write the frame log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log.string());
        const auto [code, said] = start(c.log, c.extra);
        EXPECT_EQ(code, 2);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    // The third case named this script as the log, so its text must have survived.
    std::ifstream in(script);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "tap 0:10,10\n");

    // A link is replaced by the log, never written through.
    EXPECT_EQ(start(dir / "link.csv").first, 0);
    std::ifstream victim(dir / "victim.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "kept");
    EXPECT_FALSE(fs::is_symlink(dir / "link.csv"));
    EXPECT_EQ(Rows(dir / "link.csv").size(), 4u);
}

}  // namespace
}  // namespace furrow::test
