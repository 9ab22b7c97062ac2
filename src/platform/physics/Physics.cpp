/*
 * Describes the physics components to the type registry: enums and flags first, then the
 * components with their field and operation names. The collider classes name this function as a
 * friend, so it can take pointers to their private members. The quoted names are separate from the
 * C++ ones: renaming a member leaves them as they are, while editing a string changes the
 * registered name.
 */
#include "platform/physics/Physics.h"

#include "platform/engine/Reflection.h"
#include "platform/physics/RopeJoint.h"

namespace furrow {

void RegisterPhysicsTypes() {
    // The three entries cover the enum; CapsuleCollider::Dims replaces a value outside them with
    // Y.
    RegisterEnum<CapsuleDirection>(
        {{"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}});
    using RC = RigidbodyConstraints;
    RegisterFlags<RC>({{"None", RC::None},
                       {"FreezePositionX", RC::FreezePositionX},
                       {"FreezePositionY", RC::FreezePositionY},
                       {"FreezePositionZ", RC::FreezePositionZ},
                       {"FreezeRotationX", RC::FreezeRotationX},
                       {"FreezeRotationY", RC::FreezeRotationY},
                       {"FreezeRotationZ", RC::FreezeRotationZ},
                       {"FreezePosition", RC::FreezePosition},
                       {"FreezeRotation", RC::FreezeRotation},
                       {"FreezeAll", RC::FreezeAll}});

    // Collider is abstract, so this entry serves to hold the fields that the three shapes refer to
    // through Inherits.
    RegisterType<Collider>("Collider")
        .Field("isTrigger", &Collider::isTrigger_)
        .Field("center", &Collider::center_);
    // The pointers name members, not setters: a write through one does not itself call
    // ShapeChanged or check the value, so Dims has to cope with bad sizes.
    RegisterType<BoxCollider>("BoxCollider")
        .Inherits<Collider>()
        .Field("size", &BoxCollider::size_);
    RegisterType<SphereCollider>("SphereCollider")
        .Inherits<Collider>()
        .Field("radius", &SphereCollider::radius_);
    RegisterType<CapsuleCollider>("CapsuleCollider")
        .Inherits<Collider>()
        .Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_);

    // The kinematic and gravity switches are registered twice, as plain fields and as operations
    // that go through the setters.
    RegisterType<RigidBody>("RigidBody")
        .Field("mass", &RigidBody::mass_)
        .Field("isKinematic", &RigidBody::isKinematic_)
        .Field("useGravity", &RigidBody::useGravity_)
        .Field("constraints", &RigidBody::constraints_)
        .Field("linearDamping", &RigidBody::linearDamping_)
        .Field("angularDamping", &RigidBody::angularDamping_)
        .Field("centerOfMass", &RigidBody::centerOfMass_)
        .Op("Sleep", &RigidBody::Sleep)
        .Op("WakeUp", &RigidBody::WakeUp)
        .Op("SetKinematic", &RigidBody::SetKinematic)
        .Op("SetUseGravity", &RigidBody::SetUseGravity);

    RegisterType<RopeJoint>("RopeJoint")
        .Field("connectedBody", &RopeJoint::connectedBody)
        .Field("anchor", &RopeJoint::anchor)
        .Field("connectedAnchor", &RopeJoint::connectedAnchor)
        .Field("length", &RopeJoint::length)
        .Field("spring", &RopeJoint::spring)
        .Field("damping", &RopeJoint::damping)
        .Field("maxStretch", &RopeJoint::maxStretch);
}

}  // namespace furrow
