#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Reflection.h"

namespace furrow {

// A shared, loaded-once asset of type T (data asset, texture, clip...), named by its path
// under the assets folder.
template <class T>
struct Asset {
    std::shared_ptr<T> ptr;
    std::string path;

    T* Get() const { return ptr.get(); }
    T* operator->() const { return ptr.get(); }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }
};

// A parsed prefab file: an object tree instantiated by reference.
struct PrefabData {
    std::string path;
    Json tree;
    std::size_t bytes = 0;  // size of the file: what one instance costs a load
};
using Prefab = std::shared_ptr<const PrefabData>;

// What a template field names: an object of the scene or a prefab file.
struct ObjectTemplate {
    Ref<Object> object;
    Prefab prefab;
    explicit operator bool() const { return object || prefab; }
};

// The assets folder: safe path resolution, the build list, and a per-process cache of every
// asset loaded through it. Run-time writes to a cached asset stay in memory.
class Assets {
public:
    explicit Assets(std::filesystem::path root);
    ~Assets();
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    static constexpr int kMaxJsonDepth = 512;

    const std::filesystem::path& Root() const { return root_; }
    // The file for an assets-relative path; empty with an error when the path is absolute,
    // leaves the folder (also through links) or does not exist.
    std::optional<std::filesystem::path> Resolve(const std::string& relative,
                                                 std::string* error) const;
    // Reads and parses a JSON file of the assets folder; empty with an error message naming
    // the file (and the line and column of a syntax error). Files that nest deeper than
    // kMaxJsonDepth are refused before parsing: what reads them may recurse.
    std::optional<Json> ReadJson(const std::string& relative, std::string* error) const;
    // The scene files of assets/build.json, by build index.
    std::optional<std::vector<std::string>> ReadBuildList(std::string* error) const;

    // Loaders by asset type; data-asset records are loaded from *.asset.json without one.
    using Loader = std::function<std::shared_ptr<void>(Assets&, const std::string& relative,
                                                       std::vector<std::string>& errors)>;
    template <class T>
    void RegisterLoader(Loader loader) {
        loaders_[std::type_index(typeid(T))] = std::move(loader);
    }

    // A loader for a JSON file format of type T: parse reads the parsed file (errors through
    // the context, which names the file) and returns the asset or null.
    template <class T>
    void RegisterJsonLoader(
        std::function<std::shared_ptr<T>(const Json&, const LoadContext&)> parse) {
        RegisterLoader<T>(
            [parse = std::move(parse)](Assets& a, const std::string& relative,
                                       std::vector<std::string>& errors) -> std::shared_ptr<void> {
                std::string error;
                auto j = a.ReadJson(relative, &error);
                if (!j) {
                    errors.push_back(error);
                    return nullptr;
                }
                LoadContext ctx;
                ctx.file = relative;
                ctx.errors = &errors;
                ctx.assets = &a;
                return parse(*j, ctx);
            });
    }

    // Reads {"type": <registered name of type>, "fields": {...}} from a file into record (an
    // instance of that type). False with every error appended (file, field, what was expected).
    bool ReadRecordFile(const std::string& relative, std::type_index type, void* record,
                        std::vector<std::string>& errors);
    // The same for a record that names no other asset (a field that does is an error): it
    // changes nothing of the folder, so a worker thread may read one.
    bool ReadPlainRecordFile(const std::string& relative, std::type_index type, void* record,
                             std::vector<std::string>& errors) const;

    // A loader that needs nothing but the file (read through Resolve) and so may run on a
    // worker thread: files whose paths end with one of the suffixes are decoded side by side
    // when a scene is about to be built (Prefetch). Its result must be what the type's loader
    // makes of the same file.
    using ParallelLoader = std::function<std::shared_ptr<void>(
        const Assets&, const std::string& relative, std::vector<std::string>& errors)>;
    template <class T>
    void RegisterParallelLoader(std::vector<std::string> suffixes, ParallelLoader loader) {
        parallel_.push_back({std::type_index(typeid(T)), std::move(suffixes), std::move(loader)});
    }
    // Starts decoding, on worker threads, every file among paths that a parallel loader takes
    // and that is not loaded yet; the Load that asks for one waits for it and keeps it. Returns
    // how many were started (none where there are no threads, as in the page).
    std::size_t Prefetch(const std::vector<std::string>& paths);
    // Whether a parallel loader takes the path.
    bool TakesInParallel(const std::string& relative) const;
    // Waits for the decoding under way and forgets what no load asked for.
    void DropPrefetched();

