#pragma once

// What every fuzz target shares: a scratch copy of the real assets folder to write inputs into,
// and the rule that every refusal is a named error on one line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameTypes.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Texture.h"

namespace furrow::fuzz {

namespace fs = std::filesystem;

// A folder on a memory file system where there is one: inputs are written for every run.
inline fs::path ScratchRoot() {
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("furrow-fuzz-" + std::to_string(::getpid()));
}

// The real assets folder, copied once, so that inputs may name real prefabs and assets.
inline const std::shared_ptr<Assets>& ScratchAssets() {
    static std::shared_ptr<Assets> assets = [] {
        Log::SetEchoToStderr(false);
        const fs::path dir = ScratchRoot() / "assets";
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir.parent_path());
        fs::copy(FURROW_SOURCE_DIR "/assets", dir, fs::copy_options::recursive, ec);
        if (ec) {
            std::fprintf(stderr, "fuzz: cannot copy the assets folder: %s\n", ec.message().c_str());
            std::abort();
        }
        std::atexit([] {
            std::error_code e;
            fs::remove_all(ScratchRoot(), e);
        });
        RegisterAllTypes();
        auto a = std::make_shared<Assets>(dir);
        RegisterAllAssetLoaders(*a);
        return a;
    }();
    return assets;
}

// Forgets every load an input may have changed before the next one: all but the decoded sounds
// and pictures and the prefab trees of the real files. Those are never written once loaded and
// no input writes their files, so keeping them carries nothing from one input to the next;
// reading and decoding them again was most of an execution. (Inputs are the files named fuzz*.)
inline void ForgetInputLoads(Assets& assets) {
    assets.ClearCacheExcept(
        {typeid(AudioClip), typeid(Texture), typeid(PrefabData)}, [](const std::string& path) {
            return fs::path(path).filename().string().find("fuzz") == std::string::npos;
        });
}

inline void WriteFile(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A refusal that is not a named error is a finding: the process aborts and libFuzzer keeps the
// input. Each error names a file ("x.json: ...") and is one line of printable text. (An
// exception that escapes a loader aborts by itself.)
inline void CheckErrors(const std::vector<std::string>& errors) {
    for (const std::string& e : errors) {
        bool bad = e.find(".json") == std::string::npos || e.find(": ") == std::string::npos;
        for (const char c : e) bad = bad || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        if (bad) {
            std::fprintf(stderr, "fuzz: an error that names nothing or is not one line:\n%s\n",
                         e.c_str());
            std::abort();
        }
    }
}

// FURROW_FUZZ_DICT=FILE: writes every type, field, operation and enum name of the registry as a
// libFuzzer dictionary, then exits (scripts/fuzz makes one for each long run).
inline void MaybeWriteDictionary(const std::vector<std::string>& extra) {
    const char* path = std::getenv("FURROW_FUZZ_DICT");
    if (!path) return;
    ScratchAssets();
    std::ofstream out(path);
    std::set<std::string> written;
    auto token = [&](const std::string& t) {
        if (!written.insert(t).second) return;
        out << '"';
        for (const char c : t) {
            if (c == '"' || c == '\\') out << '\\';
            out << c;
        }
        out << "\"\n";
    };
    for (const TypeInfo* t : TypeRegistry::Global().All()) {
        token("\"" + t->name + "\"");
        for (const FieldInfo& f : t->fields) {
            token("\"" + f.name + "\":");
            // An enum field's type reads "one of A B C" (or "a sum of ..." for flags).
            for (const char* lead : {"one of ", "a sum of "})
                if (f.typeName.starts_with(lead)) {
                    std::istringstream names(f.typeName.substr(std::string_view(lead).size()));
                    for (std::string n; names >> n;) token("\"" + n + "\"");
                }
        }
        for (const OpInfo& o : t->ops) token("\"" + o.name + "\"");
    }
    for (const std::string& e : extra) token(e);
    out.close();  // exit does not run the destructors of locals
    std::exit(0);
}

}  // namespace furrow::fuzz
