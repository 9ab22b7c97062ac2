// The checker's edits of a scene file: each edit either refuses with a message or, whenever the
// game loads the input, writes a file that the game loads too and that equals the input apart
// from the lists the edit rewrites (and the ids it gives).
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "check/SceneEdit.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/World.h"

using namespace furrow;
using Json = nlohmann::json;

namespace {

const char* kIn = "scenes/fuzz-edit.scene.json";
const char* kOut = "scenes/fuzz-edit-out.scene.json";

void Fail(const std::string& what, const std::string& text) {
    std::fprintf(stderr, "fuzz: %s\n--- output\n%s\n", what.c_str(), text.c_str());
    std::abort();
}

bool HasComponent(const Json& object, const char* type) {
    auto c = object.find("components");
    if (c == object.end() || !c->is_array()) return false;
    for (const Json& comp : *c)
        if (comp.is_object() && comp.value("type", Json()).is_string() &&
            comp["type"].get<std::string>() == type)
            return true;
    return false;
}

// Takes out of both trees what the edit may change: the path lists and the ids it gives
// (paths), or the cells (grids). The trees are walked side by side; the edits keep every
// other object where it was.
void Strip(Json& in, Json& out, bool grids) {
    if (!in.is_object() || !out.is_object()) return;
    if (grids && HasComponent(in, "GridGeneratorEditor")) {
        in.erase("children");
        out.erase("children");
    }
    if (!grids) {
        if (!in.contains("id")) out.erase("id");
        for (Json* j : {&in, &out})
            if (auto c = j->find("components"); c != j->end() && c->is_array())
                for (Json& comp : *c)
                    if (comp.is_object() && comp.contains("fields") && comp["fields"].is_object()) {
                        comp["fields"].erase("points_objs");
                        comp["fields"].erase("path_objs");
                    }
    }
    for (const char* list : {"objects", "children"}) {
        auto a = in.find(list);
        auto b = out.find(list);
        if (a == in.end() || b == out.end() || !a->is_array() || !b->is_array()) continue;
        for (std::size_t i = 0; i < a->size() && i < b->size(); ++i) Strip((*a)[i], (*b)[i], grids);
    }
    if (auto r = in.find("root"); r != in.end() && out.contains("root"))
        Strip(*r, out["root"], grids);
}

std::vector<std::string> Load(World& world, const char* file) {
    std::vector<std::string> errors;
    { auto roots = BuildSceneTree(world, file, errors); }
    return errors;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::MaybeWriteDictionary(
        {"\"objects\":", "\"children\":", "\"components\":", "\"prefab\":", "\"fields\":",
         "\"id\":", "\"type\":", "\"active\": false", "\"GridGeneratorEditor\"",
         "\"LineRendererPathDrawer\"", "\"UM_EditorPath\"",
         "\"cellTemplate\":", "\"width\":", "\"depth\":", "\"points_objs\":", "\"path_objs\":"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& assets = fuzz::ScratchAssets();
    World world(assets);  // a new one for each input: nothing carries over
    fuzz::WriteFile(assets->Root() / kIn, data, size);
    fuzz::ForgetInputLoads(*assets);
    // What the game refuses the checker refuses before it edits; the edits still must not crash
    // on it, nor refuse without a message.
    const bool loads = Load(world, kIn).empty();
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool grids : {false, true}) {
        std::string error;
        auto edited = grids ? scene_edit::RecreateGrids(world, kIn, text, &error)
                            : scene_edit::RefreshPaths(text, &error);
        if (!edited) {
            if (error.empty()) Fail("a refusal without a message", text);
            continue;
        }
        if (!loads || edited->text == text) continue;
        fuzz::WriteFile(assets->Root() / kOut,
                        reinterpret_cast<const std::uint8_t*>(edited->text.data()),
                        edited->text.size());
        fuzz::ForgetInputLoads(*assets);
        if (auto errors = Load(world, kOut); !errors.empty())
            Fail(std::string(grids ? "grids" : "paths") +
                     ": the edited file does not load: " + errors.front(),
                 edited->text);
        Json in = Json::parse(text, nullptr, false);
        Json out = Json::parse(edited->text, nullptr, false);
        Strip(in, out, grids);
        if (in != out)
            Fail(std::string(grids ? "grids" : "paths") +
                     ": the edit changed more than the lists it rewrites",
                 edited->text);
    }
    return 0;
}
