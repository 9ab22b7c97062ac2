/*
 * Turns paths under one root folder into shared, cached assets and prefab trees. A load is
 * answered from the cache or the remembered failures first; after that it takes what a worker
 * decoded ahead, or runs the registered loader, or falls back to reading a reflected record from
 * JSON. Asset fields read by the codecs at the end call back into Load, so loads nest, and a stack
 * of keys stops loops. The maps have no lock: workers hand over results through Decoded alone, and
 * they are joined before the caches are cleared or the object dies.
 */
#include "platform/engine/Assets.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>

namespace furrow {

namespace fs = std::filesystem;

Assets::Assets(fs::path root) {
    std::error_code ec;
    // Resolve compares canonical paths with this one part by part, so links and dots in the root
    // are worked out here, once. The weak form accepts a folder that does not exist yet.
    root_ = fs::weakly_canonical(fs::absolute(root, ec), ec);
    if (ec) root_ = root;
}

// A file decoded ahead of its load: what the loader made of it, once a worker is done.
struct Assets::Decoded {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    std::shared_ptr<void> asset;
    std::vector<std::string> errors;

    // Called once per job, by the worker. The results are stored before done is set, under the
    // same lock, so a thread that returns from Wait may read asset and errors without locking:
    // nothing writes them afterwards.
    void Finish(std::shared_ptr<void> a, std::vector<std::string> e) {
        std::lock_guard lock(mutex);
        asset = std::move(a);
        errors = std::move(e);
        done = true;
        ready.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex);
        // The predicate covers both a result that was ready before the wait began and a wake-up
        // without cause.
        ready.wait(lock, [this] { return done; });
    }
};

// Workers use this object and its parallel loaders, and destroying a thread that was not joined
// ends the program, so the join comes before any member goes.
Assets::~Assets() {
    DropPrefetched();
}

// The first registered match wins when suffixes overlap. The pointer leads into parallel_, and
// prefetch jobs keep it, so no parallel loader may be registered while workers run: the vector
// could move its elements.
const Assets::Parallel* Assets::ParallelFor(const std::string& relative) const {
    for (const Parallel& p : parallel_)
        for (const std::string& suffix : p.suffixes)
            if (relative.ends_with(suffix)) return &p;
    return nullptr;
}

bool Assets::TakesInParallel(const std::string& relative) const {
    return ParallelFor(relative) != nullptr;
}

std::size_t Assets::Prefetch(const std::vector<std::string>& paths) {
#ifdef __EMSCRIPTEN__
    (void)paths;
    return 0;
#else
    struct Job {
        const Parallel* parallel;
        std::string relative;
        std::shared_ptr<Decoded> decoded;
    };
    auto jobs = std::make_shared<std::vector<Job>>();
    for (const std::string& relative : paths) {
        const Parallel* p = ParallelFor(relative);
        if (!p) continue;
        // Built exactly as Load builds its key; otherwise the load would miss the entry and decode
        // the file a second time.
        const std::string key = std::string(p->type.name()) + "|" + relative;
        // A path listed twice is caught here too, since its first mention has already put an entry
        // in prefetched_.
        if (cache_.count(key) || prefetched_.count(key)) continue;
        auto decoded = std::make_shared<Decoded>();
        prefetched_[key] = decoded;
        jobs->push_back({p, relative, decoded});
    }
    const unsigned cores = std::thread::hardware_concurrency();
    // One core is left to the calling thread, with at most 4 workers: 10 files on 8 cores give
    // min(10, 7, 4) = 4, and 3 files give 3. A single core, or a count the system cannot tell (0),
    // gives none.
    const std::size_t workers = std::min<std::size_t>({jobs->size(), cores > 1 ? cores - 1 : 0, 4});
    // The entries made above have to go again: a Load that found one would wait forever for a
    // Finish that no worker calls.
    if (workers == 0) {
        // No one to share the work with: the loads decode as they come.
        for (const Job& job : *jobs)
            prefetched_.erase(std::string(job.parallel->type.name()) + "|" + job.relative);
        return 0;
    }
    // Jobs and counter are shared pointers because the workers outlive this call. Each fetch_add
    // hands out an index once, so no two workers decode the same file, and a worker ends when its
    // index reaches the job count.
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    for (std::size_t w = 0; w < workers; ++w)
        workers_.emplace_back([this, jobs, next] {
            for (std::size_t i; (i = next->fetch_add(1)) < jobs->size();) {
                const Job& job = (*jobs)[i];
                std::vector<std::string> errors;
                std::shared_ptr<void> asset;
                // An exception that left the thread function would end the program. Caught here,
                // it becomes an error of the file, and Finish still runs to release the waiting
                // load.
                try {
                    asset = job.parallel->loader(*this, job.relative, errors);
                } catch (const std::exception& e) {
                    errors.push_back(job.relative + ": " + e.what());
                }
                job.decoded->Finish(std::move(asset), std::move(errors));
            }
        });
    return jobs->size();
#endif
}

