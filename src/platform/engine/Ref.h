#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace furrow {

// Base of everything a Ref can point at (scene objects and components). Each instance holds a
// slot in a process-wide table; destroying it bumps the slot's generation, so every Ref to it
// tests false from then on instead of dangling.
class EngineObject {
public:
    EngineObject();
    virtual ~EngineObject();
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    std::uint32_t SlotIndex() const { return slot_; }
    std::uint32_t Generation() const { return generation_; }

    // Makes every Ref to this object test false now, before it is freed.
    void Invalidate();
    bool Invalidated() const;

    // Live engine object at (slot, generation), or null.
    static EngineObject* Lookup(std::uint32_t slot, std::uint32_t generation);

private:
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

// Non-owning handle to an engine object; false once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            slot_ = target->SlotIndex();
            generation_ = target->Generation();
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const {
        if (slot_ == 0) return nullptr;
        return static_cast<T*>(EngineObject::Lookup(slot_, generation_));
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() { slot_ = generation_ = 0; }

    // Identity of the handle, dead or alive.
    bool operator==(const Ref& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }
    bool operator==(const T* p) const { return Get() == p; }

private:
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

// Ref of a more derived type, empty when the target is not one.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.Get()));
}

}  // namespace furrow
