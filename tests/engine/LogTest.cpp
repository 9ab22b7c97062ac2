/*
 * Nests two captures around an open log file and checks that a line logged in the inner scope
 * reaches both captures and the file, in order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"

namespace furrow {
namespace {

TEST(Log, LinesReachCaptureAndFile) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("furrow-log-" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(file);
    {
        LogCapture outer;
        ASSERT_TRUE(Log::OpenFile(file));
        {
            LogCapture inner;
            Log::Debug("Music Index Pre: 2");
            EXPECT_EQ(inner.Lines(), std::vector<std::string>{"Music Index Pre: 2"});
        }
        Log::Debug("after");
        // Closed before the file is read back below. The outer capture has both lines by now, the
        // inner one got only the first.
        Log::CloseFile();
        EXPECT_EQ(outer.Count("Music Index"), 1);
        EXPECT_EQ(outer.Lines().size(), 2u);
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Music Index Pre: 2\nafter\n");
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace furrow
