#pragma once

#include <cstdint>

namespace furrow {

class Component;
class Object;

// What a component is to the interface, worked out once per component type. The interface
// walks its trees every frame; asking each component with dynamic_cast there costs a chain of
// type-name compares per component per frame.
struct UiRoles {
    enum : std::uint16_t {
        kRectTransform = 1 << 0,
        kCanvas = 1 << 1,
        kCanvasGroup = 1 << 2,
        kGraphic = 1 << 3,
        kDrawHandler = 1 << 4,  // IUiDrawHandler
        kSelectable = 1 << 5,
        kScrollView = 1 << 6,
    };

    // The roles of the component's dynamic type.
    static std::uint16_t Of(const Component& component);
    // The first live component of the object with the role, as T (which the role implies).
    template <class T>
    static T* First(const Object& object, std::uint16_t role);
};

}  // namespace furrow

#include "platform/engine/Object.h"

namespace furrow {

template <class T>
T* UiRoles::First(const Object& object, std::uint16_t role) {
    for (const auto& c : object.Components())
        if ((Of(*c) & role) && !c->IsDestroyed()) return static_cast<T*>(c.get());
    return nullptr;
}

}  // namespace furrow
