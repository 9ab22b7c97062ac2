/*
 * Builds detached object trees from scene and prefab JSON and reports what is wrong with the file
 * as text. A Builder turns one JSON node at a time into an Object, with its components and field
 * values, and follows prefab references into further trees. References between objects wait in a
 * fixup list until the last object exists, because an id may stand further down the file than its
 * use. Ids live in scopes, one for the scene and one for each prefab instance. SceneBuild drives
 * the Builder from a task stack so that a scene can load over several calls, while prefabs are
 * built by recursion. One recorded error is enough for the whole tree to be dropped.
 */
#include "platform/engine/SceneFile.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace furrow {
namespace {

using IdMap = std::unordered_map<std::string, EngineObject*>;

// A prefab root is built with a count one above its surroundings, so a scene can hold 16 prefabs
// inside one another. The instance that would be the 17th is refused.
constexpr int kMaxPrefabDepth = 16;
// What one load may build, prefab instances included: a file is outside input, and a prefab
// that holds a few instances of itself would otherwise fan out until memory runs out. The
// object depth also bounds every walk of the tree that recurses.
constexpr int kMaxObjectDepth = 128;
constexpr std::size_t kMaxObjectsPerLoad = World::kMaxObjectsPerLoad;
constexpr std::size_t kMaxComponentsPerLoad = 400000;
constexpr std::size_t kMaxPrefabBytesPerLoad = 64u << 20;  // prefab text built, per instance

// How deep the object being built sits: in prefabs, and in objects across them.
struct Nesting {
    // Raised on entering a prefab's root. The objects count stays the same there, since that root
    // takes the place of the instance node, and grows by one for children.
    int prefabs = 0;
    int objects = 0;
};

// Holds the state of one load: the id scopes, the queued fixups, the field tokens and the running
// totals for the caps. The totals are not reset, so each load needs a Builder of its own.
// RunFixups comes after the last BuildObject or BuildShell.
class Builder {
public:
    Builder(World& world, std::vector<std::string>& errors) : world_(world), errors_(errors) {}

    // Builds depth first by recursion, which kMaxObjectDepth bounds. A child that fails comes back
    // null and is left out, while its siblings are still built, so that one load can report
    // several errors.
    std::unique_ptr<Object> BuildObject(const Json& j, const std::string& file,
                                        const std::string& parentPath, IdMap& ids, Nesting depth) {
        Below below;
        std::unique_ptr<Object> o = BuildShell(j, file, parentPath, ids, depth, below);
        if (o && below.children)
            for (const auto& c : *below.children)
                if (auto child = BuildObject(c, file, below.path, ids, below.depth))
                    Adopt(*o, std::move(child));
        return o;
    }

    // What an object's children are built with: their array (null when none), the object's path
    // and their nesting.
    struct Below {
        const Json* children = nullptr;
        std::string path;
        Nesting depth;
    };

