/*
 * Sets up a quiet world for a vehicle: component types first, then physics, then a 400 m square
 * ground.
 */
#include "VehicleRig.h"

#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/Registration.h"

namespace furrow::test {

VehicleRig::VehicleRig(std::shared_ptr<Assets> assets) : world(std::move(assets)) {
    Log::SetEchoToStderr(false);
    RegisterOnce({&RegisterPhysicsTypes, &RegisterAudioTypes, &RegisterVehicleTypes});
    physics = world.AddSystem(std::make_unique<PhysicsWorld>());
    ground = world.CreateObject("Ground");
    // Half of the 1 m thickness below zero, which puts the surface at y = 0.
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
}

}  // namespace furrow::test
