// Loads every scene of the build list, then every other scene file of the scenes folder,
// without running them, and prints every error found. With --refresh-paths or
// --recreate-grids it edits the scene files it is given instead, as the level editor would.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "check/SceneEdit.h"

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
    // A missing scenes folder sets ec and yields an end iterator, so the loop body never runs and
    // the result is empty.
    for (const auto& entry : fs::recursive_directory_iterator(assets.Root() / "scenes", ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !name.ends_with(".scene.json")) continue;
        // The build list is compared as plain text, so the name must have the same form: relative
        // to the root, with forward slashes on every platform. A file at
        // ROOT/scenes/a/b.scene.json becomes scenes/a/b.scene.json.
        const std::string rel = entry.path().lexically_relative(assets.Root()).generic_string();
        if (std::find(listed.begin(), listed.end(), rel) == listed.end()) out.push_back(rel);
    }
    // Directory iteration order is unspecified; sorting keeps the report the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

namespace {

const char* kUsage =
    "usage: furrow-check [ASSETS_DIR]\n"
    "       furrow-check --refresh-paths FILE... [--assets DIR]\n"
    "       furrow-check --recreate-grids FILE... [--assets DIR]\n"
    "  --refresh-paths   sets the points_objs and path_objs of each guidance line and waypoint\n"
    "                    path of FILE to its object's active descendants, giving them ids\n"
    "  --recreate-grids  replaces the children of each GridGeneratorEditor's object with the\n"
    "                    cells its Recreate builds\n"
    "  FILE is a scene or prefab file inside the assets folder (default: the game's).\n";

// Edits the files in place; each is rewritten only when its text changes.
int EditFiles(bool grids, const std::vector<std::string>& files, const std::string& assetsDir) {
    using namespace furrow;
    namespace fs = std::filesystem;
    auto assets = std::make_shared<Assets>(assetsDir);
    RegisterAllAssetLoaders(*assets);
    World world(assets);
    int failures = 0;
    // A file that fails is counted and skipped, so the remaining files are still edited.
    for (const std::string& given : files) {
        // A path on disk inside the assets folder, or a name relative to it.
        std::string relative = given;
        std::error_code ec;
        // With ec, a path that does not exist gives false instead of throwing, and the argument is
        // then taken as an assets-relative name.
        if (fs::is_regular_file(given, ec)) {
            // lexically_relative only compares text, so links and ".." are resolved first. With
            // the root at /g/assets, /g/other/a.scene.json gives ../other/a.scene.json, whose
            // first part marks it as outside. An empty result means no relative form exists.
            const fs::path rel = fs::weakly_canonical(fs::absolute(given, ec), ec)
                                     .lexically_relative(assets->Root());
            if (rel.empty() || *rel.begin() == "..") {
                std::cout << given << ": not inside the assets folder " << assets->Root().string()
                          << "\n";
                ++failures;
                continue;
            }
            relative = rel.generic_string();
        }
        std::string error;
        auto path = assets->Resolve(relative, &error);
        if (!path) {
            std::cout << error << "\n";
            ++failures;
            continue;
        }
        // Binary mode stops line endings from being translated, which would alter bytes the edit
        // is meant to keep.
        std::ifstream in(*path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        // Grids need the assets-relative name because the world's assets look the file up by it; a
        // path refresh works from the text alone.
        auto edited = grids ? scene_edit::RecreateGrids(world, relative, text, &error)
                            : scene_edit::RefreshPaths(text, &error);
        if (!edited) {
            std::cout << relative << ": " << error << "\n";
            ++failures;
            continue;
        }
        for (const std::string& note : edited->notes) std::cout << relative << ": " << note << "\n";
        // The whole text decides, not the notes: an edit may report notes and still leave the file
        // untouched.
        if (edited->text == text) {
            std::cout << relative << ": unchanged\n";
            continue;
        }
        // Written beside it and renamed over it: an interrupted run leaves the old file whole.
        const fs::path temp = path->string() + ".tmp";
        {
            // The enclosing block closes the stream before the rename, since Windows may refuse to
            // rename a file that is still open.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << edited->text;
            if (!out) {
                std::cout << relative << ": cannot write " << temp.string() << "\n";
                ++failures;
                continue;
            }
        }
        fs::rename(temp, *path, ec);
        if (ec) {
            std::cout << relative << ": cannot replace it: " << ec.message() << "\n";
            // remove overwrites ec, so the rename's message has to be printed before this call.
            fs::remove(temp, ec);
            ++failures;
            continue;
        }
        std::cout << relative << ": written\n";
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace furrow;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The mode is recognised only as the first argument; placed after a folder, it ends in the
    // usage message below.
    if (!args.empty() && (args[0] == "--refresh-paths" || args[0] == "--recreate-grids")) {
        std::vector<std::string> files;
        std::string assetsDir = FURROW_DEFAULT_ASSETS;
        for (std::size_t i = 1; i < args.size(); ++i) {
            // A trailing --assets with no value fails this test and falls to the next branch,
            // which prints the usage. If the option is repeated, the last folder wins.
            if (args[i] == "--assets" && i + 1 < args.size()) {
                assetsDir = args[++i];
            } else if (args[i].starts_with("-")) {
                std::cerr << kUsage;
                return 2;
            } else {
                files.push_back(args[i]);
            }
        }
        if (files.empty()) {
            std::cerr << kUsage;
            return 2;
        }
        Log::SetEchoToStderr(false);
        RegisterAllTypes();
        return EditFiles(args[0] == "--recreate-grids", files, assetsDir);
    }
    // Check mode takes at most one argument, a folder. Any other option, such as --help, prints
    // the usage and exits with 2, which keeps misuse distinct from the 1 of a failed check.
    if (argc > 2 || (argc == 2 && std::string(argv[1]).starts_with("-"))) {
        std::cerr << kUsage;
        return 2;
    }
    Log::SetEchoToStderr(false);
    RegisterAllTypes();
    auto assets = std::make_shared<Assets>(argc == 2 ? argv[1] : FURROW_DEFAULT_ASSETS);
    RegisterAllAssetLoaders(*assets);
    World world(assets);
    std::string error;
    auto scenes = assets->ReadBuildList(&error);
    // Without a build list nothing is checked, not even the scenes outside it.
    if (!scenes) {
        std::cout << error << "\n";
        return 1;
    }
    int failures = 0;
    // Adds up errors, not scenes: files with 3, 0 and 2 errors leave failures at 5. The error list
    // is new for each call, so the printed count belongs to that file alone, while the world is
    // shared by all of them.
    auto check = [&](const std::string& label, const std::string& file) {
        std::vector<std::string> errors;
        auto roots = BuildSceneTree(world, file, errors);
        for (const auto& e : errors) std::cout << e << "\n";
        failures += static_cast<int>(errors.size());
        std::cout << label << file << ": "
                  << (errors.empty() ? "ok" : std::to_string(errors.size()) + " error(s)") << "\n";
    };
    // The number printed is the scene's zero-based position in the build list, as in "scene 0
    // NAME: ok".
    for (std::size_t i = 0; i < scenes->size(); ++i)
        check("scene " + std::to_string(i) + " ", (*scenes)[i]);
    for (const std::string& file : OtherScenes(*assets, *scenes)) check("other scene ", file);
    // The count is reduced to 0 or 1 because many systems keep only the low 8 bits of an exit
    // status, where 256 errors would read as success.
    return failures == 0 ? 0 : 1;
}
