#include "platform/engine/World.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneFile.h"

namespace furrow {
namespace {

// Every live world, oldest first; the current one is the one that stepped last, else the newest.
std::vector<World*>& LiveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}
World* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-7;  // timed calls compare seconds
enum TickList { kFrame = 0, kFixed = 1, kLate = 2 };

void LogSequenceError(Sequence::Handle top) {
    const std::exception_ptr& e = top.promise().error;
    if (!e) return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        Log::Error(std::string("A sequence ended with an error: ") + ex.what());
    } catch (...) {
        Log::Error("A sequence ended with an error");
    }
}

}  // namespace

World::World() : World(std::make_shared<Assets>(".")) {}

World::World(std::shared_ptr<Assets> assets)
    : assets_(std::move(assets)), activeScene_(std::make_unique<Scene>()) {
    LiveWorlds().push_back(this);
    g_current = this;
    SetSequenceClock();
}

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
    std::erase(LiveWorlds(), this);
    if (g_current == this) g_current = LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

World* World::Current() {
    return g_current;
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

std::vector<std::unique_ptr<Object>>& World::RootsOf(const Object& object) {
    const Object* root = &object;
    while (root->parent_) root = root->parent_;
    return root->survivor_ ? survivors_.roots : activeScene_->roots;
}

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
    if (parent && !parent->live_) return;
    MarkLive(*raw);
    RefreshActivation(*raw);
}

void World::DetachFromParent(Object& object, Object* newParent) {
    auto& from = object.parent_ ? object.parent_->children_ : RootsOf(object);
    const bool survivor = object.Root()->survivor_;
    std::unique_ptr<Object> holder;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == &object) {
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
    if (object.live_) RefreshActivation(object);
}

void World::SurviveSceneLoads(Object* object) {
    if (!object || !object->live_) return;
    if (object->parent_) object->SetParent(nullptr, true);
    if (object->survivor_) return;
    auto& roots = activeScene_->roots;
    for (auto it = roots.begin(); it != roots.end(); ++it)
        if (it->get() == object) {
            object->survivor_ = true;
            survivors_.roots.push_back(std::move(*it));
            roots.erase(it);
            return;
        }
}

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
        if (c.created_) c.OnDestroyed();
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) DestroyTree(*object.children_[i]);
    for (auto& c : object.components_) c->Invalidate();
    object.Invalidate();
    object.live_ = false;
}

void World::DestroyImmediate(Object* object) {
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

void World::TakeTransformChanges(int channel, std::vector<Ref<Object>>& into) {
    into.clear();
    if (channel < 0 || channel >= kTransformChannels) return;
    into.swap(transformChanges_[channel]);
    const auto bit = static_cast<std::uint8_t>(1u << channel);
    for (auto& r : into)
        if (Object* o = r.Get()) o->transformQueued_ &= static_cast<std::uint8_t>(~bit);
}

int World::AddTransformChannel() {
    return transformChannels_ < kTransformChannels ? transformChannels_++ : -1;
}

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
        if (o.activeInHierarchy_ != active) return;
        Component& c = *o.components_[i];
        if (active) {
            ActivateComponent(c);
        } else if (c.running_) {
            StopRunning(c, true);
        } else {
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
    c.running_ = true;
    c.OnEnabled();
    if (!c.running_) return;  // OnEnabled turned it off again
    if (c.ticks_ & TickFrame) AddTick(c, kFrame);
    if (c.ticks_ & TickFixed) AddTick(c, kFixed);
    if (c.ticks_ & TickLate) AddTick(c, kLate);
    if (!c.firstRunDone_ && !c.firstRunQueued_) {
        c.firstRunQueued_ = true;
        firstRuns_.emplace_back(&c);
    }
}

void World::StopRunning(Component& c, bool objectDeactivated) {
    c.running_ = false;
    for (int l = 0; l < 3; ++l) RemoveTick(c, l);
    if (objectDeactivated) {
        StopSequences(c);
        CancelInvoke(c, {});
    }
    c.OnDisabled();
}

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
    std::size_t out = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (Component* c = v[i]) {
            c->tickSlot_[list] = static_cast<int>(out);
            v[out++] = c;
        }
    v.resize(out);
    ticksDirty_[list] = false;
}

// ---------------------------------------------------------------- frame

void World::ForEachSystem(const std::function<void(WorldSystem&)>& fn) {
    // By index: a hook may add a system; it joins from the next hook on.
    for (std::size_t i = 0; i < systems_.size(); ++i) fn(*systems_[i].second);
}

