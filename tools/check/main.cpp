// Loads every scene of the build list, then every other scene file of the scenes folder,
// without running them, and prints every error found.
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "app/GameTypes.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/World.h"

namespace {

// The scene files under scenes/ (assets-relative, sorted) that the build list does not name.
std::vector<std::string> OtherScenes(const furrow::Assets& assets,
                                     const std::vector<std::string>& listed) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(assets.Root() / "scenes", ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !name.ends_with(".scene.json")) continue;
        const std::string rel = entry.path().lexically_relative(assets.Root()).generic_string();
        if (std::find(listed.begin(), listed.end(), rel) == listed.end()) out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace furrow;
    if (argc > 2 || (argc == 2 && std::string(argv[1]).starts_with("-"))) {
        std::cerr << "usage: furrow-check [ASSETS_DIR]\n";
        return 2;
    }
    Log::SetEchoToStderr(false);
    RegisterAllTypes();
    auto assets = std::make_shared<Assets>(argc == 2 ? argv[1] : FURROW_DEFAULT_ASSETS);
    RegisterAllAssetLoaders(*assets);
    World world(assets);
    std::string error;
    auto scenes = assets->ReadBuildList(&error);
    if (!scenes) {
        std::cout << error << "\n";
        return 1;
    }
    int failures = 0;
    auto check = [&](const std::string& label, const std::string& file) {
        std::vector<std::string> errors;
        auto roots = BuildSceneTree(world, file, errors);
        for (const auto& e : errors) std::cout << e << "\n";
        failures += static_cast<int>(errors.size());
        std::cout << label << file << ": "
                  << (errors.empty() ? "ok" : std::to_string(errors.size()) + " error(s)") << "\n";
    };
    for (std::size_t i = 0; i < scenes->size(); ++i)
        check("scene " + std::to_string(i) + " ", (*scenes)[i]);
    for (const std::string& file : OtherScenes(*assets, *scenes)) check("other scene ", file);
    return failures == 0 ? 0 : 1;
}
