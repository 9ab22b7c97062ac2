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
std::unique_ptr<Object> BuildPrefabTree(World& world, const PrefabData& prefab,
                                        std::vector<std::string>& errors);

// Instantiates a template (scene object or prefab) under parent; null with a log line on error.
Object* Instantiate(World& world, const ObjectTemplate& original, Object* parent = nullptr);
Object* Instantiate(World& world, const Prefab& prefab, Object* parent = nullptr);

}  // namespace furrow