    // An object without its children, which the caller builds from below (at once, or a
    // piece at a time).
    std::unique_ptr<Object> BuildShell(const Json& j, const std::string& file,
                                       const std::string& parentPath, IdMap& ids, Nesting depth,
                                       Below& below) {
        LoadContext ctx = Context(file, parentPath, ids);
        if (!j.is_object()) {
            ctx.Fail("an object", j);
            return nullptr;
        }
        // Once a cap is hit, the nodes still to come fall through here without a further message,
        // so the load winds down quickly.
        if (stopped_) return nullptr;
        // The outermost object has depth 0, so depths 0 to 127 are built, which makes 128 levels.
        if (depth.objects >= kMaxObjectDepth) {
            Stop(ctx, "objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                          " levels (children of children, prefabs included)");
            return nullptr;
        }
        if (++objects_ > kMaxObjectsPerLoad) {
            Stop(ctx, "the load would build more than " + std::to_string(kMaxObjectsPerLoad) +
                          " objects (a prefab that holds instances of itself?)");
            return nullptr;
        }
        // For a prefab instance an empty name means that the prefab root keeps its own. A plain
        // object without a name becomes "Object". A name that is not text takes the same default
        // and is reported as an error below.
        const std::string name = j.contains("name") && j["name"].is_string()
                                     ? j["name"].get<std::string>()
                                     : (j.contains("prefab") ? "" : "Object");
        if (j.contains("name") && !j["name"].is_string()) ctx.Sub("name").Fail("a text", j["name"]);
        std::unique_ptr<Object> o;
        std::string path;
        if (j.contains("prefab")) {
            o = BuildPrefabInstance(j, file, parentPath, ids, depth);
            // This takes back the count made above for the instance node. An instance of a prefab
            // with 3 objects adds 1, then 3, then takes 1 away, leaving 3. It runs before the null
            // test so that an instance that failed to load does not count either.
            --objects_;  // counted by the prefab's own root
            if (!o) return nullptr;
            if (!name.empty()) o->SetName(name);
            // The name is read back from the object because it may have come from the prefab.
            path = parentPath.empty() ? o->Name() : parentPath + "/" + o->Name();
        } else {
            o = LoaderAccess::NewDetachedObject(world_, name);
            path = parentPath.empty() ? name : parentPath + "/" + name;
        }
        // Errors up to here carry the parent's path, and those from here on carry the object's
        // own.
        ctx.objectPath = path;

        static const char* kObjectKeys[] = {"name",   "id",         "tag",
                                            "active", "position",   "rotation",
                                            "scale",  "components", "children"};
        static const char* kPrefabKeys[] = {"name",     "id",    "tag",    "active",   "position",
                                            "rotation", "scale", "prefab", "overrides"};
        // A prefab instance accepts neither "components" nor "children": its contents change
        // through "overrides" alone. An unknown key counts as an error, so a misspelt one fails
        // the load instead of being passed over.
        const bool isPrefab = j.contains("prefab");
        for (const auto& [key, value] : j.items()) {
            bool known = false;
            if (isPrefab) {
                for (const char* k : kPrefabKeys) known = known || key == k;
            } else {
                for (const char* k : kObjectKeys) known = known || key == k;
            }
            if (!known) ctx.Error("unknown key \"" + key + "\"");
        }

        // An instance's id goes into the scope of the file around it. The id that the prefab gives
        // its own root sits in the prefab's scope, so the two cannot clash.
        if (j.contains("id")) Register(ids, j["id"], o.get(), ctx.Sub("id"));
        // For a prefab instance the object already holds what the prefab's root set. Each of these
        // keys is applied only when present, so a missing one keeps the prefab's value.
        if (j.contains("tag")) {
            std::string tag;
            Codec<std::string>::Read(tag, j["tag"], ctx.Sub("tag"));
            if (!tag.empty()) o->SetTag(tag);
        }
        if (j.contains("active")) {
            bool active = true;
            Codec<bool>::Read(active, j["active"], ctx.Sub("active"));
            o->SetActive(active);
        }
        if (j.contains("position")) {
            glm::vec3 p = o->LocalPosition();
            Codec<glm::vec3>::Read(p, j["position"], ctx.Sub("position"));
            o->SetLocalPosition(p);
        }
        if (j.contains("rotation")) {
            glm::quat r = o->LocalRotation();
            Codec<glm::quat>::Read(r, j["rotation"], ctx.Sub("rotation"));
            o->SetLocalRotation(r);
        }
        if (j.contains("scale")) {
            glm::vec3 s = o->LocalScale();
            Codec<glm::vec3>::Read(s, j["scale"], ctx.Sub("scale"));
            o->SetLocalScale(s);
        }
        // Returning here leaves below.children null. The children inside the prefab were already
        // built by BuildPrefabRoot, so the caller has none to add.
        if (isPrefab) {
            if (j.contains("overrides")) ApplyOverrides(*o, j["overrides"], ctx, ids);
            return o;
        }

        if (j.contains("components")) {
            const Json& comps = j["components"];
            if (!comps.is_array()) {
                ctx.Sub("components").Fail("an array of components", comps);
            } else {
                for (std::size_t i = 0; i < comps.size(); ++i)
                    BuildComponent(*o, comps[i], ctx, ids, i);
            }
        }
        if (j.contains("children")) {
            const Json& children = j["children"];
            if (!children.is_array()) {
                ctx.Sub("children").Fail("an array of objects", children);
            } else {
                // This points into the JSON being read, which must therefore stay alive and
                // unchanged until the children are built.
                below.children = &children;
                below.path = path;
                below.depth = {depth.prefabs, depth.objects + 1};
            }
        }
        return o;
    }

    void Adopt(Object& parent, std::unique_ptr<Object> child) {
        LoaderAccess::AdoptDetached(world_, parent, std::move(child));
    }

    // Starts a new id scope for each instance, so two instances of one prefab can use the same ids
    // and each resolves its references within itself. The prefab's own path is passed as the file
    // and the parent path is empty, so errors inside name the prefab file and a path from its
    // root.
    std::unique_ptr<Object> BuildPrefabRoot(const PrefabData& prefab, Nesting depth) {
        IdMap& ids = scopes_.emplace_back();
        return BuildObject(prefab.tree, prefab.path, "", ids, {depth.prefabs + 1, depth.objects});
    }

    // Runs the fixes in the order they were queued. The id scopes and the objects built must still
    // be alive, as the fixes look up ids and write into fields.
    void RunFixups() {
        // Fixups may not add more, but be safe about it.
        for (std::size_t i = 0; i < fixups_.size(); ++i) fixups_[i]();
        fixups_.clear();
    }

    IdMap& NewScope() { return scopes_.emplace_back(); }

private:
    // The context points at members of this Builder and at the caller's error list, so neither it
    // nor a copy kept by a fixup may outlive them.
    LoadContext Context(const std::string& file, const std::string& path, IdMap& ids) {
        LoadContext ctx;
        ctx.file = file;
        ctx.objectPath = path;
        ctx.errors = &errors_;
        ctx.assets = &world_.GetAssets();
        ctx.ids = &ids;
        ctx.fixups = &fixups_;
        ctx.tokens = &tokens_;
        return ctx;
    }

    // Past a cap nothing more is built; the error is said once.
    void Stop(const LoadContext& ctx, const std::string& why) {
        if (!stopped_) ctx.Error(why);
        stopped_ = true;
    }

    // On a duplicate, emplace keeps the first holder of the id and the second is reported.
    // Uniqueness is per scope, not across the prefabs a scene uses.
    void Register(IdMap& ids, const Json& id, EngineObject* target, const LoadContext& ctx) {
        if (!id.is_string() || id.get<std::string>().empty())
            return ctx.Fail("a non-empty text", id);
        if (!ids.emplace(id.get<std::string>(), target).second)
            ctx.Error("the id \"" + id.get<std::string>() + "\" is used twice in this file");
    }

    void BuildComponent(Object& o, const Json& j, const LoadContext& objCtx, IdMap& ids,
                        std::size_t index) {
        LoadContext ctx = objCtx;
        ctx.field.clear();
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            // Without a usable type name, the position in the array is what identifies the
            // component in the message.
            ctx.component = "components[" + std::to_string(index) + "]";
            ctx.Fail("{\"type\": name, \"fields\": {...}}", j);
            return;
        }
        const std::string typeName = j["type"].get<std::string>();
        ctx.component = typeName;
        const TypeInfo* type = TypeRegistry::Global().Find(typeName);
        if (!type || !type->isComponent) {
            ctx.Error("unknown component type");
            return;
        }
        // RegisterType leaves makeComponent empty for an abstract component class, which can be a
        // registered base but cannot be created.
        if (!type->makeComponent) {
            ctx.Error("this component type cannot be placed in a scene");
            return;
        }
        if (++components_ > kMaxComponentsPerLoad) {
            Stop(ctx, "the load would build more than " + std::to_string(kMaxComponentsPerLoad) +
                          " components");
            return;
        }
        for (const auto& [key, value] : j.items())
            if (key != "type" && key != "id" && key != "enabled" && key != "fields")
                ctx.Error("unknown key \"" + key + "\"");
        std::unique_ptr<Component> c = type->makeComponent();
        // The pointer is taken before ownership moves to the object. The component itself stays at
        // the same address, which matters because the id map and the fixups queued by ReadFields
        // refer to it directly.
        Component* raw = c.get();
        o.AddComponent(std::move(c));
        if (j.contains("id")) Register(ids, j["id"], raw, ctx.Sub("id"));
        if (j.contains("enabled")) {
            bool enabled = true;
            Codec<bool>::Read(enabled, j["enabled"], ctx.Sub("enabled"));
            raw->SetEnabled(enabled);
        }
        if (j.contains("fields")) type->ReadFields(raw, j["fields"], ctx);
    }