// One frame, in this order:
//   1. input and pointer events            (systems' Input)
//   2. first runs                          (components enabled since the last frame)
//   3. fixed steps, 0..cap of them         (OnFixedStep, then systems' FixedStep: physics,
//                                           trigger enter and leave)
//   4. every-frame update                  (OnFrame)
//   5. timed sequences and timed calls resume
//   6. late update                         (OnLateFrame: cameras)
//   7. animation                           (systems' Animate)
//   8. deferred destroys, then scene loads
//   9. render and audio                    (systems' Present)
//  10. work ahead of need, within its budget (AddIdleWork)
void World::Step(float realDeltaTime) {
    g_current = this;
    realDeltaTime = std::max(0.0f, realDeltaTime);
    ++time_.frameCount_;
    time_.unscaledDeltaTime_ = realDeltaTime;
    // The clock counts the frame's seconds as whole ticks, rounded once, so waits and fixed
    // steps land on the frame they should however many frames they span.
    const std::int64_t real = Time::ToTicks(realDeltaTime);
    time_.deltaTime_ = std::min(realDeltaTime, time_.maximumDeltaTime_) * time_.timeScale_;
    std::int64_t scaled = Time::ToTicks(time_.deltaTime_);
    // Never more game time than this frame's fixed steps can run: a frame too long for them
    // slows the whole game down alike, so physics and the clocks never part (a countdown that
    // ran on while the tractors stood still would decide a level by the frame rate).
    if (time_.timeScale_ > 0.0f) {
        const std::int64_t step = FixedStepTicks();
        const std::int64_t room =
            step * time_.maxFixedSteps_ + (step - 1) - time_.fixedAccumulator_;
        if (scaled > room) {
            scaled = std::max<std::int64_t>(0, room);
            time_.deltaTime_ = static_cast<float>(Time::ToSeconds(scaled));
        }
    }
    time_.deltaTicks_ = scaled;
    time_.realTicks_ = Time::AddTicks(time_.realTicks_, real);
    time_.timeTicks_ = Time::AddTicks(time_.timeTicks_, scaled);
    time_.realTime_ = Time::ToSeconds(time_.realTicks_);
    time_.time_ = Time::ToSeconds(time_.timeTicks_);
    SetSequenceClock();

    ForEachSystem([&](WorldSystem& s) { s.Input(*this); });
    RunFirstRuns();
    RunFixedSteps();
    WalkTicks(kFrame, &Component::OnFrame);
    ResumeSequences();
    RunInvokes();
    WalkTicks(kLate, &Component::OnLateFrame);
    ForEachSystem([&](WorldSystem& s) { s.Animate(*this); });
    FlushDestroys();
    ProcessSceneLoads();
    FlushDestroys();
    ForEachSystem([&](WorldSystem& s) { s.Present(*this); });
    if (prefs_) prefs_->Poll();
    componentGraveyard_.clear();
    graveyard_.clear();
    RunIdleWork();
}

void World::AddIdleWork(Component& owner, std::function<bool()> step) {
    if (owner.destroyed_ || !step) return;
    // Joins at the next walk: a step may add work while it runs.
    idleWorkAdded_.push_back({Ref<Component>(&owner), std::move(step)});
}

// Turn about, each piece of work a step at a time, until the budget is spent; at least one step
// a frame, so that work goes on however slow the clock says the machine is.
void World::RunIdleWork() {
    for (IdleWork& w : idleWorkAdded_) idleWork_.push_back(std::move(w));
    idleWorkAdded_.clear();
    if (idleWork_.empty()) return;
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(kIdleWorkBudget);
    do {
        if (nextIdleWork_ >= idleWork_.size()) nextIdleWork_ = 0;
        IdleWork& work = idleWork_[nextIdleWork_];
        if (!work.owner || work.step())
            idleWork_.erase(idleWork_.begin() + static_cast<std::ptrdiff_t>(nextIdleWork_));
        else
            ++nextIdleWork_;
    } while (!idleWork_.empty() && Clock::now() < end);
}

void World::RunFirstRuns() {
    if (firstRuns_.empty()) return;
    // Those queued meanwhile wait for the next frame; both lists keep their room.
    std::vector<Ref<Component>>& queue = firstRunsNow_;
    queue.swap(firstRuns_);
    for (auto& ref : queue) {
        Component* c = ref.Get();
        if (!c) continue;
        c->firstRunQueued_ = false;
        if (!c->running_ || c->firstRunDone_) continue;
        c->firstRunDone_ = true;
        c->OnFirstRun();
    }
    queue.clear();
}

std::int64_t World::FixedStepTicks() const {
    return std::max<std::int64_t>(1, Time::ToTicks(time_.fixedDeltaTime_));
}

