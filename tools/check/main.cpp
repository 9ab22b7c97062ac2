// Loads every scene of the build list without running it and prints every error found.
#include <iostream>

#include "core/GameTypes.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/World.h"

int main(int argc, char** argv) {
    using namespace furrow;
    if (argc > 2 || (argc == 2 && std::string(argv[1]).starts_with("-"))) {
        std::cerr << "usage: furrow-check [ASSETS_DIR]\n";
        return 2;
    }
    Log::SetEchoToStderr(false);
    RegisterGameTypes();
    auto assets = std::make_shared<Assets>(argc == 2 ? argv[1] : FURROW_DEFAULT_ASSETS);
    RegisterGameAssetLoaders(*assets);
    World world(assets);
    std::string error;
    auto scenes = assets->ReadBuildList(&error);
    if (!scenes) {
        std::cout << error << "\n";
        return 1;
    }
    int failures = 0;
    for (std::size_t i = 0; i < scenes->size(); ++i) {
        std::vector<std::string> errors;
        auto roots = BuildSceneTree(world, (*scenes)[i], errors);
        for (const auto& e : errors) std::cout << e << "\n";
        failures += static_cast<int>(errors.size());
        std::cout << "scene " << i << " " << (*scenes)[i] << ": "
                  << (errors.empty() ? "ok" : std::to_string(errors.size()) + " error(s)") << "\n";
    }
    return failures == 0 ? 0 : 1;
}
