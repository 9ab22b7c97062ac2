#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace furrow {

namespace events_detail {

struct Entry {
    std::uint64_t id;
    std::function<void()> fn;
    bool live;
};

// An event's subscribers; shared so that a subscription can outlive its event.
struct List {
    std::vector<std::shared_ptr<Entry>> entries;
    std::uint64_t nextId = 1;

    template <class Pred>
    void Remove(Pred pred) {
        for (auto it = entries.begin(); it != entries.end();) {
            if (pred(**it)) {
                (*it)->live = false;
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }
};

}  // namespace events_detail

// An owned subscription: it leaves its event when it is reset, replaced or destroyed, so a
// subscriber that dies never leaves a call to its dead self behind. Move-only; a default one
// holds nothing. It may outlive its event.
class Subscription {
public:
    Subscription() = default;
    ~Subscription() { Reset(); }
    Subscription(Subscription&& other) noexcept : list_(std::move(other.list_)), id_(other.id_) {
        other.id_ = 0;
    }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            list_ = std::move(other.list_);
            id_ = other.id_;
            other.id_ = 0;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Leaves the event now; a call of it under way in a raise is not made.
    void Reset() {
        if (auto list = list_.lock())
            list->Remove([this](const events_detail::Entry& e) { return e.id == id_; });
        list_.reset();
        id_ = 0;
    }
    // Whether it still takes the event's raises.
    bool Active() const {
        auto list = list_.lock();
        if (!list) return false;
        for (const auto& e : list->entries)
            if (e->id == id_) return true;
        return false;
    }

private:
    friend class StaticEvent;
    Subscription(std::weak_ptr<events_detail::List> list, std::uint64_t id)
        : list_(std::move(list)), id_(id) {}
    std::weak_ptr<events_detail::List> list_;
    std::uint64_t id_ = 0;
};

// A process-wide multicast list without arguments. Raise calls a snapshot in subscription
// order: a subscriber that joins during a raise is called from the next raise on, one that
// leaves during a raise is not called again, not even later in the same raise.
class StaticEvent {
public:
    // The subscriber keeps the handle, a member of its own: it leaves with it.
    [[nodiscard]] Subscription Listen(std::function<void()> fn) {
        return Subscription(list_, Add(std::move(fn)));
    }

    bool HasSubscribers() const { return !list_->entries.empty(); }
    std::size_t Count() const { return list_->entries.size(); }
    void Clear() {
        for (auto& e : list_->entries) e->live = false;
        list_->entries.clear();
    }
    void Raise() const {
        // A snapshot kept for the next raise (a raise inside a handler takes its own).
        std::vector<std::shared_ptr<events_detail::Entry>> snapshot = std::move(spare_);
        snapshot.assign(list_->entries.begin(), list_->entries.end());
        for (const auto& e : snapshot)
            if (e->live) e->fn();
        snapshot.clear();
        if (snapshot.capacity() > spare_.capacity()) spare_ = std::move(snapshot);
    }

private:
    std::uint64_t Add(std::function<void()> fn) {
        auto e = std::make_shared<events_detail::Entry>(
            events_detail::Entry{list_->nextId++, std::move(fn), true});
        list_->entries.push_back(e);
        return e->id;
    }
    std::shared_ptr<events_detail::List> list_ = std::make_shared<events_detail::List>();
    mutable std::vector<std::shared_ptr<events_detail::Entry>> spare_;
};

}  // namespace furrow
