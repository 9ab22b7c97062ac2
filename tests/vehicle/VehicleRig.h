#pragma once

// A headless world with physics, a flat ground and helpers to build vehicles in code. It keeps
// PhysicsWorld.h out of the tests (its Ray clashes with the one of render/Camera.h).
#include <cmath>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {
class PhysicsWorld;
}

namespace furrow::test {

struct VehicleRig {
    static constexpr float kDt = 0.02f;  // one fixed step per frame

    explicit VehicleRig(std::shared_ptr<Assets> assets = std::make_shared<Assets>("."));

    // A 1.5 t vehicle with a 1.8 x 0.8 x 3.6 m body, standing at pos (its wheels' bottoms 0.5 m
    // below the origin).
    VehicleController* Vehicle(const std::string& name = "Tractor", glm::vec3 pos = {0, 0.45f, 0}) {
        Object* o = world.CreateObject(name);
        o->SetPosition(pos);
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize({1.8f, 0.8f, 3.6f});
        box->SetCenter({0, 0.6f, 0});
        auto* rb = o->AddComponent<RigidBody>();
        rb->SetMass(1500);
        return o->AddComponent<VehicleController>();
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    void Seconds(float s) { Steps(static_cast<int>(std::lround(s / kDt))); }
    VehicleInputs& Controls() { return VehicleInputs::Of(world); }

    World world;
    PhysicsWorld* physics = nullptr;
    Object* ground = nullptr;
};

// Degrees of the object's heading about +Y, 0 along +Z, positive towards +X.
inline float Heading(const Object& o) {
    const glm::vec3 f = o.Forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace furrow::test
