#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Ref.h"

namespace furrow {

class Component;
class World;

enum class Space { Self, World };

// A node of the scene tree: name, tag, active flag, transform, components and children.
// Parents own their children and objects own their components; roots belong to their scene
// (or to the surviving set). Create them through World, never with new.
class Object final : public EngineObject {
public:
    ~Object() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    // Own flag, and whether it and every ancestor are active.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    World& GetWorld() const { return *world_; }
    // True once Destroy has been asked for (the object still lives until the end of the frame).
    bool IsDestroying() const { return destroying_; }

    // ---- transform: local values relative to the parent, world values derived.
    const glm::vec3& LocalPosition() const { return localPosition_; }
    const glm::quat& LocalRotation() const { return localRotation_; }
    const glm::vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& r);
    void SetLocalScale(const glm::vec3& s);
    glm::vec3 LocalEulerAngles() const;  // degrees
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 LossyScale() const;
    glm::vec3 EulerAngles() const;  // degrees, world rotation
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& r);
    void SetEulerAngles(const glm::vec3& degrees);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r);

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;  // rotation only
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
    glm::vec3 Forward() const;  // +Z
    glm::vec3 Right() const;    // +X
    glm::vec3 Up() const;       // +Y
    void Translate(const glm::vec3& delta, Space space = Space::Self);
    void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
    void LookAt(const glm::vec3& target, const glm::vec3& up = {0, 1, 0});

    // ---- hierarchy
    Object* Parent() const { return parent_; }
    Object* Root();
    std::size_t ChildCount() const { return children_.size(); }
    Object* Child(std::size_t index) const;  // null when out of range
    int SiblingIndex() const;
    // Moves this object under parent (null: to the scene root). keepWorld keeps the world
    // placement; otherwise the local values stay as they are.
    void SetParent(Object* parent, bool keepWorld = true);
    void DetachChildren();
    // First direct child with this name, or a path of names separated by '/'.
    Object* Find(std::string_view path) const;
    bool IsChildOf(const Object* ancestor) const;
    // "Root/Child/Leaf", for messages.
    std::string Path() const;
    // A watched object reports changes of its world placement (its own or an ancestor's move,
    // or a new parent) to World::TakeTransformChanges, once until they are taken. Systems that
    // keep copies of static placements (physics, the renderer) use this instead of polling
    // every object; each watches on a channel of its own (World::AddTransformChannel), 0 being
    // the physics'. A system that takes a change reads the object's placement (LocalToWorld)
    // before its next frame, so that later moves of an ancestor reach it again.
    void SetTransformWatch(bool watch) { SetTransformWatch(0, watch); }
    void SetTransformWatch(int channel, bool watch);
    bool TransformWatched(int channel) const;

    // ---- components
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // Adds a component built elsewhere (loader, copier); runs its lifecycle as AddComponent does.
    Component* AddComponent(std::unique_ptr<Component> component);

private:
    friend class World;
    friend class Component;
    Object(World& world, std::string name);

    void MarkTransformDirty();
    // Walks this object and its descendants; fn returns false to stop. Returns false if stopped.
    template <class T, class Fn>
    bool ForEachInChildren(bool includeInactive, Fn&& fn) const;

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the object joins a live scene
    bool live_ = false;               // part of a running scene (not staging)
    bool destroying_ = false;
    bool survivor_ = false;
    bool dying_ = false;                 // its destroy callbacks are running or done
    std::uint8_t transformWatched_ = 0;  // by channel
    std::uint8_t transformQueued_ = 0;   // in the world's change list of the channel

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 localToWorld_{1.0f};
    mutable bool worldDirty_ = true;

    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace furrow

#include "platform/engine/Component.h"

namespace furrow {

template <class T>
T* Object::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
}

template <class T, class Fn>
bool Object::ForEachInChildren(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !activeInHierarchy_ && live_) return true;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed())
            if (!fn(t)) return false;
    for (const auto& child : children_)
        if (!child->ForEachInChildren<T>(includeInactive, fn)) return false;
    return true;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    ForEachInChildren<T>(includeInactive, [&](T* t) {
        found = t;
        return false;
    });
    return found;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    ForEachInChildren<T>(includeInactive, [&](T* t) {
        out.push_back(t);
        return true;
    });
    return out;
}

template <class T>
T* Object::GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T, class... Args>
T* Object::AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

}  // namespace furrow