    // Loads the prefab named by the node and builds its tree in a scope of its own. The ids passed
    // in belong to the surrounding file and serve only this method's error context.
    std::unique_ptr<Object> BuildPrefabInstance(const Json& j, const std::string& file,
                                                const std::string& parentPath, IdMap& ids,
                                                Nesting depth) {
        LoadContext ctx = Context(file, parentPath, ids);
        ctx.field = "prefab";
        if (!j["prefab"].is_string()) {
            ctx.Fail("the path of a .prefab.json", j["prefab"]);
            return nullptr;
        }
        if (depth.prefabs >= kMaxPrefabDepth) {
            Stop(ctx, "prefabs nest deeper than " + std::to_string(kMaxPrefabDepth) +
                          " levels (a prefab that contains itself?)");
            return nullptr;
        }
        // LoadPrefab appends to the shared list, so this marks where its messages begin. With 2
        // errors before and 1 added on failure, only the entry at index 2 gets the instance's
        // location put in front.
        const std::size_t before = errors_.size();
        Prefab prefab = world_.GetAssets().LoadPrefab(j["prefab"].get<std::string>(), errors_);
        if (!prefab) {
            for (std::size_t i = before; i < errors_.size(); ++i)
                errors_[i] = ctx.Where() + ": " + errors_[i];
            return nullptr;
        }
        // The size is added for every instance, even of the same prefab, because each one builds
        // its objects again. With a prefab of exactly 1 MiB, 64 instances pass and the 65th stops
        // the load.
        prefabBytes_ += prefab->bytes;
        if (prefabBytes_ > kMaxPrefabBytesPerLoad) {
            Stop(ctx, "the load would build more than " +
                          std::to_string(kMaxPrefabBytesPerLoad >> 20) +
                          " MiB of prefab text (too many prefab instances)");
            return nullptr;
        }
        return BuildPrefabRoot(*prefab, depth);
    }

