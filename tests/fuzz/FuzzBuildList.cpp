// The build list, and every scene it names resolving inside the assets folder.
#include "FuzzSupport.h"

using namespace furrow;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::MaybeWriteDictionary({"\"scenes\":", "\"scenes/boot.scene.json\"", "\"../\"", "\"/\""});
    return 0;
}

// Each run overwrites the same build.json in the shared scratch folder, so no state is meant to
// pass from one input to the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& assets = fuzz::ScratchAssets();
    fuzz::WriteFile(assets->Root() / "build.json", data, size);
    std::string error;
    const auto scenes = assets->ReadBuildList(&error);
    if (!scenes) {
        fuzz::CheckErrors({error});
        // rfind from position 0 can match only at index 0, so this is a starts-with test:
        // "build.json: x" passes and "in build.json: x" aborts.
        if (error.rfind("build.json: ", 0) != 0) {
            std::fprintf(stderr, "fuzz: the error does not name build.json: %s\n", error.c_str());
            std::abort();
        }
        return 0;
    }
    for (const std::string& s : *scenes)
        if (!assets->Resolve(s, nullptr)) {
            std::fprintf(stderr, "fuzz: the build list holds a path that does not resolve\n");
            std::abort();
        }
    return 0;
}