void World::RunFixedSteps() {
    if (time_.timeScale_ <= 0.0f) return;
    const std::int64_t step = FixedStepTicks();
    time_.fixedAccumulator_ += time_.deltaTicks_;
    int steps = 0;
    while (time_.fixedAccumulator_ >= step) {
        if (steps == time_.maxFixedSteps_) {
            // The frame's time was cut to fit the cap; only a fixed step made longer since
            // (or a cap lowered) lands here. Drop the rest rather than spiral.
            time_.fixedAccumulator_ %= step;
            break;
        }
        time_.inFixedStep_ = true;
        WalkTicks(kFixed, &Component::OnFixedStep);
        ForEachSystem([&](WorldSystem& s) { s.FixedStep(*this, time_.fixedDeltaTime_); });
        time_.inFixedStep_ = false;
        time_.fixedAccumulator_ -= step;
        ++steps;
    }
}

void World::Quit() {
    if (quitRequested_) return;  // the quit notification goes out once
    ForEachObject([](Object& o) {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.created_ && !c.destroyed_) c.OnApplicationQuit();
        }
    });
    quitRequested_ = true;
}

// ---------------------------------------------------------------- sequences

void World::SetSequenceClock() {
    clock_.scaledTicks = time_.timeTicks_;
    clock_.realTicks = time_.realTicks_;
    clock_.frame = time_.frameCount_;
}

namespace {

// The owner's list of its timed sequences or calls, threaded through the slots.
template <class Slot>
void LinkToOwner(Slot*& head, Component& owner, Slot& slot) {
    slot.linkedTo = &owner;
    slot.prevOfOwner = nullptr;
    slot.nextOfOwner = head;
    if (head) head->prevOfOwner = &slot;
    head = &slot;
}

template <class Slot>
void UnlinkFromOwner(Slot*& head, Slot& slot) {
    if (slot.prevOfOwner)
        slot.prevOfOwner->nextOfOwner = slot.nextOfOwner;
    else
        head = slot.nextOfOwner;
    if (slot.nextOfOwner) slot.nextOfOwner->prevOfOwner = slot.prevOfOwner;
    slot.linkedTo = nullptr;
    slot.prevOfOwner = slot.nextOfOwner = nullptr;
}

}  // namespace

SequenceId World::StartSequence(Component& owner, Sequence sequence) {
    if (owner.destroyed_ || !owner.object_->live_ || !owner.object_->activeInHierarchy_) {
        Log::Warning("A sequence cannot start on \"" + owner.object_->Path() +
                     "\": the object is inactive");
        return 0;
    }
    Sequence::Handle h = sequence.Release();
    if (!h) return 0;
    SetSequenceClock();
    sequences_.push_back(SequenceSlot{});
    auto it = std::prev(sequences_.end());
    SequenceSlot& slot = *it;
    slot.owner = &owner;
    slot.self = it;
    slot.id = nextSequenceId_++;
    slot.top = slot.leaf = h;
    LinkToOwner(owner.sequences_, owner, slot);
    h.promise().leaf = &slot.leaf;
    h.promise().clock = &clock_;
    const SequenceId id = slot.id;
    slot.running = true;
    slot.leaf.resume();
    slot.running = false;
    if (slot.top.done() || slot.cancelled) {
        if (slot.top.done()) LogSequenceError(slot.top);
        EndSequence(slot);
    }
    return id;
}

void World::EndSequence(SequenceSlot& slot) {
    if (slot.linkedTo) UnlinkFromOwner(slot.linkedTo->sequences_, slot);
    slot.top.destroy();
    sequences_.erase(slot.self);
}

void World::StopSequence(Component& owner, SequenceId id) {
    for (SequenceSlot* s = owner.sequences_; s; s = s->nextOfOwner)
        if (s->id == id) {
            if (s->running) {
                UnlinkFromOwner(owner.sequences_, *s);
                s->cancelled = true;  // ends at its next wait
            } else {
                EndSequence(*s);
            }
            return;
        }
}

void World::StopSequences(Component& owner) {
    while (SequenceSlot* s = owner.sequences_) {
        if (s->running) {
            UnlinkFromOwner(owner.sequences_, *s);
            s->cancelled = true;  // the running one ends at its next wait
        } else {
            EndSequence(*s);
        }
    }
}

void World::ForgetTimers(Component& owner) {
    StopSequences(owner);
    while (InvokeSlot* e = owner.invokes_) {
        e->cancelled = true;
        UnlinkFromOwner(owner.invokes_, *e);
    }
}

