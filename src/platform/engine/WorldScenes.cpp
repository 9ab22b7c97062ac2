/*
 * Queues scene changes and carries them out near the end of a frame, or at once through LoadNow.
 * Both ways turn a build index into a file, build the object tree outside the world and pass it to
 * SwitchToScene only if it built without errors, so a failed load leaves the running scene alone.
 * Asynchronous loads stay in pendingLoads_ from frame to frame, first while BuildAsync works
 * through the file, then while activation is held back.
 */
#include "platform/engine/World.h"

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/WorldDetail.h"

namespace furrow {

// ---------------------------------------------------------------- scenes

void World::LoadScene(int buildIndex) {
    PendingLoad p;
    // Only the index is stored; it is looked up when the queue is processed, so a bad one is
    // reported then and not to this caller.
    p.buildIndex = buildIndex;
    pendingLoads_.push_back(std::move(p));
}

void World::LoadSceneFile(std::string file) {
    PendingLoad p;
    p.file = std::move(file);
    pendingLoads_.push_back(std::move(p));
}

std::shared_ptr<AsyncSceneLoad> World::LoadSceneAsync(int buildIndex) {
    PendingLoad p;
    p.buildIndex = buildIndex;
    p.async = std::make_shared<AsyncSceneLoad>();
    // Taken before p is moved into the queue. Caller and queue share this object, which is how
    // progress gets out and the activation flag gets in.
    auto op = p.async;
    pendingLoads_.push_back(std::move(p));
    return op;
}

void World::ReloadActiveScene() {
    if (activeScene_->buildIndex >= 0)
        LoadScene(activeScene_->buildIndex);
    else if (!activeScene_->file.empty())
        LoadSceneFile(activeScene_->file);
}

std::string World::SceneFileOf(const std::string& file, int buildIndex, std::string* error) const {
    // An index of 0 or more wins over the file. With three scenes listed, 0 to 2 pass and 3 is an
    // error.
    if (buildIndex < 0) return file;
    if (buildIndex >= static_cast<int>(buildList_.size())) {
        *error = "scene build index " + std::to_string(buildIndex) + " is not in the build list (" +
                 std::to_string(buildList_.size()) + " scenes)";
        return {};
    }
    return buildList_[static_cast<std::size_t>(buildIndex)];
}

std::unique_ptr<Scene> World::BuildScene(const std::string& fileIn, int buildIndex,
                                         std::string* error) {
    const std::string file = SceneFileOf(fileIn, buildIndex, error);
    if (file.empty() && buildIndex >= 0) return nullptr;
    std::vector<std::string> errors;
    auto roots = BuildSceneTree(*this, file, errors);
    return StageScene(std::move(roots), errors, file, buildIndex, error);
}

std::unique_ptr<Scene> World::StageScene(std::vector<std::unique_ptr<Object>> roots,
                                         std::vector<std::string>& errors, const std::string& file,
                                         int buildIndex, std::string* error) {
    // One error rejects the whole tree; the messages are joined one to a line.
    if (!errors.empty()) {
        std::string joined;
        for (const auto& e : errors) joined += (joined.empty() ? "" : "\n") + e;
        *error = joined;
        return nullptr;  // the staged objects die here without a single callback
    }
    auto scene = std::make_unique<Scene>();
    scene->file = file;
    scene->buildIndex = buildIndex;
    scene->roots = std::move(roots);
    return scene;
}

void World::SwitchToScene(std::unique_ptr<Scene> scene) {
    // Leaving a scene (the win screen, say) waits for its writes to be on the disk, and gives
    // a write that failed another try.
    if (prefs_) prefs_->Retry();
    ForEachSystem([&](WorldSystem& s) { s.SceneUnloading(*this); });
    // An empty scene takes over before any destroy callback runs, so root objects those callbacks
    // create land in its list and can be swept up below.
    std::unique_ptr<Scene> old = std::move(activeScene_);
    activeScene_ = std::make_unique<Scene>();
    activeScene_->file = scene->file;
    activeScene_->buildIndex = scene->buildIndex;
    for (std::size_t i = 0; i < old->roots.size(); ++i) DestroyTree(*old->roots[i]);
    // Kept until the end of a frame, since code further up the call stack may still be using these
    // objects.
    for (auto& r : old->roots) graveyard_.push_back(std::move(r));
    // Objects the old scene created during its destroy callbacks die with it too.
    for (std::size_t i = 0; i < activeScene_->roots.size(); ++i)
        DestroyTree(*activeScene_->roots[i]);
    for (auto& r : activeScene_->roots) graveyard_.push_back(std::move(r));
    activeScene_->roots.clear();
    pendingDestroyObjects_.clear();
    pendingDestroyComponents_.clear();

    std::vector<Object*> roots;
    for (auto& r : scene->roots) roots.push_back(r.get());
    // Every root is placed and marked live before the first is activated, so a callback on one
    // root can already find the others.
    for (auto& r : scene->roots) {
        Object* raw = r.get();
        activeScene_->roots.push_back(std::move(r));
        MarkLive(*raw);
    }
    // Activating one root may destroy a later one; its Ref then tests false and it is skipped.
    for (Object* r : roots)
        if (Ref<Object>(r)) RefreshActivation(*r);
}

bool World::LoadNow(const std::string& file, int buildIndex) {
    std::string error;
    auto scene = BuildScene(file, buildIndex, &error);
    if (!scene) {
        lastLoadError_ = error;
        Log::Error(error);
        return false;
    }
    lastLoadError_.clear();
    SwitchToScene(std::move(scene));
    return true;
}

bool World::LoadSceneNow(int buildIndex) {
    return LoadNow({}, buildIndex);
}

bool World::LoadSceneFileNow(const std::string& file) {
    return LoadNow(file, -1);
}

bool World::BuildAsync(PendingLoad& p) {
    if (!p.build) {
        std::string error;
        const std::string file = SceneFileOf(p.file, p.buildIndex, &error);
        if (file.empty() && p.buildIndex >= 0) {
            p.async->error_ = error;
            // True with nothing staged means failure; ProcessSceneLoads reads the error from the
            // handle.
            return true;
        }
        p.file = file;
        p.build = std::make_unique<SceneBuild>(*this, file);
    }
    p.build->Step(kAsyncObjectsPerFrame);
    // A build that is half done shows as 0.45.
    p.async->progress_ = 0.9f * p.build->Progress();
    if (!p.build->Done()) return false;
    std::vector<std::string> errors;
    auto roots = p.build->TakeRoots(errors);
    p.build.reset();
    std::string error;
    p.staged = StageScene(std::move(roots), errors, p.file, p.buildIndex, &error);
    if (!p.staged) p.async->error_ = error;
    return true;
}

void World::ProcessSceneLoads() {
    if (pendingLoads_.empty()) return;
    // The queue is emptied first, so loads requested by callbacks during a switch wait for the
    // next call and cannot disturb this loop.
    auto loads = std::move(pendingLoads_);
    pendingLoads_.clear();
    for (auto& p : loads) {
        // A tree already staged skips the build, so a held load only has its flag checked again.
        if (p.async && !p.staged && !BuildAsync(p)) {
            pendingLoads_.push_back(std::move(p));  // more of it next frame
            continue;
        }
        if (!p.staged) {
            std::string error = p.async ? p.async->error_ : std::string();
            if (!p.async) p.staged = BuildScene(p.file, p.buildIndex, &error);
            if (!p.staged) {
                lastLoadError_ = error;
                Log::Error(error);
                if (p.async) {
                    p.async->error_ = error;
                    p.async->done_ = true;
                }
                if (onSceneLoadFailed) onSceneLoadFailed(error);
                continue;
            }
            if (p.async) p.async->progress_ = 0.9f;
        }
        if (p.async && !p.async->allowActivation_) {
            // Later loads in the queue still go ahead meanwhile.
            pendingLoads_.push_back(std::move(p));  // held back until allowed
            continue;
        }
        lastLoadError_.clear();
        SwitchToScene(std::move(p.staged));
        // Set after the switch, so callbacks run by it still see the load as not done.
        if (p.async) {
            p.async->progress_ = 1.0f;
            p.async->done_ = true;
        }
    }
}

}  // namespace furrow
