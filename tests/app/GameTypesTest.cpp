// The registration hub: every folder's types, each registered once.
#include <gtest/gtest.h>

#include "app/GameTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"

namespace furrow::test {
namespace {

TEST(GameTypes, EveryFolderRegistersItsOwnTypesOnce) {
    Log::SetEchoToStderr(false);
    // Once per process, as the app does; what it logged is kept for repeated runs.
    static const std::vector<std::string> lines = [] {
        LogCapture log;
        RegisterAllTypes();
        return log.Lines();
    }();
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Type registry"), std::string::npos) << line;
    for (const char* name : {"Camera", "Texture", "Button", "VehicleController", "GameManager",
                             "FarmInteraction", "TypeWriterUI", "SoundManager"})
        EXPECT_NE(TypeRegistry::Global().Find(name), nullptr) << name;
}

}  // namespace
}  // namespace furrow::test