void Assets::DropPrefetched() {
    // Workers cannot be stopped early: the join lasts until every queued file is decoded, wanted
    // or not. Only then can the entries be dropped without a worker still using this object.
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    prefetched_.clear();
}

// Writes no member, so loaders on several worker threads may call it at once.
std::optional<fs::path> Assets::Resolve(const std::string& relative, std::string* error) const {
    auto fail = [&](const std::string& why) -> std::optional<fs::path> {
        if (error) *error = EscapeControl(relative + ": " + why);
        return std::nullopt;
    };
    if (relative.empty()) return fail("empty asset path");
    const fs::path rel(relative);
    // A path can have a root without being absolute: on Windows "C:x" has only a root name and
    // "/x" only a root directory, and joining either to root_ would discard part or all of it.
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
        return fail("asset paths are relative to the assets folder, not absolute");
    // Whole parts are compared, so "a..b.json" passes, while "a/../b.json" is refused even though
    // it would stay inside.
    for (const auto& part : rel)
        if (part == "..") return fail("asset path leaves the assets folder");
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(root_ / rel, ec);
    if (ec) return fail("cannot resolve the path: " + ec.message());
    // Links may point anywhere; what counts is where the file really is.
    auto [rootEnd, fullIt] = std::mismatch(root_.begin(), root_.end(), full.begin(), full.end());
    // The match must use up every part of the root. With a root of /data/assets, the file
    // /data/assets2/x stops at "assets" against "assets2" and is refused, where a plain text
    // prefix would have let it in.
    if (rootEnd != root_.end()) return fail("asset path leaves the assets folder");
    if (!fs::is_regular_file(full, ec)) return fail("no such file in the assets folder");
    return full;
}

