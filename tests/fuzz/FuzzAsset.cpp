// A data-asset file, read as the record type it names and by every JSON asset loader.
#include <typeindex>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

using namespace furrow;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::MaybeWriteDictionary({"\"type\":", "\"fields\":", "data/", "textures/", "materials/"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& assets = fuzz::ScratchAssets();
    const std::string path = "data/fuzz.asset.json";
    fuzz::WriteFile(assets->Root() / path, data, size);
    // These types are tried on any input, whatever the file says it is; the record type it names
    // is added to them below.
    std::vector<std::type_index> types = {typeid(Texture), typeid(Material),
                                          typeid(AnimatorController), typeid(AnimationClip)};
    // The record type the file says it holds, when that is a registered record.
    const auto j = nlohmann::json::parse(data, data + size, nullptr, false);
    // With exceptions switched off, malformed input parses to a discarded value. That is not an
    // object, so just the four fixed types are tried.
    if (j.is_object() && j.contains("type") && j["type"].is_string())
        if (const TypeInfo* t = TypeRegistry::Global().Find(j["type"].get<std::string>());
            t && t->makeRecord)
            types.push_back(t->type);
    for (const std::type_index& type : types) {
        // Each type loads the same path, so earlier results are dropped first to have this input
        // read afresh.
        fuzz::ForgetInputLoads(*assets);
        std::vector<std::string> errors;
        const auto loaded = assets->Load(type, path, errors);
        fuzz::CheckErrors(errors);
        // The rule under test: a load may fail, but it must say why. Aborting makes the fuzzer
        // keep the input as a crash.
        if (!loaded && errors.empty()) {
            std::fprintf(stderr, "fuzz: a refusal without an error\n");
            std::abort();
        }
    }
    return 0;
}
