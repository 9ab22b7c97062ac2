#pragma once

// Bullet objects behind the physics package, for the vehicle package only. Nothing outside
// platform/physics and platform/vehicle includes this header.
#include <btBulletDynamicsCommon.h>

namespace furrow {

class PhysicsWorld;
class RigidBody;

// The simulation of a physics world; actions (vehicles) may be added to it and must be removed
// before the PhysicsWorld goes away.
btDiscreteDynamicsWorld& BulletWorld(PhysicsWorld& world);

// The Bullet body of a rigid body. It lives as long as the component, in or out of the world,
// so a vehicle may keep it from OnEnabled to OnDisabled. Its shape, mass and flags are managed
// by the component: change them through RigidBody, not here. So is its activation: wake or put it
// to sleep with RigidBody::WakeUp / Sleep (a sleeping chassis ignores wheel impulses until woken).
btRigidBody& BulletBody(RigidBody& body);

}  // namespace furrow
