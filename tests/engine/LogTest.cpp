/*
 * Checks where log lines go, to the console, a file and nested captures, and how much of them each
 * may take. Log is reached through static calls, so its file, shown level and console are shared
 * by the whole process. A test that changes the echo, level or console therefore puts it back, and
 * the log file is closed before the test ends. File names carry the process id so that parallel
 * runs don't meet, and leftovers are removed first because the log appends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"

namespace furrow {
namespace {

// A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Log, LinesReachCaptureAndFile) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("furrow-log-" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(file);
    {
        LogCapture outer;
        ASSERT_TRUE(Log::OpenFile(file));
        {
            // Captures nest: the inner one takes the line without hiding it from the outer one,
            // which ends up with both lines.
            LogCapture inner;
            Log::Debug("Music Index Pre: 2");
            EXPECT_EQ(inner.Lines(), std::vector<std::string>{"Music Index Pre: 2"});
        }
        Log::Debug("after");
        Log::CloseFile();
        EXPECT_EQ(outer.Count("Music Index"), 1);
        EXPECT_EQ(outer.Lines().size(), 2u);
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "debug: Music Index Pre: 2\ndebug: after\n");
    std::filesystem::remove(file);
}

// Global because Collect is passed as a plain function, which can't carry a pointer to a test's
// own list.
std::vector<std::pair<LogLevel, std::string>> g_shown;
void Collect(LogLevel level, const std::string& line) {
    g_shown.emplace_back(level, line);
}

// stderr shows warnings and above unless asked for more; the file and the captures take every
// level, the file naming each line's.
TEST(Log, TheShownLevelFiltersStderrAlone) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("furrow-log-levels-" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(file);
    // Holds only while other tests in the process leave the level at Warning, which is why this
    // one sets it back below.
    EXPECT_EQ(Log::ShownLevel(), LogLevel::Warning) << "the default";
    g_shown.clear();
    Log::SetConsole(&Collect);
    LogCapture capture;
    ASSERT_TRUE(Log::OpenFile(file));
    Log::Error("scenes/x.scene.json: refused");
    Log::Warning("a reference is not set");
    Log::Info("Renderer: software");
    Log::Debug("Ads: interstitial shown");
    // Affects later lines alone: the earlier Info line is not shown after the fact, so three of
    // the six lines reach the console.
    Log::SetShownLevel(LogLevel::Info);
    Log::Info("shown now");
    Log::Debug("still not");
    Log::SetShownLevel(LogLevel::Warning);
    Log::CloseFile();
    Log::SetConsole(nullptr);
    const std::vector<std::pair<LogLevel, std::string>> shown = {
        {LogLevel::Error, "scenes/x.scene.json: refused"},
        {LogLevel::Warning, "a reference is not set"},
        {LogLevel::Info, "shown now"}};
    EXPECT_EQ(g_shown, shown);
    EXPECT_EQ(capture.Lines().size(), 6u) << "captures see every level";
    EXPECT_EQ(capture.Count("Ads", LogLevel::Debug), 1);
    EXPECT_EQ(capture.Count("Ads", LogLevel::Info), 0);
    EXPECT_EQ(ReadAll(file),
              "error: scenes/x.scene.json: refused\nwarning: a reference is not set\n"
              "info: Renderer: software\ndebug: Ads: interstitial shown\ninfo: shown now\n"
              "debug: still not\n");
    std::filesystem::remove(file);

    // Names and levels convert both ways. Parsing takes the exact lowercase name, so a short form
    // or a capital gives nullopt rather than a guess.
    for (LogLevel l : {LogLevel::Error, LogLevel::Warning, LogLevel::Info, LogLevel::Debug})
        EXPECT_EQ(ParseLogLevel(LogLevelName(l)), l);
    EXPECT_EQ(ParseLogLevel("warn"), std::nullopt);
    EXPECT_EQ(ParseLogLevel("Error"), std::nullopt);
}

// What a file can make the log write is bounded: one huge quoted name, and one bad file named by
// every line of a load.
TEST(Log, AQuotedValueALineAndTheLinesAboutOneFileAreCapped) {
    // A quoted value is cut after 120 bytes and its full size is added. The cut moves back to a
    // whole character: 119 letters and one two-byte character make 121 bytes, and cutting at 120
    // would split the last, so 119 are kept.
    EXPECT_EQ(ClipQuoted("short \"kept\" as it is"), "short \"kept\" as it is");
    const std::string huge(200000, 'x');
    const std::string clipped = ClipQuoted("m.json: component \"" + huge + "\": unknown type");
    EXPECT_EQ(clipped, "m.json: component \"" + std::string(120, 'x') +
                           "...\" (200000 bytes): unknown type");
    // Never half a character, and an escaped quote does not end the value.
    EXPECT_EQ(ClipQuoted("\"" + std::string(119, 'a') + "\xc3\xa9\""),
              "\"" + std::string(119, 'a') + "...\" (121 bytes)");
    EXPECT_EQ(ClipQuoted("\"a\\\"b\" c"), "\"a\\\"b\" c");

    const auto file = std::filesystem::temp_directory_path() /
                      ("furrow-log-cap-" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(file);
    Log::SetEchoToStderr(false);
    {
        LogCapture capture;
        ASSERT_TRUE(Log::OpenFile(file));
        // This line has no quotes, so the limit on a whole line has to shorten it, and does so
        // before the captures see it.
        Log::Debug("x: " + std::string(50000, 'y'));
        for (int i = 0; i < 500; ++i)
            Log::Debug("materials/bad.material.json: field \"type\": unknown type, line " +
                       std::to_string(i));
        Log::Debug("other.scene.json: still said");
        Log::CloseFile();
        // 1 + 500 + 1: the limit on lines about one file applies to the log file and not to
        // captures.
        EXPECT_EQ(capture.Lines().size(), 502u) << "captures see every line";
        EXPECT_LE(capture.Lines()[0].size(), 2100u);
    }
    Log::SetEchoToStderr(true);
    const std::string text = ReadAll(file);
    std::size_t lines = 0, bad = 0;
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) ++lines;
    // The trailing space keeps the note's "100 lines about" out of the count.
    for (std::size_t at = 0; (at = text.find("line ", at)) != std::string::npos; ++at) ++bad;
    EXPECT_EQ(bad, 100u);
    EXPECT_EQ(lines, 103u);  // the long line, 100 about the file, the note, the other file
    EXPECT_NE(text.find("materials/bad.material.json: (100 lines about this file in this run"),
              std::string::npos);
    EXPECT_NE(text.find("other.scene.json: still said"), std::string::npos);
    EXPECT_LT(text.size(), 20000u);
    std::filesystem::remove(file);
}

// furrow.log is appended run after run: past its size it moves to furrow.log.1, at opening or
// while it is written, so two files of at most that size are all it ever takes.
TEST(Log, TheFileMovesAsideAtItsSize) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("furrow-log-rotate-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "furrow.log";
    // The temporary stream closes at the end of this statement, so all 5 MiB and the newline are
    // on disk before the log opens the file and finds it too large.
    std::ofstream(file) << std::string(5u << 20, 'o') << "\n";
    Log::SetEchoToStderr(false);
    ASSERT_TRUE(Log::OpenFile(file));
    Log::Debug("new run");
    // Read while the log is still open, so a line must be written through at once and not wait in
    // a buffer.
    EXPECT_EQ(ReadAll(file), "debug: new run\n");
    EXPECT_EQ(std::filesystem::file_size(dir / "furrow.log.1"), (5u << 20) + 1);
    // While written: 2300 lines of 1900 bytes pass 4 MiB once.
    const std::string line = "w: " + std::string(1896, 'c');
    // With "debug: " and the newline a line takes 1907 bytes, so 2300 of them are about 4.39
    // million against a limit of 4,194,304. The file moves once and the small rest stays in the
    // new one.
    for (int i = 0; i < 2300; ++i) Log::Debug(line);
    Log::CloseFile();
    Log::SetEchoToStderr(true);
    EXPECT_LT(std::filesystem::file_size(file), 1u << 20);
    // The second move replaces the 5 MiB file from the first. The moved file may pass the limit by
    // less than one line, hence the 2000 bytes of room in the next check.
    EXPECT_GE(std::filesystem::file_size(dir / "furrow.log.1"), 4u << 20);
    EXPECT_LT(std::filesystem::file_size(dir / "furrow.log.1"), (4u << 20) + 2000);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace furrow
