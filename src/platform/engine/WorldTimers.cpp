/*
 * Runs work over time on behalf of components: coroutine sequences, and named operations called
 * after a delay, once or repeatedly. A slot sits in a world-wide list, which gives the running
 * order, and in a linked list headed in its owner, so an owner's work is stopped without searching
 * the world. StartSequence runs a body up to its first wait and ResumeSequences continues it once
 * that wait is over; Invoke only records a call, which RunInvokes makes in a later frame. Code run
 * here may stop other work or itself, so running sequences and cancelled calls are first marked,
 * then erased later.
 */
#include "platform/engine/World.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/WorldDetail.h"

namespace furrow {

namespace {

// Absorbs rounding in the sum of frame times: a call due at 2.0 still runs in a frame whose clock
// reads 1.99999995.
constexpr double kTimeEpsilon = 1e-7;  // timed calls compare seconds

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

// ---------------------------------------------------------------- sequences

void World::SetSequenceClock() {
    // StartSequence hands out a pointer to this one clock_, so it is brought up to date before a
    // body first runs.
    clock_.scaledTicks = time_.timeTicks_;
    clock_.realTicks = time_.realTicks_;
    clock_.frame = time_.frameCount_;
}

namespace {

// The owner's list of its timed sequences or calls, threaded through the slots.
template <class Slot>
void LinkToOwner(Slot*& head, Component& owner, Slot& slot) {
    // New slots go in at the head: an owner's list runs newest first, the world's oldest first.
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
    // A null linkedTo tells EndSequence that the slot has already left its owner's list.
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
    // The promise keeps the address of slot.leaf, so the slot must stay in place until
    // EndSequence. Resuming goes through slot.leaf, not the top handle.
    h.promise().leaf = &slot.leaf;
    h.promise().clock = &clock_;
    // Copied now because EndSequence may erase the slot before the return. A body that finishes at
    // once still yields its id, which StopSequence then simply won't find.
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

// Not for a running sequence: destroying a coroutine that is not suspended is undefined behaviour.
// The slot is gone afterwards, so callers must not touch it again.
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
    // Both branches take the head off the owner's list, which is what ends this loop.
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
        // The slot outlives its owner's list until RunInvokes erases it, so it is marked as well
        // as unlinked.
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
        // An inactive object ends its sequences for good; they do not pause and pick up on
        // reactivation.
        bool finished = s.cancelled || !owner || !owner->object_->activeInHierarchy_;
        if (!finished) {
            auto& p = s.leaf.promise();
            // The frame test comes first for every kind of wait: with afterFrame 10 the earliest
            // resume is frame 11, even if the time is already up, and a predicate is not called
            // before then.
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
                // Cleared before the resume, since the body may set its next wait while it runs.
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
    // A negative delay counts as 0. Even then the call waits for a later frame, because RunInvokes
    // requires frameCount_ to have passed startFrame.
    e.next = time_.time_ + std::max(0.0f, delay);
    e.rate = rate;
    e.startFrame = time_.frameCount_;
    LinkToOwner(owner.invokes_, owner, e);
}

// Cancelled calls leave the owner's list at once and the world's at its next walk.
void World::CancelInvoke(Component& owner, std::string_view op) {
    for (InvokeSlot* e = owner.invokes_; e;) {
        // Read before unlinking, which clears nextOfOwner.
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
        // Only the owner's existence is checked here, not whether its object is active; Invoke
        // checks that when the call is made.
        if (c && time_.frameCount_ > e.startFrame && time_.time_ + kTimeEpsilon >= e.next) {
            const std::string op = e.op;
            // A negative rate means a single call. It is unlinked before the operation runs, so
            // the operation sees IsInvoking false for it and may schedule itself again.
            if (e.rate < 0.0f) {
                e.cancelled = true;
                UnlinkFromOwner(c->invokes_, e);
            } else {
                // Steps from the due time, not from now, so the rhythm does not drift. After a
                // long frame the backlog is worked off one call per frame: due at 1.0 with rate
                // 0.5, a frame at 2.2 calls once and leaves 1.5 due.
                e.next += std::max(e.rate, 1e-4f);
            }
            if (const OpInfo* info = c->Type()->FindOp(op)) info->call(c, {});
        }
        if (it == last) break;
    }
    invokes_.remove_if([](const InvokeSlot& e) { return e.cancelled; });
}

}  // namespace furrow
