#pragma once

#include "platform/engine/Reflection.h"
#include "platform/engine/World.h"

namespace furrow {

// Base of the scene controllers: GetInstance finds the controller of type T in the loaded
// scenes on first use and caches it, creating a bare one only when none exists. A cached
// controller that died with its scene counts as empty, so a reloaded scene hands out its own.
template <class T>
class Singleton : public Component {
public:
    static T* GetInstance() {
        if (m_applicationIsQuitting) return nullptr;
        if (!instance) {
            World* world = World::Current();
            if (!world) return nullptr;
            instance = world->FindFirst<T>();
            if (!instance) {
                const TypeInfo* type = TypeRegistry::Global().Find(std::type_index(typeid(T)));
                Object* o = world->CreateObject(type ? type->name : "Singleton");
                instance = o->AddComponent<T>();
            }
        }
        return instance.Get();
    }

protected:
    using Component::Component;
    // Once quitting, nothing may create a controller from its clean-up code.
    void OnApplicationQuit() override { m_applicationIsQuitting = true; }

private:
    static inline Ref<T> instance;
    static inline bool m_applicationIsQuitting = false;

    friend struct SingletonTestAccess;
};

}  // namespace furrow
