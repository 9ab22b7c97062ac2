#pragma once

#include "platform/engine/Reflection.h"
#include "platform/engine/World.h"

namespace furrow {

// Base of the scene controllers: GetInstance finds the controller of type T in the world's
// loaded scenes on first use and caches it, creating a bare one only when none exists. A cached
// controller that died with its scene counts as empty, so a reloaded scene hands out its own.
// The cache and the quitting flag belong to the world, one pair per T.
template <class T>
class Singleton : public Component {
public:
    static T* GetInstance(World& world) {
        Cache& cache = world.State<Cache>();
        if (cache.m_applicationIsQuitting) return nullptr;
        if (!cache.instance) {
            cache.instance = world.FindFirst<T>();
            if (!cache.instance) {
                const TypeInfo* type = TypeRegistry::Global().Find(std::type_index(typeid(T)));
                Object* o = world.CreateObject(type ? type->name : "Singleton");
                cache.instance = o->AddComponent<T>();
            }
        }
        return cache.instance.Get();
    }

protected:
    using Component::Component;
    // Once quitting, nothing may create a controller from its clean-up code.
    void OnApplicationQuit() override {
        GetWorld().template State<Cache>().m_applicationIsQuitting = true;
    }

private:
    struct Cache {
        Ref<T> instance;
        bool m_applicationIsQuitting = false;  // set when the application is about to quit
    };
};

}  // namespace furrow
