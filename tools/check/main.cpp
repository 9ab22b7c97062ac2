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
#include "platform/engine/Files.h"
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
    "       furrow-check --list-types\n"
    "  --refresh-paths   sets the points_objs and path_objs of each guidance line and waypoint\n"
    "                    path of FILE to its object's active descendants, giving them ids\n"
    "  --recreate-grids  replaces the children of each GridGeneratorEditor's object with the\n"
    "                    cells its Recreate builds\n"
    "  --list-types      prints every registered type: its fields in order with their file type\n"
    "                    and a fresh instance's value, and its operations\n"
    "  FILE is a scene or prefab file inside the assets folder (default: the game's).\n";

// What the game's loader says of a scene or prefab file of the assets folder: its errors.
std::vector<std::string> LoadErrors(furrow::World& world, const std::string& relative) {
    using namespace furrow;
    world.GetAssets().ClearCache();
    std::vector<std::string> errors;
    std::string error;
    auto j = world.GetAssets().ReadJson(relative, &error);
    if (!j) return {error};
    if (j->is_object() && j->contains("root")) {
        if (Prefab prefab = world.GetAssets().LoadPrefab(relative, errors))
            BuildPrefabTree(world, *prefab, errors);
    } else {
        BuildSceneTree(world, relative, errors);
    }
    return errors;
}

// The assets-relative name of a FILE argument: a name inside the assets folder first (a file
// of that name in the working directory does not stand in for it), else a path on disk that
// lies inside the folder. Empty with *error otherwise.
std::string AssetsName(const furrow::Assets& assets, const std::string& given, std::string* error) {
    namespace fs = std::filesystem;
    std::string why;
    if (assets.Resolve(given, &why)) return given;
    std::error_code ec;
    if (!fs::is_regular_file(given, ec)) {
        *error = why;
        return {};
    }
    const fs::path rel =
        fs::weakly_canonical(fs::absolute(given, ec), ec).lexically_relative(assets.Root());
    if (ec || rel.empty() || *rel.begin() == "..") {
        *error = given + ": not inside the assets folder " + assets.Root().string();
        return {};
    }
    return rel.generic_string();
}

// Edits the files in place; each is rewritten only when its text changes, and only after the
// new text has loaded as the game loads it.
int EditFiles(bool grids, const std::vector<std::string>& files, const std::string& assetsDir) {
    using namespace furrow;
    namespace fs = std::filesystem;
    auto assets = std::make_shared<Assets>(assetsDir);
    RegisterAllAssetLoaders(*assets);
    World world(assets);
    int failures = 0;
    auto fail = [&failures](const std::string& message) {
        std::cout << message << "\n";
        ++failures;
    };
    for (const std::string& given : files) {
        std::string error;
        const std::string relative = AssetsName(*assets, given, &error);
        if (relative.empty()) {
            fail(error);
            continue;
        }
        auto path = assets->Resolve(relative, &error);
        if (!path) {
            fail(error);
            continue;
        }
        // What the game would refuse, the editor does not touch.
        if (auto errors = LoadErrors(world, relative); !errors.empty()) {
            std::string all = relative + ": the game does not load it:";
            for (const std::string& e : errors) all += "\n  " + e;
            fail(all);
            continue;
        }
        std::ifstream in(*path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string text = buffer.str();
        auto edited = grids ? scene_edit::RecreateGrids(world, relative, text, &error)
                            : scene_edit::RefreshPaths(text, &error);
        if (!edited) {
            fail(relative + ": " + error);
            continue;
        }
        for (const std::string& note : edited->notes) std::cout << relative << ": " << note << "\n";
        if (edited->text == text) {
            std::cout << relative << ": unchanged\n";
            continue;
        }
        // Written to a new name beside it (never through a link planted there), flushed to disk,
        // loaded as the game loads it, and only then renamed over it: a full disk or an
        // interrupted run leaves the old file whole.
        ReplacingFile out;
        if (!out.Open(*path, &error) || !out.Write(edited->text, &error)) {
            fail(relative + ": " + error);
            continue;
        }
        const std::string tempName =
            out.TempPath().lexically_relative(assets->Root()).generic_string();
        if (auto errors = LoadErrors(world, tempName); !errors.empty()) {
            fail(relative +
                 ": the edited file would not load, so it was not written: " + errors.front());
            continue;
        }
        if (!out.Commit(&error)) {
            fail(relative + ": " + error);
            continue;
        }
        std::cout << relative << ": written\n";
    }
    return failures == 0 ? 0 : 1;
}

// Every registered type as scene files see it: names, order, types, defaults and operations.
int ListTypes() {
    using namespace furrow;
    for (const TypeInfo* type : TypeRegistry::Global().All()) {
        std::cout << (type->isComponent ? "component " : "record ") << type->name << "\n";
        std::unique_ptr<Component> component;
        std::shared_ptr<void> record;
        const void* fresh = nullptr;
        if (type->makeComponent) {
            component = type->makeComponent();
            fresh = component.get();
        } else if (type->makeRecord) {
            record = type->makeRecord();
            fresh = record.get();
        }
        for (const FieldInfo& f : type->fields)
            std::cout << "  field " << f.name << " : " << f.typeName << " = "
                      << (fresh && f.show ? f.show(fresh) : "(abstract)") << "\n";
        for (const OpInfo& op : type->ops) {
            std::cout << "  op " << op.name << "(";
            if (op.args.empty()) {
                std::cout << (op.arg == ArgKind::None ? "" : ArgKindName(op.arg));
            } else {
                for (std::size_t i = 0; i < op.args.size(); ++i)
                    std::cout << (i ? ", " : "") << ArgKindName(op.args[i]);
            }
            std::cout << ")\n";
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace furrow;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--refresh-paths" || args[0] == "--recreate-grids")) {
        std::vector<std::string> files;
        std::string assetsDir = FURROW_DEFAULT_ASSETS;
        for (std::size_t i = 1; i < args.size(); ++i) {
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
    if (args.size() == 1 && args[0] == "--list-types") {
        Log::SetEchoToStderr(false);
        RegisterAllTypes();
        return ListTypes();
    }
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
