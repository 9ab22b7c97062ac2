/*
 * Keeps the scene tree's transforms, parent links and component lists. Local position, rotation
 * and scale are the stored truth; the world matrix is a cache that setters mark dirty down the
 * tree and LocalToWorld rebuilds on demand, ancestors first. World setters convert their value
 * into the parent's space and go through the local ones, so changes reach MarkTransformDirty,
 * which also queues watched objects with the World. The World is told of activation changes and
 * new components only once the object is live.
 */
#include "platform/engine/Object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/engine/World.h"

namespace furrow {
namespace {

// Euler angles in degrees applied Z, then X, then Y (yaw last), as level designers expect.
glm::quat FromEuler(const glm::vec3& deg) {
    const glm::vec3 r = glm::radians(deg);
    // The rightmost factor of a quaternion product turns a vector first, so Z stands last here.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // Rounding noise just below zero would otherwise read as almost a full turn: -0.0001 becomes
    // 359.9999 above and 0 here. A plain -90 gives 270.
    if (a >= 359.9995f) a = 0.0f;
    return a;
}

glm::vec3 ToEuler(const glm::quat& q) {
    const glm::mat4 m = glm::mat4_cast(q);
    float x = 0, y = 0, z = 0;
    // The YXZ extraction must match the order in FromEuler, or angles would not survive a round
    // trip; note that y comes first among the outputs.
    glm::extractEulerAngleYXZ(m, y, x, z);
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

}  // namespace

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    ++world.objectCount_;
}

Object::~Object() {
    // Children first, then our components, so nothing outlives what it sits on.
    children_.clear();
    components_.clear();
    // The destructor still uses the world, so the world must outlive its objects.
    --world_->objectCount_;
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // An object that is not live yet only records the flag.
    if (live_) world_->RefreshActivation(*this);
}

void Object::SetTransformWatch(int channel, bool watch) {
    if (channel < 0 || channel >= World::kTransformChannels) return;
    const auto bit = static_cast<std::uint8_t>(1u << channel);
    transformWatched_ = watch ? transformWatched_ | bit : transformWatched_ & ~bit;
}

bool Object::TransformWatched(int channel) const {
    return channel >= 0 && channel < World::kTransformChannels &&
           (transformWatched_ >> channel) & 1u;
}

void Object::MarkTransformDirty() {
    // Only channels that watch and are not queued yet are reported, so several moves between two
    // takes give one entry. This comes before the early return below because an object can be
    // dirty already and still have a channel to queue.
    if (const auto fresh = static_cast<std::uint8_t>(transformWatched_ & ~transformQueued_)) {
        transformQueued_ |= fresh;
        world_->NoteTransformChange(*this, fresh);
    }
    if (worldDirty_) return;  // descendants are dirty (and queued) already
    worldDirty_ = true;
    for (auto& c : children_) c->MarkTransformDirty();
}

void Object::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    MarkTransformDirty();
}
void Object::SetLocalRotation(const glm::quat& r) {
    // Kept at unit length so that many small Rotate calls do not let rounding build up into a
    // distorted matrix.
    localRotation_ = glm::normalize(r);
    MarkTransformDirty();
}
void Object::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    MarkTransformDirty();
}
glm::vec3 Object::LocalEulerAngles() const {
    return ToEuler(localRotation_);
}
void Object::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(FromEuler(degrees));
}

const glm::mat4& Object::LocalToWorld() const {
    if (worldDirty_) {
        glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                          glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
        // Asking the parent first cleans every dirty ancestor, which keeps the rule
        // MarkTransformDirty relies on: below a dirty object everything is dirty. With a parent at
        // x = 10 and scale 2, a local x of 3 lands at 16.
        localToWorld_ = parent_ ? parent_->LocalToWorld() * local : local;
        worldDirty_ = false;
    }
    return localToWorld_;
}

