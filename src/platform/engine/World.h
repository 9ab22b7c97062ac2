#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

namespace furrow {

class Assets;
class Preferences;
class SceneBuild;
class World;
struct InvokeSlot;
struct SequenceSlot;

// A piece of the runtime plugged into the world: physics, rendering, audio, services. Each hook
// is called at its place in the frame; most systems use one or two of them.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void Input(World&) {}  // start of frame: devices, pointer events
    virtual void FixedStep(World&, float dt) { (void)dt; }  // after the fixed-step components
    virtual void Animate(World&) {}                         // after late update
    virtual void Present(World&) {}                         // end of frame: render, audio
    virtual void SceneUnloading(World&) {}                  // before the active scene's objects die
    virtual void Attached(World&) {}                        // once, when added to the world
};

// Progress of an asynchronous scene load. Progress climbs to 0.9 while the scene is read and
// built, then waits there until activation is allowed; done follows at the end of that frame.
class AsyncSceneLoad {
public:
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    bool AllowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
    // Empty unless the load failed; the current scene then stays.
    const std::string& Error() const { return error_; }

private:
    friend class World;
    float progress_ = 0.0f;
    bool done_ = false;
    bool allowActivation_ = true;
    std::string error_;
};

// One loaded scene: its file, build index (-1 when opened by file) and root objects.
struct Scene {
    std::string file;
    int buildIndex = -1;
    std::vector<std::unique_ptr<Object>> roots;
};

// Owns the scenes, runs the frame and hands out the process-wide services.
class World {
public:
    World();
    explicit World(std::shared_ptr<Assets> assets);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time& GetTime() { return time_; }
    Assets& GetAssets() { return *assets_; }
    const std::shared_ptr<Assets>& SharedAssets() const { return assets_; }
    Preferences& Prefs();
    void SetPreferences(std::unique_ptr<Preferences> prefs);

    // ---- systems and services (one instance per type)
    template <class T>
    T* AddSystem(std::unique_ptr<T> system);
    template <class T>
    T* GetSystem() const;

    // State that a package or game folder keeps for the whole run, which would otherwise be
    // process-wide: one T per world, made on first use and freed with the world, so two worlds
    // (or two tests) never share it.
    template <class T>
    T& State();

    // ---- objects
    // A new active object at the root of the active scene, or under parent.
    Object* CreateObject(std::string name, Object* parent = nullptr);
    // Destroyed at the end of the frame.
    void Destroy(Object* object);
    void Destroy(Component* component);
    // Destroyed now: callbacks run and every Ref to it tests false before this returns.
    void DestroyImmediate(Object* object);
    void DestroyImmediate(Component* component);
    // Keeps a root object (moved to the root if needed) alive across scene loads.
    void SurviveSceneLoads(Object* object);

    // A copy of the tree under original: reflected fields copied, references that point inside
    // the original tree remapped to the copy. Placed under parent (or at the root) and active
    // as the original is. Null with a log line if a component type cannot be copied, or if the
    // copy is more than a run-time build may make (MayBuild).
    Object* Instantiate(const Object& original, Object* parent = nullptr);
    // The same copy, made ahead of the frame that needs it: it belongs to no scene, nothing runs
    // on it and no search finds it until AttachDetached places it. Null with a log line as above.
    std::unique_ptr<Object> InstantiateDetached(const Object& original);
    // Places a tree made by InstantiateDetached (or a prefab's, BuildPrefabTree) under parent,
    // or at the root, and activates it as Instantiate does; null for a tree of another world.
    Object* AttachDetached(std::unique_ptr<Object> tree, Object* parent = nullptr);

    // What a scene file may build in one load, prefab instances included; what one run-time
    // build (a copy, a field's cells, a spawn) may build is held to the same figure.
    static constexpr std::size_t kMaxObjectsPerLoad = 100000;
    // Objects alive at once, loaded scenes, survivors and run-time builds together: what a
    // phone's memory holds with room to spare.
    static constexpr std::size_t kMaxLiveObjects = 400000;
    // Objects that exist in this world (detached trees being built included).
    std::size_t ObjectCount() const { return objectCount_; }
    // Whether a run-time build of this many more objects fits the limits above; if not, one
    // log line naming who asked and why, and false.
    bool MayBuild(std::size_t objects, std::string_view who) const;

