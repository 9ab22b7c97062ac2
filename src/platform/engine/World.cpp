/*
 * Keeps the tree of objects, switches components on and off with it, and takes both apart again.
 * Attach links a detached tree in, marks it live and hands it to activation, which works through
 * an object's components and then its children. Running components sit in tick lists that
 * WalkTicks calls and compacts. Destroy queues a request, and FlushDestroys carries it out through
 * DestroyImmediate, which unlinks at once but parks the memory in a graveyard. Callbacks can
 * re-enter this code, so state flags are set before a call and tested again after it.
 */
#include "platform/engine/World.h"

#include <algorithm>

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/WorldDetail.h"

// The object tree, activation and deferred destroys (the frame, timers and scene loading: the
// other World*.cpp files).

namespace furrow {

using world_detail::kFixed;
using world_detail::kFrame;
using world_detail::kLate;

World::World() : World(std::make_shared<Assets>(".")) {}

World::World(std::shared_ptr<Assets> assets)
    : assets_(std::move(assets)), activeScene_(std::make_unique<Scene>()) {
    SetSequenceClock();
}

// The order matters: callbacks run while the tree, systems, preferences and states all still
// exist, and objects are freed before the systems, so component destructors can still reach those.
// The destroy loop goes by index because a callback may add roots.
World::~World() {
    idleWork_.clear();
    idleWorkAdded_.clear();
    std::vector<std::unique_ptr<Object>>* all[] = {&activeScene_->roots, &survivors_.roots};
    for (auto* roots : all)
        for (std::size_t i = 0; i < roots->size(); ++i) DestroyTree(*(*roots)[i]);
    for (auto& s : sequences_)
        if (s.top) s.top.destroy();
    sequences_.clear();
    componentGraveyard_.clear();
    graveyard_.clear();
    activeScene_->roots.clear();
    survivors_.roots.clear();
    while (!systems_.empty()) systems_.pop_back();  // newest first: later systems use earlier ones
    // Closing the store may report a last failed save into the world's state: before it goes.
    prefs_.reset();
    states_.clear();
}

Preferences& World::Prefs() {
    if (!prefs_) {
        Log::Warning("Preferences: no store was opened; using one that lives in memory");
        prefs_ = Preferences::InMemory();
    }
    return *prefs_;
}

void World::SetPreferences(std::unique_ptr<Preferences> prefs) {
    prefs_ = std::move(prefs);
}

// ---------------------------------------------------------------- objects

std::unique_ptr<Object> World::NewDetachedObject(std::string name) {
    return std::unique_ptr<Object>(new Object(*this, std::move(name)));
}

Object* World::CreateObject(std::string name, Object* parent) {
    auto o = NewDetachedObject(std::move(name));
    Object* raw = o.get();
    Attach(std::move(o), parent);
    return raw;
}

// The survivor flag counts only on a root, so the search climbs to the top first; asking a child
// directly could name the wrong list.
std::vector<std::unique_ptr<Object>>& World::RootsOf(const Object& object) {
    const Object* root = &object;
    while (root->parent_) root = root->parent_;
    return root->survivor_ ? survivors_.roots : activeScene_->roots;
}

// Covers inactive objects too: live means being part of the world, not being active. The explicit
// stack keeps deep trees from using up the call stack.
void World::MarkLive(Object& root) {
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->live_ = true;
        for (auto& c : o->children_) stack.push_back(c.get());
    }
}

void World::Attach(std::unique_ptr<Object> root, Object* parent) {
    Object* raw = root.get();
    raw->parent_ = parent;
    if (parent)
        parent->children_.push_back(std::move(root));
    else
        activeScene_->roots.push_back(std::move(root));
    raw->worldDirty_ = false;
    raw->MarkTransformDirty();
    // Under a parent that is still detached, nothing is marked or activated yet. When the top of
    // that tree is attached later, MarkLive reaches this object through its parent.
    if (parent && !parent->live_) return;
    // Must precede the refresh, which ignores objects that are not live.
    MarkLive(*raw);
    RefreshActivation(*raw);
}

