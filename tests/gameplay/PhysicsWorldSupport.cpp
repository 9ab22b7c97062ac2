/*
 * Gives a test world a physics system that the world owns.
 */
#include "platform/physics/PhysicsWorld.h"

namespace furrow::test {

void AddPhysicsWorld(World& world) {
    world.AddSystem(std::make_unique<PhysicsWorld>());
}

}  // namespace furrow::test
