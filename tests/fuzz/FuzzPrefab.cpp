// A prefab file, instantiated as a scene's template would be (the input may hold instances of
// itself: it is prefabs/fuzz.prefab.json).
#include "FuzzSupport.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/World.h"

using namespace furrow;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::MaybeWriteDictionary({"\"root\":", "\"children\":", "\"components\":", "\"prefab\":",
                                "\"prefabs/fuzz.prefab.json\"", "\"overrides\":", "\"path\":",
                                "\"component\":", "\"fields\":", "\"id\":"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& assets = fuzz::ScratchAssets();
    World world(assets);  // a new one for each input: nothing carries over
    fuzz::WriteFile(assets->Root() / "prefabs/fuzz.prefab.json", data, size);
    fuzz::ForgetInputLoads(*assets);
    std::vector<std::string> errors;
    Prefab prefab = assets->LoadPrefab("prefabs/fuzz.prefab.json", errors);
    if (prefab) {
        auto root = BuildPrefabTree(world, *prefab, errors);
    }
    fuzz::CheckErrors(errors);
    return 0;
}