glm::mat4 Object::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}
glm::vec3 Object::Position() const {
    return glm::vec3(LocalToWorld()[3]);
}
glm::quat Object::Rotation() const {
    return parent_ ? glm::normalize(parent_->Rotation() * localRotation_) : localRotation_;
}
glm::vec3 Object::LossyScale() const {
    // Multiplied axis by axis with rotations left out, so it can differ from the matrix when a
    // turned child sits under an uneven scale.
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}
glm::vec3 Object::EulerAngles() const {
    return ToEuler(Rotation());
}

void Object::SetPosition(const glm::vec3& p) {
    SetLocalPosition(parent_ ? glm::vec3(parent_->WorldToLocal() * glm::vec4(p, 1.0f)) : p);
}
void Object::SetRotation(const glm::quat& r) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * r : r);
}
void Object::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(FromEuler(degrees));
}
void Object::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    SetPosition(p);
    SetRotation(r);
}

glm::vec3 Object::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Object::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}
glm::vec3 Object::TransformDirection(const glm::vec3& local) const {
    return Rotation() * local;
}
glm::vec3 Object::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(Rotation()) * world;
}
glm::vec3 Object::Forward() const {
    return Rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Object::Right() const {
    return Rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Object::Up() const {
    return Rotation() * glm::vec3(0, 1, 0);
}

void Object::Translate(const glm::vec3& delta, Space space) {
    // A Self delta is turned but not scaled: with a yaw of 90 degrees, (0, 0, 2) moves the object
    // 2 units along world +X.
    SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Object::Rotate(const glm::vec3& eulerDegrees, Space space) {
    const glm::quat q = FromEuler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * Rotation());
}

void Object::LookAt(const glm::vec3& target, const glm::vec3& up) {
    const glm::vec3 dir = target - Position();
    // A target at the object's own position gives no direction to normalize, so the rotation
    // stays.
    if (glm::length(dir) < 1e-6f) return;
    // quatLookAt looks down -Z; our forward is +Z.
    SetRotation(glm::quatLookAtLH(glm::normalize(dir), up));
}

Object* Object::Root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

Object* Object::Child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

int Object::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& v = parent_->children_;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Object::SetParent(Object* parent, bool keepWorld) {
    // Refuses a move under itself or a descendant, which would close a loop and make the walks up
    // the parents endless.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    // Read while the old parent is still linked; after the detach these would give other values.
    const glm::vec3 pos = Position();
    const glm::quat rot = Rotation();
    const glm::vec3 scale = LossyScale();
    world_->DetachFromParent(*this, parent);
    if (keepWorld) {
        if (parent) {
            localPosition_ = glm::vec3(parent->WorldToLocal() * glm::vec4(pos, 1.0f));
            localRotation_ = glm::normalize(glm::inverse(parent->Rotation()) * rot);
            const glm::vec3 ps = parent->LossyScale();
            // The floor avoids dividing by zero and the sign restores a mirrored axis: world 6
            // under a parent of -2 gives 6 / 2 * -1 = -3.
            localScale_ = scale / glm::max(glm::abs(ps), glm::vec3(1e-6f)) * glm::sign(ps);
        } else {
            localPosition_ = pos;
            localRotation_ = rot;
            localScale_ = scale;
        }
    }
    // With the flag still set, MarkTransformDirty would return early and not visit the children.
    worldDirty_ = false;
    MarkTransformDirty();
}

// Relies on each SetParent taking the child out of children_, or the loop would not end.
void Object::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

// Takes one name per step, so "Arm/Hand" looks for Hand under the first child named Arm; a second
// Arm is not tried.
Object* Object::Find(std::string_view path) const {
    const Object* o = this;
    while (!path.empty() && o) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (const auto& c : o->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        o = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path never leaves this object and yields null, not the object itself.
    return const_cast<Object*>(o == this ? nullptr : o);
}

bool Object::IsChildOf(const Object* ancestor) const {
    for (const Object* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

std::string Object::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

Component* Object::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // The owner is set before the world hears of the component, so its lifecycle code can already
    // reach the object.
    c->object_ = this;
    components_.push_back(std::move(component));
    if (live_) world_->ComponentAdded(*c);
    return c;
}

}  // namespace furrow