void World::DetachFromParent(Object& object, Object* newParent) {
    auto& from = object.parent_ ? object.parent_->children_ : RootsOf(object);
    // Read before the parent link changes, since Root() climbs those links.
    const bool survivor = object.Root()->survivor_;
    std::unique_ptr<Object> holder;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == &object) {
            // The holder owns the object between the two lists; erasing the entry without it would
            // free the object and its children.
            holder = std::move(*it);
            from.erase(it);
            break;
        }
    if (!holder) return;
    object.parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(std::move(holder));
    } else {
        (survivor ? survivors_.roots : activeScene_->roots).push_back(std::move(holder));
    }
    // The new parent may differ in activity: an active object moved under an inactive one is
    // switched off here, and the reverse switches it on if its own flag allows.
    if (object.live_) RefreshActivation(object);
}

// Works on roots, so a child is first taken out of its parent; its own children come along because
// it owns them. Null and detached objects are ignored.
void World::SurviveSceneLoads(Object* object) {
    if (!object || !object->live_) return;
    if (object->parent_) object->SetParent(nullptr, true);
    if (object->survivor_) return;
    auto& roots = activeScene_->roots;
    for (auto it = roots.begin(); it != roots.end(); ++it)
        if (it->get() == object) {
            // The flag and the list have to change together, because RootsOf picks the list by the
            // flag.
            object->survivor_ = true;
            survivors_.roots.push_back(std::move(*it));
            roots.erase(it);
            return;
        }
}

// The flag makes repeated requests harmless: an object is queued once, however often it is asked
// for. It stays active until the queue is flushed.
void World::Destroy(Object* object) {
    if (!object || object->destroying_ || object->dying_) return;
    object->destroying_ = true;
    pendingDestroyObjects_.emplace_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->destroyRequested_ || component->destroyed_) return;
    component->destroyRequested_ = true;
    pendingDestroyComponents_.emplace_back(component);
}

// Deactivates the whole subtree first, so running components get OnDisabled before OnDestroyed,
// then destroys this object's components before those of its children. Nothing is unlinked or
// freed here; that is left to the caller. The dying flag stops a callback from starting the same
// teardown again and keeps the object from being reactivated.
void World::DestroyTree(Object& object) {
    if (object.dying_) return;
    object.dying_ = true;
    if (object.activeInHierarchy_) SetHierarchyActive(object, false);
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroyed_) continue;
        StopSequences(c);
        CancelInvoke(c, {});
        c.destroyed_ = true;
        // A component whose object was never active got no OnCreated, so it gets no OnDestroyed
        // either.
        if (c.created_) c.OnDestroyed();
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) DestroyTree(*object.children_[i]);
    for (auto& c : object.components_) c->Invalidate();
    object.Invalidate();
    object.live_ = false;
}

void World::DestroyImmediate(Object* object) {
    // Tests dying, not destroying: an object queued by Destroy carries the latter and must still
    // get through when the queue is flushed.
    if (!object || object->dying_) return;
    DestroyTree(*object);
    // The object may still be on the call stack (its own callback asked for this): unlink it
    // now, free it at the end of the frame.
    auto& from = object->parent_ ? object->parent_->children_ : RootsOf(*object);
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == object) {
            graveyard_.push_back(std::move(*it));
            from.erase(it);
            break;
        }
}

void World::DestroyImmediate(Component* c) {
    if (!c || c->destroyed_) return;
    if (c->running_) StopRunning(*c, true);
    // Needed even after StopRunning: a component that was merely disabled is not running, yet may
    // still have sequences and timed calls.
    StopSequences(*c);
    CancelInvoke(*c, {});
    c->destroyed_ = true;
    if (c->created_) c->OnDestroyed();
    c->Invalidate();
    auto& v = c->object_->components_;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == c) {
            componentGraveyard_.push_back(std::move(*it));
            v.erase(it);
            break;
        }
}