    // Runs on the finished prefab tree, so it replaces values that the prefab has already set. A
    // bad entry is reported and skipped, and the later ones are still applied.
    void ApplyOverrides(Object& root, const Json& list, const LoadContext& ctx, IdMap& ids) {
        if (!list.is_array()) return ctx.Sub("overrides").Fail("an array of overrides", list);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& e = list[i];
            LoadContext oc = ctx.Sub("overrides[" + std::to_string(i) + "]");
            if (!e.is_object() || !e.contains("component") || !e["component"].is_string() ||
                !e.contains("fields")) {
                oc.Fail("{\"path\": child path, \"component\": type, \"fields\": {...}}", e);
                continue;
            }
            // A missing or empty path means the instance's root.
            Object* target = &root;
            if (e.contains("path") && !e["path"].is_string()) {
                oc.Sub("path").Fail("a child path such as \"Body/Wheel\"", e["path"]);
                continue;
            }
            if (e.contains("path") && !e["path"].get<std::string>().empty())
                target = root.Find(e["path"].get<std::string>());
            if (!target) {
                oc.Error("the prefab has no child \"" + e["path"].get<std::string>() + "\"");
                continue;
            }
            // The first component of exactly this registered type is chosen; naming a base type
            // does not find a derived one. An unknown type name ends in the same error as a
            // component that is absent, since overrides change components but do not add them.
            const TypeInfo* type = TypeRegistry::Global().Find(e["component"].get<std::string>());
            Component* comp = nullptr;
            if (type)
                for (const auto& c : target->Components())
                    if (c->Type() == type) {
                        comp = c.get();
                        break;
                    }
            if (!comp) {
                oc.Error("\"" + target->Name() + "\" has no component " +
                         e["component"].get<std::string>());
                continue;
            }
            // Starts from the object's context rather than from oc, so errors name the component
            // and its field instead of the override's index. Reading a field a second time also
            // retires its earlier token, which keeps a fixup queued for the prefab's value from
            // overwriting the override.
            LoadContext fc = ctx;
            fc.objectPath = target->Path();
            fc.component = type->name;
            fc.ids = &ids;  // override values may name ids of the scene around the instance
            type->ReadFields(comp, e["fields"], fc);
        }
    }

    World& world_;
    std::vector<std::string>& errors_;
    // A list, because references to a scope are kept in contexts and in SceneBuild's state while
    // more scopes are added. Growing a list does not move its elements, as growing a vector would.
    std::list<IdMap> scopes_;
    std::vector<std::function<void()>> fixups_;
    FieldTokens tokens_;
    std::size_t objects_ = 0;
    std::size_t components_ = 0;
    std::size_t prefabBytes_ = 0;
    bool stopped_ = false;
};

}  // namespace

// ---------------------------------------------------------------- a scene a piece at a time

struct SceneBuild::State {
    // The builder keeps a reference to errors, which is therefore declared before it. Because of
    // that reference, a State must not be copied or moved.
    State(World& world, std::string f) : file(std::move(f)), builder(world, errors), world(world) {}

    // An object of the file still to build, and where it goes.
    struct Task {
        // Points into State::json, which is kept until the stack is empty.
        const Json* json;
        // Owned by the tree under roots. It stays valid when that vector grows, since only the
        // owning pointers move and not the objects.
        Object* parent;  // null: a root
        std::string parentPath;
        Nesting depth;
    };

