/*
 * Casts rays into a small fixed scene and checks which collider is hit and where. Yard builds the
 * scene on top of PhysicsRig, and most tests query it without a single step, so a query has to see
 * colliders as they stand now. The cases go from plain rays to trigger filtering, colliders moved
 * since the last step, rays through a screen pixel, and input that must give no hit.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "PhysicsRig.h"

namespace furrow::test {
namespace {

// Ground, a solid box on a kinematic body's child, a static trigger and a trigger on a body.
struct Yard : PhysicsRig {
    Yard() {
        ground = Ground();
        Object* cart = Make("Cart", {5, 1, 0});
        // The cart has a body but no collider of its own; the crate and the beacon are its
        // children and supply the shapes. A hit on the crate therefore reports its own box
        // together with the cart's body.
        cartBody = Body(cart, true);
        crate = Make("Crate", {5, 1, 2}, cart);
        crateBox = Box(crate, {1, 1, 1}, false);
        zone = Make("Zone", {-5, 1, 0});
        zoneBox = Box(zone, {2, 2, 2}, true);
        Object* beacon = Make("Beacon", {0, 1, 10}, cart);
        beaconBox = Box(beacon, {1, 1, 1}, true);
    }
    Object* ground;
    RigidBody* cartBody;
    Object* crate;
    BoxCollider* crateBox;
    Object* zone;
    BoxCollider* zoneBox;
    BoxCollider* beaconBox;
};

TEST(PhysicsRaycast, HitsTheClosestColliderWithPointNormalAndDistance) {
    Yard r;
    RaycastHit hit;
    ASSERT_TRUE(r.physics->Raycast({0, 10, 0}, {0, -1, 0}, 100.0f, hit));
    EXPECT_EQ(hit.collider, r.ground->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.rigidBody, nullptr);
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);

    // The direction has length 2 and the reach is infinite, and both are valid. Distance is still
    // in metres: the crate's top is at 1.5, so 10 - 1.5 = 8.5.
    ASSERT_TRUE(r.physics->Raycast({5, 10, 2}, {0, -2, 0}, INFINITY, hit));
    EXPECT_EQ(hit.collider, r.crateBox) << "the child collider of a body, not just the body";
    EXPECT_EQ(hit.rigidBody, r.cartBody);
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);

    EXPECT_FALSE(r.physics->Raycast({0, 10, 0}, {0, -1, 0}, 5.0f, hit)) << "out of reach";
}

TEST(PhysicsRaycast, TriggersOnlyWhenAsked) {
    Yard r;
    RaycastHit hit;
    ASSERT_TRUE(r.physics->Raycast({-5, 10, 0}, {0, -1, 0}, 100.0f, hit));
    EXPECT_EQ(hit.collider, r.ground->GetComponent<BoxCollider>());
    ASSERT_TRUE(r.physics->Raycast({-5, 10, 0}, {0, -1, 0}, 100.0f, hit, true));
    EXPECT_EQ(hit.collider, r.zoneBox);
    // The zone is 2 m high around y = 1, so its top is at 2 and the ray travels 10 - 2 = 8.
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    // Across the field of the grid, sideways, to a trigger on a body.
    ASSERT_TRUE(r.physics->Raycast({-20, 1, 10}, {1, 0, 0}, 100.0f, hit, true));
    EXPECT_EQ(hit.collider, r.beaconBox);
    // The beacon's near face is at x = -0.5, which is 19.5 from the start at -20.
    EXPECT_NEAR(hit.distance, 19.5f, 1e-4f);
    // The ray starts at the zone's centre and ends at x = -2, short of anything else it could hit.
    EXPECT_FALSE(r.physics->Raycast({-5, 1, 0}, {1, 0, 0}, 3.0f, hit, true))
        << "a ray starting inside a trigger does not hit it";
}

TEST(PhysicsRaycast, SeesCollidersEnabledAndMovedSinceTheLastStep) {
    Yard r;
    RaycastHit hit;
    r.Steps(1);
    // The move and the new post come after the only step, so the rays below fail if the query
    // works from positions saved by that step.
    r.zone->SetPosition({30, 1, 0});
    Object* post = r.Make("Post", {0, 1, 30});
    r.Box(post, {1, 2, 1}, false);
    ASSERT_TRUE(r.physics->Raycast({30, 10, 0}, {0, -1, 0}, 100.0f, hit, true));
    EXPECT_EQ(hit.collider, r.zoneBox);
    ASSERT_TRUE(r.physics->Raycast({0, 10, 30}, {0, -1, 0}, 100.0f, hit));
    EXPECT_EQ(hit.collider, post->GetComponent<BoxCollider>());
}

TEST(PhysicsRaycast, FromACameraThroughTheScreen) {
    Yard r;
    // Looking straight down, the up vector cannot be the y axis; with -z as up, the right of the
    // screen is +x.
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 20, 0), glm::vec3(0), {0, 0, -1});
    const glm::mat4 proj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 500.0f);
    const glm::vec4 viewport(0, 0, 1920, 1080);
    RaycastHit hit;
    ASSERT_TRUE(r.physics->RaycastFromScreen(view, proj, viewport, {960, 540}, INFINITY, hit));
    EXPECT_EQ(hit.collider, r.ground->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.point.x, 0.0f, 0.01f);
    EXPECT_NEAR(hit.point.z, 0.0f, 0.01f);
    // The zone lies 5 m to the left, its top 2 m up; the screen edge is at tan(30°) * aspect.
    const float halfWidth = std::tan(glm::radians(30.0f)) * 16.0f / 9.0f * 18.0f;
    // The zone's top is 20 - 2 = 18 m below the camera, where half the screen covers about 18.5 m.
    // Five metres to the left is then about 260 pixels, so px is near 700.
    const float px = 960.0f - 960.0f * 5.0f / halfWidth;
    ASSERT_TRUE(r.physics->RaycastFromScreen(view, proj, viewport, {px, 540}, INFINITY, hit, true));
    EXPECT_EQ(hit.collider, r.zoneBox);

    const Ray ray = ScreenPointToRay(view, proj, viewport, {960, 540});
    EXPECT_NEAR(ray.origin.y, 19.9f, 1e-3f) << "starts on the near plane";
    EXPECT_NEAR(ray.direction.y, -1.0f, 1e-4f);
}

TEST(PhysicsRaycast, BadInputIsNoHit) {
    Yard r;
    struct Case {
        const char* name;
        glm::vec3 origin, direction;
        float distance;
    };
    const Case cases[] = {
        {"zero direction", {0, 10, 0}, {0, 0, 0}, 100.0f},
        {"NaN origin", {NAN, 10, 0}, {0, -1, 0}, 100.0f},
        {"infinite direction", {0, 10, 0}, {0, -INFINITY, 0}, 100.0f},
        {"zero distance", {0, 10, 0}, {0, -1, 0}, 0.0f},
        {"negative distance", {0, 10, 0}, {0, -1, 0}, -5.0f},
        {"NaN distance", {0, 10, 0}, {0, -1, 0}, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        // A marker value: a failed cast must leave the caller's hit as it was.
        hit.distance = -1.0f;
        EXPECT_FALSE(r.physics->Raycast(c.origin, c.direction, c.distance, hit, true));
        EXPECT_EQ(hit.distance, -1.0f);
    }
    RaycastHit hit;
    // A zero matrix has no inverse, so no ray can be formed from the pixel; the next case has a
    // viewport with no width or height to divide by.
    const glm::mat4 zero(0.0f);
    EXPECT_FALSE(r.physics->RaycastFromScreen(zero, zero, {0, 0, 100, 100}, {50, 50}, 10, hit));
    EXPECT_FALSE(
        r.physics->RaycastFromScreen(glm::mat4(1), glm::mat4(1), {0, 0, 0, 0}, {0, 0}, 10, hit));
}

}  // namespace
}  // namespace furrow::test
