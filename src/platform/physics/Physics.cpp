/*
 * Registers the physics enum, flags and component types by name, together with the RigidBody
 * methods that can be invoked by name.
 */
#include "platform/physics/Physics.h"

#include "platform/engine/Reflection.h"
#include "platform/physics/RopeJoint.h"

namespace furrow {

void RegisterPhysicsTypes() {
    RegisterEnum<CapsuleDirection>(
        {{"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}});
    using RC = RigidbodyConstraints;
    // Constraints are registered as flags, unlike the direction above, because one value can
    // combine several locks.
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

    // The base is registered first, so it is already known when the three shapes name it in
    // Inherits.
    RegisterType<Collider>("Collider");
    RegisterType<BoxCollider>("BoxCollider").Inherits<Collider>();
    RegisterType<SphereCollider>("SphereCollider").Inherits<Collider>();
    RegisterType<CapsuleCollider>("CapsuleCollider").Inherits<Collider>();

    // The operation strings are separate from the C++ names: renaming a method leaves its string
    // as it was.
    RegisterType<RigidBody>("RigidBody")
        .Op("Sleep", &RigidBody::Sleep)
        .Op("WakeUp", &RigidBody::WakeUp)
        .Op("SetKinematic", &RigidBody::SetKinematic)
        .Op("SetUseGravity", &RigidBody::SetUseGravity);

    RegisterType<RopeJoint>("RopeJoint");
}

}  // namespace furrow