namespace {

// The deepest nesting of arrays and objects in a JSON text (strings skipped); stops counting
// past limit.
int NestingDepth(const std::string& text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // For [{"a":[1]}] the depth goes 1, 2, 3 and the result is 3. With a limit of 512 the
            // scan ends at the 513th level, which is enough for the caller to refuse the file.
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

std::optional<Json> Assets::ReadJson(const std::string& relative, std::string* error) const {
    const auto path = Resolve(relative, error);
    // Resolve has already filled in the error.
    if (!path) return std::nullopt;
    auto fail = [&](const std::string& why) -> std::optional<Json> {
        if (error) *error = EscapeControl(relative + ": " + why);
        return std::nullopt;
    };
    std::ifstream in(*path, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    if (NestingDepth(s, kMaxJsonDepth) > kMaxJsonDepth)
        return fail("arrays and objects nest deeper than " + std::to_string(kMaxJsonDepth) +
                    " levels");
    try {
        return Json::parse(s);
    } catch (const Json::exception& e) {
        // Syntax errors and numbers that do not fit ("1e99999") alike.
        std::string what = e.what();  // "[json.exception.parse_error.101] parse error at line..."
        if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
        return fail("malformed JSON: " + what);
    }
}

// All or nothing: one bad entry voids the list, because skipping it would shift the build index of
// every scene after it. A scene listed twice keeps both indexes.
std::optional<std::vector<std::string>> Assets::ReadBuildList(std::string* error) const {
    auto j = ReadJson("build.json", error);
    if (!j) return std::nullopt;
    if (!j->is_object() || !j->contains("scenes") || !(*j)["scenes"].is_array()) {
        if (error) *error = "build.json: expected {\"scenes\": [scene file paths]}";
        return std::nullopt;
    }
    for (const auto& [key, value] : j->items())
        if (key != "scenes") {
            if (error) *error = EscapeControl("build.json: unknown key \"" + key + "\"");
            return std::nullopt;
        }
    std::vector<std::string> scenes;
    for (std::size_t i = 0; i < (*j)["scenes"].size(); ++i) {
        const Json& s = (*j)["scenes"][i];
        const std::string where = "build.json: scenes[" + std::to_string(i) + "]: ";
        if (!s.is_string()) {
            if (error) *error = where + "expected a file path";
            return std::nullopt;
        }
        std::string why;
        if (!Resolve(s.get<std::string>(), &why)) {
            if (error) *error = EscapeControl(where + why);
            return std::nullopt;
        }
        scenes.push_back(s.get<std::string>());
    }
    return scenes;
}

std::shared_ptr<void> Assets::Load(std::type_index type, const std::string& relative,
                                   std::vector<std::string>& errors) {
    // The same path asked for as two types gives two entries. The path counts as spelled:
    // "a/b.json" and "a/./b.json" are loaded and cached separately.
    const std::string key = std::string(type.name()) + "|" + relative;
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    // A file that failed is not read again for every object that names it: its errors repeat.
    if (auto it = failed_.find(key); it != failed_.end()) {
        errors.insert(errors.end(), it->second.begin(), it->second.end());
        return nullptr;
    }
    // Assets may name assets; two that name each other would load forever.
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end() ||
        loading_.size() >= 32) {
        // This refusal depends on which loads are under way, not on the file, so it returns
        // without an entry in failed_.
        errors.push_back(EscapeControl(relative + ": assets refer to each other in a loop (or " +
                                       "nest deeper than 32)"));
        return nullptr;
    }
    // If A names B and B names A, the stack holds A, then B, and the second request for A finds
    // its key here.
    loading_.push_back(key);
    // The caller's list may already hold errors of other assets; only those from this index on
    // belong to this load and are escaped or remembered.
    const std::size_t before = errors.size();
    std::shared_ptr<void> loaded;
    if (auto it = prefetched_.find(key); it != prefetched_.end()) {
        // The copy keeps the result alive once the map entry is erased. The entry is used up here;
        // later requests are answered by cache_ or failed_.
        const std::shared_ptr<Decoded> decoded = it->second;
        prefetched_.erase(it);
        decoded->Wait();
        loaded = decoded->asset;
        errors.insert(errors.end(), decoded->errors.begin(), decoded->errors.end());
    } else if (auto it = loaders_.find(type); it != loaders_.end()) {
        loaded = it->second(*this, relative, errors);
    } else {
        loaded = LoadRecord(type, relative, errors);
    }
    loading_.pop_back();
    for (std::size_t i = before; i < errors.size(); ++i) errors[i] = EscapeControl(errors[i]);
    if (loaded) {
        cache_[key] = loaded;
    } else if (loading_.empty()) {
        // Only a failure of its own: one inside another asset's load may be that load's depth.
        failed_[key].assign(errors.begin() + static_cast<std::ptrdiff_t>(before), errors.end());
    }
    return loaded;
}

bool Assets::ReadRecordFile(const std::string& relative, std::type_index type, void* record,
                            std::vector<std::string>& errors) {
    return ReadRecordWith(relative, type, record, errors, this);
}

bool Assets::ReadPlainRecordFile(const std::string& relative, std::type_index type, void* record,
                                 std::vector<std::string>& errors) const {
    // With no Assets in the context, a field that names an asset reports an error instead of
    // calling Load, which would change the caches from a worker thread. A null asset field still
    // reads well.
    return ReadRecordWith(relative, type, record, errors, nullptr);
}

// Fills the record in place. After a false result it may be partly filled, so the caller should
// discard it, as LoadRecord does.
bool Assets::ReadRecordWith(const std::string& relative, std::type_index type, void* record,
                            std::vector<std::string>& errors, Assets* forFields) const {
    const TypeInfo* info = TypeRegistry::Global().Find(type);
    if (!info) {
        errors.push_back(relative + ": the record type is not registered");
        return false;
    }
    std::string error;
    auto j = ReadJson(relative, &error);
    if (!j) {
        errors.push_back(error);
        return false;
    }
    LoadContext ctx;
    ctx.file = relative;
    ctx.errors = &errors;
    ctx.assets = forFields;
    if (!j->is_object() || !j->contains("type") || !(*j)["type"].is_string()) {
        ctx.Error("expected {\"type\": \"" + info->name + "\", \"fields\": {...}}");
        return false;
    }
    if ((*j)["type"].get<std::string>() != info->name) {
        ctx.Error("expected an asset of type " + info->name + ", the file holds a " +
                  (*j)["type"].get<std::string>());
        return false;
    }
    ctx.component = info->name;
    // Success means that no error was added from here on; errors the caller had collected before
    // do not count against this file.
    const std::size_t before = errors.size();
    // A file without "fields" is valid and leaves the record as it was made.
    if (j->contains("fields")) info->ReadFields(record, (*j)["fields"], ctx);
    for (const auto& [k, v] : j->items())
        if (k != "type" && k != "fields") ctx.Error("unknown key \"" + k + "\"");
    return errors.size() == before;
}

std::shared_ptr<void> Assets::LoadRecord(std::type_index type, const std::string& relative,
                                         std::vector<std::string>& errors) {
    const TypeInfo* info = TypeRegistry::Global().Find(type);
    if (!info || !info->makeRecord) {
        errors.push_back(relative + ": no loader for this kind of asset");
        return nullptr;
    }
    std::shared_ptr<void> record = info->makeRecord();
    return ReadRecordFile(relative, type, record.get(), errors) ? record : nullptr;
}

// Prefabs have a cache of their own, keyed by path alone, and do not pass through the loading_
// stack: the tree is only parsed, and nothing it names is loaded here. Failures are not
// remembered, so a bad file is read again on each request.
Prefab Assets::LoadPrefab(const std::string& relative, std::vector<std::string>& errors) {
    if (auto it = prefabs_.find(relative); it != prefabs_.end()) return it->second;
    std::string error;
    auto j = ReadJson(relative, &error);
    if (!j) {
        errors.push_back(error);
        return nullptr;
    }
    if (!j->is_object() || !j->contains("root") || !(*j)["root"].is_object()) {
        errors.push_back(EscapeControl(relative + ": expected {\"root\": {an object}}"));
        return nullptr;
    }
    std::error_code ec;
    const auto full = Resolve(relative, nullptr);
    const std::size_t bytes = full ? static_cast<std::size_t>(fs::file_size(*full, ec)) : 0;
    auto p = std::make_shared<PrefabData>(PrefabData{relative, std::move((*j)["root"]), bytes});
    prefabs_[relative] = p;
    return p;
}

void Assets::ForEachLoaded(std::type_index type,
                           const std::function<void(const std::shared_ptr<void>&)>& fn) const {
    // The bar ends the type name, so a type whose name merely begins with this one does not match.
    // During the walk fn must not load or clear assets, as that would change cache_ under the
    // loop.
    const std::string prefix = std::string(type.name()) + "|";
    for (const auto& [key, asset] : cache_)
        if (key.starts_with(prefix)) fn(asset);
}

// Assets still held elsewhere stay alive, but a later load of the same path makes a new object
// beside them.
void Assets::ClearCache() {
    DropPrefetched();
    cache_.clear();
    prefabs_.clear();
    failed_.clear();
}

void Assets::ClearCacheExcept(const std::vector<std::type_index>& types,
                              const std::function<bool(const std::string& relative)>& keep) {
    DropPrefetched();
    std::erase_if(cache_, [&](const auto& entry) {
        for (const std::type_index& t : types) {
            const std::string prefix = std::string(t.name()) + "|";
            // The key without its "type|" prefix is the path that keep expects. Entries of types
            // not in the list fall through to the return below and are erased.
            if (entry.first.starts_with(prefix)) return !keep(entry.first.substr(prefix.size()));
        }
        return true;
    });
    // Keys in prefabs_ carry no type, so the list is searched for PrefabData separately; without
    // it every prefab goes.
    const bool prefabs =
        std::find(types.begin(), types.end(), std::type_index(typeid(PrefabData))) != types.end();
    std::erase_if(prefabs_, [&](const auto& entry) { return !prefabs || !keep(entry.first); });
    failed_.clear();
}

int Assets::UnloadUnused() {
    const auto before = cache_.size() + prefabs_.size();
    // A count of 1 means the cache is the sole owner. Prefabs are checked second, so one held only
    // by an asset dropped here goes in the same call.
    std::erase_if(cache_, [](const auto& entry) { return entry.second.use_count() == 1; });
    std::erase_if(prefabs_, [](const auto& entry) { return entry.second.use_count() == 1; });
    failed_.clear();
    return static_cast<int>(before - cache_.size() - prefabs_.size());
}

// A JSON null clears the field through assign. On any error assign is not called, and the field
// keeps its value. Reading a record's field re-enters Load here, which is how loading_ comes to
// hold several keys.
void ReadAssetPath(const Json& j, const LoadContext& ctx, std::type_index type,
                   std::function<void(std::shared_ptr<void>, std::string)> assign) {
    if (j.is_null()) return assign(nullptr, {});
    if (!j.is_string()) return ctx.Fail("the path of an asset, or null", j);
    if (!ctx.assets) return ctx.Error("assets cannot be loaded here");
    std::vector<std::string> errors;
    auto p = ctx.assets->Load(type, j.get<std::string>(), errors);
    for (const auto& e : errors) ctx.Error(e);
    if (p) assign(std::move(p), j.get<std::string>());
}

void Codec<Prefab>::Read(Prefab& v, const Json& j, const LoadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) return ctx.Fail(Name(), j);
    if (!ctx.assets) return ctx.Error("prefabs cannot be loaded here");
    std::vector<std::string> errors;
    // Unlike an asset field, a prefab field is set to null when the load fails, because the result
    // is assigned either way.
    v = ctx.assets->LoadPrefab(j.get<std::string>(), errors);
    for (const auto& e : errors) ctx.Error(e);
}

void Codec<ObjectTemplate>::Read(ObjectTemplate& v, const Json& j, const LoadContext& ctx) {
    // Cleared first, so a template read again never keeps its old prefab beside a new object. A
    // string ending in ".prefab.json" is read as a prefab; anything else, null included, goes to
    // the object reference's codec.
    v = {};
    if (j.is_string() && j.get<std::string>().ends_with(".prefab.json"))
        return Codec<Prefab>::Read(v.prefab, j, ctx);
    Codec<Ref<Object>>::Read(v.object, j, ctx);
}

void Codec<ObjectTemplate>::Copy(ObjectTemplate& dst, const ObjectTemplate& src,
                                 const CopyContext& cc) {
    // Prefab data is const, so both templates can share it; the object reference is left to its
    // own codec, which receives the copy context.
    dst.prefab = src.prefab;
    Codec<Ref<Object>>::Copy(dst.object, src.object, cc);
}

}  // namespace furrow