void World::ResumeSequences() {
    const SequenceClock& clock = clock_;
    // Sequences started during this walk have larger ids and wait for the next frame. A slot is
    // never erased while it runs, so `it` stays valid across a resume.
    const SequenceId newest = nextSequenceId_ - 1;
    for (auto it = sequences_.begin(); it != sequences_.end();) {
        SequenceSlot& s = *it;
        if (s.id > newest) {
            ++it;
            continue;
        }
        Component* owner = s.owner.Get();
        bool finished = s.cancelled || !owner || !owner->object_->activeInHierarchy_;
        if (!finished) {
            auto& p = s.leaf.promise();
            bool ready = clock.frame > p.afterFrame;
            switch (p.wait) {
                case Sequence::WaitKind::Scaled:
                    ready = ready && clock.scaledTicks >= p.until;
                    break;
                case Sequence::WaitKind::Realtime:
                    ready = ready && clock.realTicks >= p.until;
                    break;
                case Sequence::WaitKind::Until:
                    ready = ready && (!p.predicate || p.predicate());
                    break;
                default:
                    break;
            }
            if (ready) {
                p.wait = Sequence::WaitKind::None;
                s.running = true;
                s.leaf.resume();
                s.running = false;
                finished = s.top.done() || s.cancelled;
                if (s.top.done()) LogSequenceError(s.top);
            }
        }
        // Others may have ended during the resume; this one never does while it runs.
        it = std::next(s.self);
        if (finished) EndSequence(s);
    }
}

void World::Invoke(Component& owner, std::string_view op, float delay, float rate) {
    const TypeInfo* type = owner.Type();
    if (!type || !type->FindOp(op)) {
        Log::Warning("Invoke: \"" + owner.object_->Path() + "\" has no operation \"" +
                     std::string(op) + "\"");
        return;
    }
    if (!owner.object_->activeInHierarchy_) return;
    InvokeSlot& e = invokes_.emplace_back();
    e.owner = &owner;
    e.op = std::string(op);
    e.next = time_.time_ + std::max(0.0f, delay);
    e.rate = rate;
    e.startFrame = time_.frameCount_;
    LinkToOwner(owner.invokes_, owner, e);
}

// Cancelled calls leave the owner's list at once and the world's at its next walk.
void World::CancelInvoke(Component& owner, std::string_view op) {
    for (InvokeSlot* e = owner.invokes_; e;) {
        InvokeSlot* next = e->nextOfOwner;
        if (op.empty() || e->op == op) {
            e->cancelled = true;
            UnlinkFromOwner(owner.invokes_, *e);
        }
        e = next;
    }
}

bool World::IsInvoking(const Component& owner, std::string_view op) const {
    for (const InvokeSlot* e = owner.invokes_; e; e = e->nextOfOwner)
        if (op.empty() || e->op == op) return true;
    return false;
}

void World::RunInvokes() {
    if (invokes_.empty()) return;
    // Calls added meanwhile wait for the next frame; nothing is erased during the walk.
    const auto last = std::prev(invokes_.end());
    for (auto it = invokes_.begin();; ++it) {
        InvokeSlot& e = *it;
        Component* c = e.cancelled ? nullptr : e.owner.Get();
        if (!e.cancelled && !c) e.cancelled = true;  // its owner is gone (and unlinked it)
        if (c && time_.frameCount_ > e.startFrame && time_.time_ + kTimeEpsilon >= e.next) {
            const std::string op = e.op;
            if (e.rate < 0.0f) {
                e.cancelled = true;
                UnlinkFromOwner(c->invokes_, e);
            } else {
                e.next += std::max(e.rate, 1e-4f);
            }
            if (const OpInfo* info = c->Type()->FindOp(op)) info->call(c, {});
        }
        if (it == last) break;
    }
    invokes_.remove_if([](const InvokeSlot& e) { return e.cancelled; });
}

// ---------------------------------------------------------------- destroys and scenes

void World::FlushDestroys() {
    // Destroy callbacks may ask for more; keep going until nothing is left, within bounds: a
    // callback that always asks for another destroy would otherwise hold the frame for ever.
    constexpr int kRounds = 64;
    for (int round = 0; round < kRounds; ++round) {
        if (pendingDestroyComponents_.empty() && pendingDestroyObjects_.empty()) return;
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

void World::LoadScene(int buildIndex) {
    PendingLoad p;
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
    std::unique_ptr<Scene> old = std::move(activeScene_);
    activeScene_ = std::make_unique<Scene>();
    activeScene_->file = scene->file;
    activeScene_->buildIndex = scene->buildIndex;
    for (std::size_t i = 0; i < old->roots.size(); ++i) DestroyTree(*old->roots[i]);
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
    for (auto& r : scene->roots) {
        Object* raw = r.get();
        activeScene_->roots.push_back(std::move(r));
        MarkLive(*raw);
    }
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
            return true;
        }
        p.file = file;
        p.build = std::make_unique<SceneBuild>(*this, file);
    }
    p.build->Step(kAsyncObjectsPerFrame);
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
    auto loads = std::move(pendingLoads_);
    pendingLoads_.clear();
    for (auto& p : loads) {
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
            pendingLoads_.push_back(std::move(p));  // held back until allowed
            continue;
        }
        lastLoadError_.clear();
        SwitchToScene(std::move(p.staged));
        if (p.async) {
            p.async->progress_ = 1.0f;
            p.async->done_ = true;
        }
    }
}

}  // namespace furrow
