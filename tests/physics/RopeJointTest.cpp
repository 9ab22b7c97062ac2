#include <gtest/gtest.h>

#include "PhysicsRig.h"

namespace furrow::test {
namespace {

// A 100 kg box with a rope of the given length, tied 10 m above the ground.
struct Hanging : PhysicsRig {
    explicit Hanging(float length, glm::vec3 start) {
        box = Make("Box", start);
        Box(box, {0.5f, 0.5f, 0.5f}, false);
        body = Body(box, false);
        body->SetMass(100.0f);
        rope = box->AddComponent<RopeJoint>();
        rope->connectedAnchor = {0, 10, 0};
        rope->length = length;
        rope->spring = 9810.0f;  // 100 kg stretch it by 0.1 m
        rope->damping = 2000.0f;
    }
    Object* box;
    RigidBody* body;
    RopeJoint* rope;
};

TEST(RopeJoint, HoldsAWeightAtItsLengthPlusTheStretchOfTheLoad) {
    Hanging r(2.0f, {0, 8.0f, 0});
    r.Steps(250);
    EXPECT_NEAR(r.box->Position().y, 10.0f - 2.1f, 0.02f) << "weight / spring = 0.1 m of stretch";
    EXPECT_NEAR(r.rope->Tension(), 981.0f, 20.0f);
    EXPECT_NEAR(r.rope->CurrentLength(), 2.1f, 0.02f);
}

TEST(RopeJoint, IsSlackWhileTheEndsAreNearerThanItsLengthAndNeverPushes) {
    Hanging r(3.0f, {0, 8.0f, 0});
    r.Steps(10);  // 0.2 s of free fall: 0.2 m, still within the rope's reach
    EXPECT_EQ(r.rope->Tension(), 0.0f);
    EXPECT_NEAR(r.body->Velocity().y, -9.81f * 0.2f, 0.05f);

    // Stretched but closing fast: the damper would push; a rope does not.
    r.box->SetPosition({0, 10.0f - 3.15f, 0});
    r.body->SetVelocity({0, 3.0f, 0});
    r.Steps(1);
    EXPECT_NEAR(r.body->Velocity().y, 3.0f - 9.81f * 0.02f, 0.05f);

    r.rope->SetEnabled(false);  // and an untied rope holds nothing
    r.Steps(100);
    EXPECT_LT(r.box->Position().y, 10.0f - 3.5f);
}

TEST(RopeJoint, ADrivenBodyDragsTheOtherAlongWithinTheStretch) {
    PhysicsRig r;
    r.Ground();
    auto make = [&](const char* name, float z) {
        Object* o = r.Make(name, {0, 0.5f, z});
        r.Box(o, {1, 1, 1}, false);
        RigidBody* rb = r.Body(o, false);
        rb->SetMass(1000.0f);
        return rb;
    };
    RigidBody* puller = make("Puller", 0.0f);
    RigidBody* load = make("Load", -6.0f);
    auto* rope = puller->GetObject().AddComponent<RopeJoint>();
    rope->connectedBody = load;
    rope->anchor = {0, 0, -0.5f};          // the back of the puller
    rope->connectedAnchor = {0, 0, 0.5f};  // the front of the load
    rope->length = 5.0f;
    rope->spring = 5000.0f;  // soft: 15 kN on the load would stretch it 3 m
    rope->maxStretch = 0.5f;
    float worst = 0.0f;
    for (int i = 0; i < 150; ++i) {
        puller->AddForce({0, 0, 30000.0f});  // well over what the ground's friction holds back
        r.Steps(1);
        worst = std::max(worst, rope->CurrentLength());
    }
    EXPECT_GT(load->GetObject().Position().z, -3.0f) << "dragged forwards";
    EXPECT_GT(rope->Tension(), 1000.0f);
    EXPECT_LT(worst, 5.0f + 1.5f) << "hardly past its stretch, however hard it is pulled";
    EXPECT_GT(worst, 5.05f) << "but it does stretch";
}

}  // namespace
}  // namespace furrow::test
