#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace furrow {

// An object's components as they are now, taken before calling into them (a call may add,
// remove or destroy components, or the object): on the stack for the usual few, so that
// messages and trigger events allocate nothing.
class ComponentSnapshot {
public:
    explicit ComponentSnapshot(const Object& object) {
        const auto& components = object.Components();
        if (components.size() <= kFew) {
            for (std::size_t i = 0; i < components.size(); ++i) few_[i] = components[i].get();
            refs_ = std::span(few_, components.size());
            return;
        }
        many_.reserve(components.size());
        for (const auto& c : components) many_.emplace_back(c.get());
        refs_ = many_;
    }
    ComponentSnapshot(const ComponentSnapshot&) = delete;
    ComponentSnapshot& operator=(const ComponentSnapshot&) = delete;

    auto begin() const { return refs_.begin(); }
    auto end() const { return refs_.end(); }

private:
    static constexpr std::size_t kFew = 16;
    Ref<Component> few_[kFew];
    std::vector<Ref<Component>> many_;
    std::span<Ref<Component>> refs_;
};

}  // namespace furrow
