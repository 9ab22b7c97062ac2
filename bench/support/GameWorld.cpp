/*
 * Builds a complete game in a temporary folder for a benchmark to step, and takes it down again.
 * The process id and a running count name the folder, so two worlds alive together never share
 * one.
 */
#include "support/GameWorld.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "app/GameTypes.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"

namespace furrow::bench {

GameWorld::GameWorld(const std::filesystem::path& assets, int quality) {
    static std::atomic<int> made{0};
    Log::SetEchoToStderr(false);
    dataDir_ = std::filesystem::temp_directory_path() /
               ("furrow-bench-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    std::filesystem::create_directories(dataDir_);
    auto folder = std::make_shared<Assets>(assets);
    RegisterAllAssetLoaders(*folder);
    world_ = std::make_unique<World>(folder);
    world_->SetPreferences(Preferences::InMemory());
    auto device = std::make_unique<NullRenderDevice>();
    // Taken before the move below empties `device`; device_ is only a view and owns nothing.
    device_ = device.get();
    systems_ =
        std::make_unique<GameSystems>(*world_, dataDir_, nullptr, std::move(device), quality);
}

GameWorld::~GameWorld() {
    // The systems were built on a reference to the world, so they go first.
    systems_.reset();
    world_.reset();
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace furrow::bench
