#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"

namespace furrow {

class RigidBody;
void RegisterPhysicsTypes();
namespace physics {
class RopeAction;
}

// A rope between the RigidBody of its object and another body (or a point of the world). It is
// slack while its ends are nearer than its length; stretched, it pulls both ends towards each
// other like a stiff spring with damping, inside the physics step, and much harder once it is
// stretched past maxStretch. It only pulls, never pushes. A tug of war's two vehicles, a towed
// trailer.
class RopeJoint final : public Component {
public:
    FURROW_FIELDS(RopeJoint);
    RopeJoint();
    ~RopeJoint() override;

    // The other end; null: tied to the world at connectedAnchor
    FURROW_FIELD(Ref<RigidBody>, connectedBody);
    FURROW_FIELD(glm::vec3, anchor){0.0f};  // metres in this object's local space (scale applies)
    // Metres in the connected body's object's local space, or world space without one.
    FURROW_FIELD(glm::vec3, connectedAnchor){0.0f};
    FURROW_FIELD(float, length) = 5.0f;      // metres of rope between the ends, above 0
    FURROW_FIELD(float, spring) = 50000.0f;  // N per metre of stretch, 0 or more
    FURROW_FIELD(float, damping) = 5000.0f;  // N per m/s of stretching, 0 or more
    FURROW_FIELD(float, maxStretch) = 1.0f;  // metres; beyond it the rope pulls ten times as hard

    // The two ends in world space, now.
    glm::vec3 AnchorPosition() const;
    glm::vec3 ConnectedAnchorPosition() const;
    // Metres between the ends, now.
    float CurrentLength() const {
        return glm::length(ConnectedAnchorPosition() - AnchorPosition());
    }
    // Newtons the rope pulled with at the last physics step; 0 while slack.
    float Tension() const { return tension_; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend void RegisterPhysicsTypes();
    friend class physics::RopeAction;

    std::unique_ptr<physics::RopeAction> action_;
    float tension_ = 0.0f;
};

}  // namespace furrow