    std::string file;
    std::vector<std::string> errors;
    Builder builder;
    World& world;
    std::optional<Json> json;
    // Set once the file has proved to have a list of objects. Until then it is null and no tasks
    // exist that would use it.
    IdMap* ids = nullptr;
    std::vector<Task> tasks;  // a stack: the file's order, depth first
    std::vector<std::unique_ptr<Object>> roots;
    std::size_t total = 1, done = 0;  // objects of the file (the file itself counts one)
    bool finished = false;
};

namespace {

// Every string of a file that a parallel loader takes, through the prefabs it names (each once).
void CollectFiles(Assets& assets, const Json& j, std::vector<std::string>& files,
                  std::vector<std::string>& prefabs, int depth = 0) {
    // The depth carries on into the prefabs and materials that are followed, so it limits the
    // whole chain and not each file separately.
    if (depth > Assets::kMaxJsonDepth) return;
    if (j.is_string()) {
        const std::string& text = j.get_ref<const std::string&>();
        const bool prefab = text.ends_with(".prefab.json");
        // The prefabs list also serves as the set of files already visited. A name is added before
        // its file is followed, so files that name each other do not loop, and at most 256 are
        // followed. The files list is not checked for repeats.
        if (assets.TakesInParallel(text)) {
            files.push_back(text);
        } else if ((prefab || text.ends_with(".material.json")) && prefabs.size() < 256 &&
                   std::find(prefabs.begin(), prefabs.end(), text) == prefabs.end()) {
            // What prefabs and materials name, too (the build says what is wrong with them).
            prefabs.push_back(text);
            std::vector<std::string> ignored;
            if (prefab) {
                if (Prefab p = assets.LoadPrefab(text, ignored))
                    CollectFiles(assets, p->tree, files, prefabs, depth + 1);
            } else if (auto m = assets.ReadJson(text, nullptr)) {
                CollectFiles(assets, *m, files, prefabs, depth + 1);
            }
        }
        return;
    }
    if (j.is_object() || j.is_array())
        for (const auto& v : j) CollectFiles(assets, v, files, prefabs, depth + 1);
}

// Counts the node itself and everything under "children". A prefab instance counts as one whatever
// it contains, which matches Step, where it is one task. A root with two children, one of which
// has a child, gives 4.
std::size_t CountObjects(const Json& j) {
    std::size_t n = 1;
    if (j.is_object() && j.contains("children") && j["children"].is_array())
        for (const auto& c : j["children"]) n += CountObjects(c);
    return n;
}

}  // namespace

SceneBuild::SceneBuild(World& world, std::string file)
    : s_(std::make_unique<State>(world, std::move(file))) {}

// Defined here, where State is a complete type, as unique_ptr needs in order to delete it.
SceneBuild::~SceneBuild() = default;

bool SceneBuild::Done() const {
    return s_->finished;
}

// With 3 objects in the file the total is 4, so reading the file alone gives 0.25. Nodes under an
// object that failed are in the total but are never stepped, so done can end below it; the
// finished flag still makes the result 1.
float SceneBuild::Progress() const {
    return s_->finished ? 1.0f
                        : static_cast<float>(s_->done) /
                              static_cast<float>(std::max<std::size_t>(1, s_->total));
}

