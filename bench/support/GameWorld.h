#pragma once

#include <filesystem>
#include <memory>

#include "app/GameSystems.h"
#include "platform/engine/World.h"

namespace furrow {
class NullRenderDevice;
}

namespace furrow::bench {

// A world as the headless game runs it: every system the game wires (the null render device,
// OpenAL's null driver), the assets folder's loaders, in-memory preferences and a data folder
// of its own that goes with it.
class GameWorld {
public:
    explicit GameWorld(const std::filesystem::path& assets = FURROW_SOURCE_DIR "/assets",
                       int quality = 1);
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    World& GetWorld() { return *world_; }
    GameSystems& Systems() { return *systems_; }
    NullRenderDevice& Device() { return *device_; }

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<World> world_;
    NullRenderDevice* device_ = nullptr;
    std::unique_ptr<GameSystems> systems_;
};

// Peak resident memory of the process so far, in megabytes.
double PeakMegabytes();

}  // namespace furrow::bench
