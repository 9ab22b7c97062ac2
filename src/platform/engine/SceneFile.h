#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Assets.h"

namespace furrow {

class World;
class Object;

// Scene files:  {"objects": [object...]}
// Prefab files: {"root": object}
// An object:    {"name", "id", "tag", "active", "position", "rotation" (Euler degrees),
//                "scale", "components": [{"type", "id", "enabled", "fields": {...}}],
//                "children": [object...]}
// or a prefab instance: {"prefab": "prefabs/x.prefab.json", "name", "id", "tag", "active",
//                "position", "rotation", "scale",
//                "overrides": [{"path": "Child/Leaf", "component": "Type", "fields": {...}}]}
// Reference fields name ids; ids inside a prefab are its own. Nothing is activated here.
std::vector<std::unique_ptr<Object>> BuildSceneTree(World& world, const std::string& file,
                                                    std::vector<std::string>& errors);

// The same, a piece at a time: an asynchronous load builds a few objects each frame instead of
// holding one frame for the whole file. The first step reads the file, each later one builds up
// to the given number of objects (a prefab instance counts one); the references between them
// are resolved in the last.
class SceneBuild {
public:
    SceneBuild(World& world, std::string file);
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    // True once done (then TakeRoots).
    bool Step(std::size_t objects);
    bool Done() const;
    // The share of the file's objects built so far, 0..1.
    float Progress() const;
    // The scene's roots, or none with every error appended.
    std::vector<std::unique_ptr<Object>> TakeRoots(std::vector<std::string>& errors);

private:
    struct State;
    std::unique_ptr<State> s_;
};
std::unique_ptr<Object> BuildPrefabTree(World& world, const PrefabData& prefab,
                                        std::vector<std::string>& errors);

// Instantiates a template (scene object or prefab) under parent; null with a log line on error.
Object* Instantiate(World& world, const ObjectTemplate& original, Object* parent = nullptr);
Object* Instantiate(World& world, const Prefab& prefab, Object* parent = nullptr);

}  // namespace furrow