// Spends up to the given number of units and returns true once the build has ended. Reading the
// file costs one unit, and so does each node of the scene file. A prefab instance is a single unit
// with all its contents, so one step can take much longer than another. The first call reads the
// file even when given 0.
bool SceneBuild::Step(std::size_t objects) {
    State& s = *s_;
    if (s.finished) return true;
    // An empty json means that the file has not been read yet. If reading fails it stays empty,
    // but no tasks are queued either, so this same call runs on to the end and finishes.
    if (!s.json) {
        // The file first, in one piece.
        std::string error;
        s.json = s.world.GetAssets().ReadJson(s.file, &error);
        const Json* j = s.json ? &*s.json : nullptr;
        if (!j) {
            s.errors.push_back(error);
        } else if (!j->is_object() || !j->contains("objects") || !(*j)["objects"].is_array()) {
            s.errors.push_back(s.file + ": expected {\"objects\": [objects]}");
        } else {
            for (const auto& [key, value] : j->items())
                if (key != "objects") s.errors.push_back(s.file + ": unknown key \"" + key + "\"");
            s.ids = &s.builder.NewScope();
            // The pictures and sounds it names decode side by side while it is built.
            std::vector<std::string> files, prefabs;
            CollectFiles(s.world.GetAssets(), *j, files, prefabs);
            s.world.GetAssets().Prefetch(files);
            const Json& list = (*j)["objects"];
            // Pushed in reverse so that the first object of the file is on top of the stack.
            for (auto it = list.rbegin(); it != list.rend(); ++it) {
                s.tasks.push_back({&*it, nullptr, "", {}});
                s.total += CountObjects(*it);
            }
        }
        s.done = 1;
        // The count is unsigned, so taking 1 from 0 would wrap to a huge budget.
        if (objects > 0) --objects;
    }
    for (; objects > 0 && !s.tasks.empty(); --objects) {
        State::Task task = std::move(s.tasks.back());
        s.tasks.pop_back();
        ++s.done;
        Builder::Below below;
        auto o =
            s.builder.BuildShell(*task.json, s.file, task.parentPath, *s.ids, task.depth, below);
        // The error is already recorded and the children are dropped with the object. The
        // remaining tasks still run, to gather their errors too.
        if (!o) continue;
        Object* raw = o.get();
        if (task.parent)
            s.builder.Adopt(*task.parent, std::move(o));
        else
            s.roots.push_back(std::move(o));
        // With roots A and D, and B and C as children of A, the stack gives A, B, C, D. Each
        // parent is in place before its children are adopted.
        if (below.children)
            for (auto it = below.children->rbegin(); it != below.children->rend(); ++it)
                s.tasks.push_back({&*it, raw, below.path, below.depth});
    }
    if (!s.tasks.empty()) return false;
    // The closing steps all happen in the call that empties the stack. Fixups run before the
    // errors are looked at because a reference that does not resolve adds one, and escaping comes
    // after them so that it covers those messages too.
    s.world.GetAssets().DropPrefetched();
    s.builder.RunFixups();
    for (std::string& e : s.errors) e = EscapeControl(e);
    if (!s.errors.empty()) s.roots.clear();
    s.json.reset();
    s.finished = true;
    return true;
}

// Call this after Step has returned true. Before that, the roots are partial trees whose
// references are not yet set. Errors are appended to the caller's list, and both results are moved
// out, so a second call gives nothing.
std::vector<std::unique_ptr<Object>> SceneBuild::TakeRoots(std::vector<std::string>& errors) {
    errors.insert(errors.end(), s_->errors.begin(), s_->errors.end());
    s_->errors.clear();
    return std::move(s_->roots);
}

std::vector<std::unique_ptr<Object>> BuildSceneTree(World& world, const std::string& file,
                                                    std::vector<std::string>& errors) {
    SceneBuild build(world, file);
    // The largest possible budget makes this one call run to the end.
    build.Step(SIZE_MAX);
    return build.TakeRoots(errors);
}

// The error list must be empty on entry, since an entry already in it makes the result null even
// when the prefab builds well. The prefab itself counts as the first nesting level.
std::unique_ptr<Object> BuildPrefabTree(World& world, const PrefabData& prefab,
                                        std::vector<std::string>& errors) {
    Builder b(world, errors);
    auto root = b.BuildPrefabRoot(prefab, {});
    b.RunFixups();
    for (std::string& e : errors) e = EscapeControl(e);
    if (!errors.empty()) return nullptr;
    return root;
}

Object* Instantiate(World& world, const Prefab& prefab, Object* parent) {
    if (!prefab) {
        Log::Warning("Instantiate: the prefab is not set");
        return nullptr;
    }
    std::vector<std::string> errors;
    // The tree stays detached until it is complete, so a prefab that fails leaves no half-built
    // objects in the world.
    auto root = BuildPrefabTree(world, *prefab, errors);
    if (!root) {
        for (const auto& e : errors) Log::Error(e);
        return nullptr;
    }
    // Built within one load's limits; the world as a whole has its own.
    if (!world.MayBuild(0, "Instantiate \"" + prefab->path + "\"")) return nullptr;
    Object* raw = root.get();
    LoaderAccess::Attach(world, std::move(root), parent);
    return raw;
}

// The prefab wins when the template has both a prefab and an object.
Object* Instantiate(World& world, const ObjectTemplate& original, Object* parent) {
    if (original.prefab) return Instantiate(world, original.prefab, parent);
    if (Object* o = original.object.Get()) return world.Instantiate(*o, parent);
    Log::Warning("Instantiate: the template is not set");
    return nullptr;
}

}  // namespace furrow
