#pragma once

// The real game in-process: the assets of the source tree, every system headless, a fresh data
// folder, the boot scene loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "app/GameSystems.h"
#include "app/GameTypes.h"
#include "core/GameData.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/World.h"
#include "support/Registration.h"

namespace furrow::test {

struct Game {
    explicit Game(const std::string& tag)
        : dataDir(std::filesystem::temp_directory_path() /
                  ("furrow-autoplay-" + tag + "-" + std::to_string(::getpid()))) {
        Log::SetEchoToStderr(false);
        RegisterOnce({&RegisterAllTypes});
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        auto assets = std::make_shared<Assets>(FURROW_SOURCE_DIR "/assets");
        RegisterAllAssetLoaders(*assets);
        world = std::make_unique<World>(assets);
        world->SetPreferences(Preferences::Open(dataDir / "prefs.sqlite3"));
        systems = std::make_unique<GameSystems>(*world, dataDir, nullptr,
                                                std::make_unique<NullRenderDevice>(), 0);
        std::string error;
        auto list = assets->ReadBuildList(&error);
        EXPECT_TRUE(list) << error;
        if (list) world->SetBuildList(*list);
        EXPECT_TRUE(world->LoadSceneNow(0)) << world->LastLoadError();
    }
    ~Game() {
        systems.reset();
        world.reset();
        std::filesystem::remove_all(dataDir);
    }
    // The coins a win of the level pays, by the mode's list.
    int Reward(const char* mode, int level) {
        std::vector<std::string> errors;
        auto list = world->GetAssets().Load<LevelSelectSO>(
            std::string("data/modes/") + mode + ".asset.json", errors);
        EXPECT_TRUE(list) << (errors.empty() ? mode : errors.front());
        return list ? list->levelRewards.at(static_cast<std::size_t>(level)) : -1;
    }

    // Plays until the bot is done; false if it ran out of frames.
    bool Play(Autoplay& bot, int maxFrames, float dt = 1.0f / 30.0f) {
        for (int i = 0; i < maxFrames && !bot.Done(); ++i) {
            bot.BeforeFrame();
            world->Step(dt);
        }
        return bot.Done();
    }

    std::filesystem::path dataDir;
    std::unique_ptr<World> world;
    std::unique_ptr<GameSystems> systems;
};

}  // namespace furrow::test