void World::ForEachObject(const std::function<void(Object&)>& fn, bool includeInactive) const {
    // Collect first: fn may create or destroy objects; those destroyed meanwhile are skipped.
    std::vector<Ref<Object>> refs;
    std::vector<Object*> stack;
    const std::vector<std::unique_ptr<Object>>* all[] = {&activeScene_->roots, &survivors_.roots};
    for (const auto* roots : all)
        for (const auto& r : *roots) {
            stack.assign(1, r.get());
            while (!stack.empty()) {
                Object* o = stack.back();
                stack.pop_back();
                if (!includeInactive && !o->activeInHierarchy_) continue;
                refs.emplace_back(o);
                // Pushed in reverse so the first child is popped first. With A holding B and C,
                // and B holding D, the order is A, B, D, C. Skipping an inactive object skips its
                // subtree, which is inactive as well.
                for (auto c = o->children_.rbegin(); c != o->children_.rend(); ++c)
                    stack.push_back(c->get());
            }
        }
    for (auto& r : refs)
        if (Object* o = r.Get()) fn(*o);
}

std::vector<Object*> World::FindObjectsWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    ForEachObject(
        [&](Object& o) {
            if (o.CompareTag(tag)) out.push_back(&o);
        },
        false);
    return out;
}

// Gives the first match in tree order, the active scene before the survivors, and null if no
// active object has the name.
Object* World::FindObject(std::string_view name) const {
    Object* found = nullptr;
    ForEachObject(
        [&](Object& o) {
            if (!found && o.Name() == name) found = &o;
        },
        false);
    return found;
}

std::vector<Ref<Object>> World::TakeTransformChanges() {
    std::vector<Ref<Object>> out;
    TakeTransformChanges(0, out);
    return out;
}

// Empties one channel into the caller's vector and leaves that vector's old storage behind for the
// next changes. An unknown channel gives an empty result. Entries may refer to objects destroyed
// since, so test each before use.
void World::TakeTransformChanges(int channel, std::vector<Ref<Object>>& into) {
    into.clear();
    if (channel < 0 || channel >= kTransformChannels) return;
    into.swap(transformChanges_[channel]);
    const auto bit = static_cast<std::uint8_t>(1u << channel);
    // Clears this channel's bit alone: for channel 2 the bit is 4, and marks for other channels
    // stay.
    for (auto& r : into)
        if (Object* o = r.Get()) o->transformQueued_ &= static_cast<std::uint8_t>(~bit);
}

int World::AddTransformChannel() {
    return transformChannels_ < kTransformChannels ? transformChannels_++ : -1;
}

// The argument is a bit mask: 5 queues the object on channels 0 and 2. Duplicates are not looked
// for here.
void World::NoteTransformChange(Object& object, std::uint8_t channels) {
    for (int c = 0; c < kTransformChannels; ++c)
        if ((channels >> c) & 1u) transformChanges_[c].emplace_back(&object);
}

// ---------------------------------------------------------------- activation

void World::RefreshActivation(Object& o) {
    if (!o.live_ || o.dying_) return;
    const bool should = o.activeSelf_ && (!o.parent_ || o.parent_->activeInHierarchy_);
    if (should != o.activeInHierarchy_) SetHierarchyActive(o, should);
}

void World::SetHierarchyActive(Object& o, bool active) {
    o.activeInHierarchy_ = active;
    // Index loops: callbacks may add components or children, or flip this object back.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        // A callback flipped the object, and the nested call has already dealt with the rest;
        // going on would undo the newer state.
        if (o.activeInHierarchy_ != active) return;
        Component& c = *o.components_[i];
        if (active) {
            ActivateComponent(c);
        } else if (c.running_) {
            StopRunning(c, true);
        } else {
            // Disabling a component alone leaves its sequences and timed calls going; they end
            // here, when its object goes inactive.
            StopSequences(c);
            CancelInvoke(c, {});
        }
    }
    for (std::size_t i = 0; i < o.children_.size(); ++i) {
        if (o.activeInHierarchy_ != active) return;
        Object& child = *o.children_[i];
        const bool should = child.activeSelf_ && o.activeInHierarchy_ && !child.dying_;
        if (should != child.activeInHierarchy_) SetHierarchyActive(child, should);
    }
}

// OnCreated runs once, on the first activation of the object, even if the component is disabled.
// It may disable, destroy or already start the component, hence the full test afterwards.
void World::ActivateComponent(Component& c) {
    if (c.destroyed_) return;
    if (!c.created_) {
        c.created_ = true;
        c.OnCreated();
    }
    if (c.enabled_ && !c.running_ && !c.destroyed_ && c.object_->activeInHierarchy_)
        StartRunning(c);
}

