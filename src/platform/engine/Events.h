#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace furrow {

// A process-wide multicast list without arguments. Raise calls a snapshot in subscription
// order: a subscriber that joins during a raise is called from the next raise on, one that
// leaves during a raise is not called again, not even later in the same raise.
class StaticEvent {
public:
    using Id = std::uint64_t;

    // owner identifies the subscriber for Unsubscribe(owner); it may be null.
    Id Subscribe(const void* owner, std::function<void()> fn) {
        auto e = std::make_shared<Entry>(Entry{nextId_++, owner, std::move(fn), true});
        entries_.push_back(e);
        return e->id;
    }
    void Unsubscribe(Id id) {
        Remove([&](const Entry& e) { return e.id == id; });
    }
    void Unsubscribe(const void* owner) {
        Remove([&](const Entry& e) { return e.owner == owner; });
    }
    bool HasSubscribers() const { return !entries_.empty(); }
    std::size_t Count() const { return entries_.size(); }
    void Clear() {
        for (auto& e : entries_) e->live = false;
        entries_.clear();
    }
    void Raise() const {
        // A snapshot kept for the next raise (a raise inside a handler takes its own).
        std::vector<std::shared_ptr<Entry>> snapshot = std::move(spare_);
        snapshot.assign(entries_.begin(), entries_.end());
        for (const auto& e : snapshot)
            if (e->live) e->fn();
        snapshot.clear();
        if (snapshot.capacity() > spare_.capacity()) spare_ = std::move(snapshot);
    }

private:
    struct Entry {
        Id id;
        const void* owner;
        std::function<void()> fn;
        bool live;
    };
    template <class Pred>
    void Remove(Pred pred) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (pred(**it)) {
                (*it)->live = false;
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::vector<std::shared_ptr<Entry>> entries_;
    mutable std::vector<std::shared_ptr<Entry>> spare_;
    Id nextId_ = 1;
};

}  // namespace furrow