    // Loads (once) and returns the asset; null with errors appended.
    std::shared_ptr<void> Load(std::type_index type, const std::string& relative,
                               std::vector<std::string>& errors);
    template <class T>
    Asset<T> Load(const std::string& relative, std::vector<std::string>& errors) {
        return {std::static_pointer_cast<T>(Load(std::type_index(typeid(T)), relative, errors)),
                relative};
    }
    Prefab LoadPrefab(const std::string& relative, std::vector<std::string>& errors);

    // Calls fn with every cached asset of type T (the memory report counts textures so).
    template <class T>
    void ForEachLoaded(const std::function<void(const T&)>& fn) const {
        ForEachLoaded(std::type_index(typeid(T)), [&fn](const std::shared_ptr<void>& p) {
            fn(*static_cast<const T*>(p.get()));
        });
    }
    void ForEachLoaded(std::type_index type,
                       const std::function<void(const std::shared_ptr<void>&)>& fn) const;

    // Forgets everything cached; the next load reads the files again.
    void ClearCache();
    // Forgets everything cached but the assets of the given types and the prefab trees
    // (typeid(PrefabData)) whose path keep accepts: for a caller that knows those files do not
    // change and their loads are never written to.
    void ClearCacheExcept(const std::vector<std::type_index>& types,
                          const std::function<bool(const std::string& relative)>& keep);
    // Forgets the cached assets that nothing else holds (what is in use, and the run-time
    // writes to it, stays); returns how many went.
    int UnloadUnused();

private:
    std::shared_ptr<void> LoadRecord(std::type_index type, const std::string& relative,
                                     std::vector<std::string>& errors);
    bool ReadRecordWith(const std::string& relative, std::type_index type, void* record,
                        std::vector<std::string>& errors, Assets* forFields) const;

    struct Parallel {
        std::type_index type;
        std::vector<std::string> suffixes;
        ParallelLoader loader;
    };
    struct Decoded;
    const Parallel* ParallelFor(const std::string& relative) const;

    std::filesystem::path root_;
    std::unordered_map<std::type_index, Loader> loaders_;
    std::vector<Parallel> parallel_;
    // "type|path" of the files decoding (or decoded) ahead of their load.
    std::unordered_map<std::string, std::shared_ptr<Decoded>> prefetched_;
    std::vector<std::thread> workers_;
    std::unordered_map<std::string, std::shared_ptr<void>> cache_;  // "type|path"
    std::unordered_map<std::string, Prefab> prefabs_;
    // The errors of each asset that failed to load, given again to whoever names it next.
    std::unordered_map<std::string, std::vector<std::string>> failed_;
    std::vector<std::string> loading_;  // "type|path" of the loads under way, for cycles
};

void ReadAssetPath(const Json& j, const LoadContext& ctx, std::type_index type,
                   std::function<void(std::shared_ptr<void>, std::string)> assign);

template <class T>
struct Codec<Asset<T>> {
    static std::string Name() { return "the path of an asset under the assets folder, or null"; }
    static void Read(Asset<T>& v, const Json& j, const LoadContext& ctx) {
        ReadAssetPath(j, ctx, std::type_index(typeid(T)),
                      [&v](std::shared_ptr<void> p, std::string path) {
                          v.ptr = std::static_pointer_cast<T>(std::move(p));
                          v.path = std::move(path);
                      });
    }
    static void Copy(Asset<T>& dst, const Asset<T>& src, const CopyContext&) { dst = src; }
};

template <>
struct Codec<Prefab> {
    static std::string Name() { return "the path of a .prefab.json file, or null"; }
    static void Read(Prefab& v, const Json& j, const LoadContext& ctx);
    static void Copy(Prefab& dst, const Prefab& src, const CopyContext&) { dst = src; }
};

template <>
struct Codec<ObjectTemplate> {
    static std::string Name() { return "the id of a scene object or the path of a .prefab.json"; }
    static void Read(ObjectTemplate& v, const Json& j, const LoadContext& ctx);
    static void Copy(ObjectTemplate& dst, const ObjectTemplate& src, const CopyContext& cc);
};

}  // namespace furrow