void World::StartRunning(Component& c) {
    // Set before the callback, so that disabling the component inside OnEnabled is seen as a stop.
    c.running_ = true;
    c.OnEnabled();
    if (!c.running_) return;  // OnEnabled turned it off again
    if (c.ticks_ & TickFrame) AddTick(c, kFrame);
    if (c.ticks_ & TickFixed) AddTick(c, kFixed);
    if (c.ticks_ & TickLate) AddTick(c, kLate);
    // The first run is queued once, however often the component is switched off and on; until it
    // is done, WalkTicks passes the component over.
    if (!c.firstRunDone_ && !c.firstRunQueued_) {
        c.firstRunQueued_ = true;
        firstRuns_.emplace_back(&c);
    }
}

// With objectDeactivated false, only the ticks stop, while sequences and timed calls carry on.
void World::StopRunning(Component& c, bool objectDeactivated) {
    c.running_ = false;
    for (int l = 0; l < 3; ++l) RemoveTick(c, l);
    if (objectDeactivated) {
        StopSequences(c);
        CancelInvoke(c, {});
    }
    c.OnDisabled();
}

// On an inactive object the change has no effect yet; the next activation reads the enabled flag.
void World::ComponentEnabledChanged(Component& c) {
    if (c.destroyed_ || !c.object_->activeInHierarchy_) return;
    if (c.enabled_ && !c.running_)
        ActivateComponent(c);
    else if (!c.enabled_ && c.running_)
        StopRunning(c, false);
}

void World::ComponentAdded(Component& c) {
    if (c.object_->activeInHierarchy_) ActivateComponent(c);
}

void World::AddTick(Component& c, int list) {
    if (c.tickSlot_[list] >= 0) return;
    c.tickSlot_[list] = static_cast<int>(ticks_[list].size());
    ticks_[list].push_back(&c);
}

// Leaves a hole instead of erasing, because a walk over this list may be under way and the other
// components' slots must stay valid.
void World::RemoveTick(Component& c, int list) {
    const int slot = c.tickSlot_[list];
    if (slot < 0) return;
    ticks_[list][static_cast<std::size_t>(slot)] = nullptr;
    c.tickSlot_[list] = -1;
    ticksDirty_[list] = true;
}

void World::WalkTicks(int list, void (Component::*hook)()) {
    auto& v = ticks_[list];
    const std::size_t n = v.size();  // components added meanwhile wait for the next frame
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = v[i];
        if (c && c->firstRunDone_) (c->*hook)();
    }
    if (!ticksDirty_[list]) return;
    // Closes the holes in order and renumbers the slots: A, null, B becomes A, B, with B moving
    // from slot 2 to 1.
    std::size_t out = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (Component* c = v[i]) {
            c->tickSlot_[list] = static_cast<int>(out);
            v[out++] = c;
        }
    v.resize(out);
    ticksDirty_[list] = false;
}

// ---------------------------------------------------------------- destroys

void World::FlushDestroys() {
    // Destroy callbacks may ask for more; keep going until nothing is left, within bounds: a
    // callback that always asks for another destroy would otherwise hold the frame for ever.
    constexpr int kRounds = 64;
    for (int round = 0; round < kRounds; ++round) {
        if (pendingDestroyComponents_.empty() && pendingDestroyObjects_.empty()) return;
        // The queue is taken out before any callback runs, so new requests land in an empty one
        // and wait for the next round. References to things already destroyed come back null and
        // are ignored.
        auto comps = std::move(pendingDestroyComponents_);
        pendingDestroyComponents_.clear();
        for (auto& r : comps) DestroyImmediate(r.Get());
        auto objs = std::move(pendingDestroyObjects_);
        pendingDestroyObjects_.clear();
        for (auto& r : objs) DestroyImmediate(r.Get());
    }
    if (pendingDestroyComponents_.empty() && pendingDestroyObjects_.empty()) return;
    Log::Warning("Destroy: destroy callbacks still asked for " +
                 std::to_string(pendingDestroyObjects_.size() + pendingDestroyComponents_.size()) +
                 " more after " + std::to_string(kRounds) +
                 " rounds; those wait for the next frame");
}

}  // namespace furrow