    // First component of type T on an object active in the hierarchy (or any, if asked).
    template <class T>
    T* FindFirst(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const;
    // Every active object with the tag, in hierarchy order.
    std::vector<Object*> FindObjectsWithTag(std::string_view tag) const;
    // First active object with the name.
    Object* FindObject(std::string_view name) const;
    // Visits every object of the active scene and then of the surviving set, depth first.
    void ForEachObject(const std::function<void(Object&)>& fn, bool includeInactive = true) const;

    // Watched objects whose placement changed since the last call (see SetTransformWatch), on
    // channel 0 or on a channel of one's own, handed over by swapping with `into`.
    static constexpr int kTransformChannels = 8;
    std::vector<Ref<Object>> TakeTransformChanges();
    void TakeTransformChanges(int channel, std::vector<Ref<Object>>& into);
    // A channel nobody else watches on; -1 when all are taken.
    int AddTransformChannel();

    // ---- frame
    // Runs one frame of realDeltaTime seconds (see the order in WorldFrame.cpp).
    void Step(float realDeltaTime);
    // Work done ahead of need, whose results nothing sees until they are used (copies made
    // before the frame that places them): step runs at the end of each frame, again and again
    // within the frame's small budget for such work, until it returns true or its owner is
    // destroyed. It runs whether the owner is active or not.
    void AddIdleWork(Component& owner, std::function<bool()> step);
    static constexpr double kIdleWorkBudget = 0.001;  // seconds a frame, all idle work together
    // Calls OnApplicationQuit on every live component and asks the main loop to end.
    void Quit();
    bool QuitRequested() const { return quitRequested_; }

    // ---- scenes
    void SetBuildList(std::vector<std::string> sceneFiles) { buildList_ = std::move(sceneFiles); }
    const std::vector<std::string>& BuildList() const { return buildList_; }
    // Replaces the active scene at the end of the frame.
    void LoadScene(int buildIndex);
    void LoadSceneFile(std::string file);
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(int buildIndex);
    void ReloadActiveScene();
    // Loads now (outside a frame: start-up and tests). False with LastLoadError on failure.
    bool LoadSceneNow(int buildIndex);
    bool LoadSceneFileNow(const std::string& file);
    int ActiveSceneBuildIndex() const { return activeScene_->buildIndex; }
    const Scene& ActiveScene() const { return *activeScene_; }
    const std::string& LastLoadError() const { return lastLoadError_; }
    // Called after every scene switch that the world carries out (e.g. by the headless runner).
    std::function<void(const std::string& error)> onSceneLoadFailed;

private:
    friend class Component;
    friend class Object;
    friend struct LoaderAccess;

    // Places a detached tree built by the loader or copier into the world and activates it.
    void Attach(std::unique_ptr<Object> root, Object* parent);
    // An object that belongs to no scene yet; the loader and copier build trees of these.
    std::unique_ptr<Object> NewDetachedObject(std::string name);
    // Wires a detached child under a detached parent (no callbacks).
    void AdoptDetached(Object& parent, std::unique_ptr<Object> child);

    // ---- what Component and Object call
    void RefreshActivation(Object& object);
    void ComponentEnabledChanged(Component& c);
    void ComponentAdded(Component& c);
    // Each costs in proportion to what the owner itself has running, never the world's total.
    SequenceId StartSequence(Component& owner, Sequence sequence);
    void StopSequence(Component& owner, SequenceId id);
    void StopSequences(Component& owner);
    void Invoke(Component& owner, std::string_view op, float delay, float rate);
    void CancelInvoke(Component& owner, std::string_view op);  // empty: all
    bool IsInvoking(const Component& owner, std::string_view op) const;
    // A component freed with sequences or timed calls still listed (never on the normal paths).
    void ForgetTimers(Component& owner);
    void DetachFromParent(Object& object, Object* newParent);
    void NoteTransformChange(Object& object, std::uint8_t channels);

    struct PendingLoad {
        std::string file;
        int buildIndex = -1;
        std::shared_ptr<AsyncSceneLoad> async;
        std::unique_ptr<SceneBuild> build;  // an asynchronous load under way
        std::unique_ptr<Scene> staged;
    };
    // Objects an asynchronous load builds each frame (a prefab instance counts one).
    static constexpr std::size_t kAsyncObjectsPerFrame = 200;

    void ForEachSystem(const std::function<void(WorldSystem&)>& fn);
    void RunFirstRuns();
    void RunFixedSteps();
    std::int64_t FixedStepTicks() const;
    void WalkTicks(int list, void (Component::*hook)());
    void ResumeSequences();
    void RunInvokes();
    void RunIdleWork();
    void FlushDestroys();
    void ProcessSceneLoads();
    void SwitchToScene(std::unique_ptr<Scene> scene);
    bool LoadNow(const std::string& file, int buildIndex);
    std::unique_ptr<Scene> BuildScene(const std::string& file, int buildIndex, std::string* error);
    // The file of a load by build index (or the file itself); empty with an error when the
    // index is not in the build list.
    std::string SceneFileOf(const std::string& file, int buildIndex, std::string* error) const;
    std::unique_ptr<Scene> StageScene(std::vector<std::unique_ptr<Object>> roots,
                                      std::vector<std::string>& errors, const std::string& file,
                                      int buildIndex, std::string* error);
    // One frame's piece of an asynchronous load; true once it is staged or has failed.
    bool BuildAsync(PendingLoad& p);
    void ActivateComponent(Component& c);
    void StartRunning(Component& c);
    void StopRunning(Component& c, bool objectDeactivated);
    void SetHierarchyActive(Object& object, bool active);
    void MarkLive(Object& root);  // the tree now belongs to a running scene
    void DestroyTree(Object& object);
    void AddTick(Component& c, int list);
    void RemoveTick(Component& c, int list);
    void SetSequenceClock();
    void EndSequence(SequenceSlot& slot);  // unlinks, destroys and erases it
    std::vector<std::unique_ptr<Object>>& RootsOf(const Object& object);

    // First, so that it outlives every object that counts itself in and out.
    std::size_t objectCount_ = 0;
    Time time_;
    SequenceClock clock_;  // what the waits of this world's sequences read
    std::shared_ptr<Assets> assets_;
    std::unique_ptr<Preferences> prefs_;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> systems_;
    std::unordered_map<std::type_index, WorldSystem*> systemByType_;
    struct StateBase {
        virtual ~StateBase() = default;
    };
    template <class T>
    struct StateOf final : StateBase {
        T value{};
    };
    std::unordered_map<std::type_index, std::unique_ptr<StateBase>> states_;

    std::unique_ptr<Scene> activeScene_;
    Scene survivors_;
    std::vector<std::string> buildList_;
    std::vector<PendingLoad> pendingLoads_;
    std::string lastLoadError_;

    std::vector<Component*> ticks_[3];
    bool ticksDirty_[3] = {false, false, false};
    std::vector<Ref<Component>> firstRuns_;
    std::vector<Ref<Component>> firstRunsNow_;  // the ones RunFirstRuns is calling
    std::list<SequenceSlot> sequences_;
    SequenceId nextSequenceId_ = 1;
    std::list<InvokeSlot> invokes_;
    struct IdleWork {
        Ref<Component> owner;
        std::function<bool()> step;
    };
    std::vector<IdleWork> idleWork_;
    std::vector<IdleWork> idleWorkAdded_;
    std::size_t nextIdleWork_ = 0;
    std::vector<Ref<Object>> pendingDestroyObjects_;
    std::vector<Ref<Component>> pendingDestroyComponents_;
    std::vector<std::unique_ptr<Object>> graveyard_;  // destroyed at once, freed at frame end
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    bool quitRequested_ = false;
    std::vector<Ref<Object>> transformChanges_[kTransformChannels];
    int transformChannels_ = 1;  // channel 0 is the physics'
};

// Lets the scene and prefab loaders build a tree outside the world and then place it, without
// making these steps part of what game code may call.
struct LoaderAccess {
    static std::unique_ptr<Object> NewDetachedObject(World& world, std::string name) {
        return world.NewDetachedObject(std::move(name));
    }
    static void AdoptDetached(World& world, Object& parent, std::unique_ptr<Object> child) {
        world.AdoptDetached(parent, std::move(child));
    }
    static void Attach(World& world, std::unique_ptr<Object> root, Object* parent) {
        world.Attach(std::move(root), parent);
    }
};

// One system per type: a second one of a type already present is refused (components may hold
// the first), and the first is returned. Tests add their recording services before the defaults.
template <class T>
T* World::AddSystem(std::unique_ptr<T> system) {
    const std::type_index type(typeid(T));
    if (auto it = systemByType_.find(type); it != systemByType_.end())
        return static_cast<T*>(it->second);
    T* raw = system.get();
    systemByType_[type] = raw;
    systems_.emplace_back(type, std::move(system));
    static_cast<WorldSystem*>(raw)->Attached(*this);
    return raw;
}

template <class T>
T& World::State() {
    auto& slot = states_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<StateOf<T>>();
    return static_cast<StateOf<T>&>(*slot).value;
}

template <class T>
T* World::GetSystem() const {
    auto it = systemByType_.find(std::type_index(typeid(T)));
    return it == systemByType_.end() ? nullptr : static_cast<T*>(it->second);
}

template <class T>
T* World::FindFirst(bool includeInactive) const {
    T* found = nullptr;
    auto visit = [&](const std::vector<std::unique_ptr<Object>>& roots) {
        for (const auto& r : roots) {
            if (found) return;
            found = r->template GetComponentInChildren<T>(includeInactive);
        }
    };
    visit(activeScene_->roots);
    if (!found) visit(survivors_.roots);
    return found;
}

template <class T>
std::vector<T*> World::FindAll(bool includeInactive) const {
    std::vector<T*> out;
    const std::vector<std::unique_ptr<Object>>* all[] = {&activeScene_->roots, &survivors_.roots};
    for (const auto* roots : all)
        for (const auto& r : *roots)
            for (T* t : r->template GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

}  // namespace furrow
