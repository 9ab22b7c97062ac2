#pragma once

// The physics package: colliders, rigid bodies, ropes, triggers and ray casts.
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/RopeJoint.h"

namespace furrow {

// Registers the package's component types and enums with the type registry, once per process.
void RegisterPhysicsTypes();

}  // namespace furrow
