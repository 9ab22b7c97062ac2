/*
 * Tests the shape geometry by itself and then through the colliders that feed it. The first two
 * tests are tables of world-space shapes passed straight to the overlap and ray functions, with
 * distances picked just on either side of contact. The last one builds a whole rig for each case,
 * gives a collider a bad size or place, and judges the result by what a probe at the origin
 * touches and by what was logged. Helpers at the top make the shapes, and a scoped trace names the
 * failing row.
 */
#include <gtest/gtest.h>

#include "PhysicsRig.h"
#include "platform/physics/Shapes.h"

namespace furrow::test {
namespace {

using physics::ShapeKind;
using physics::WorldShape;

glm::quat Yaw(float deg) {
    return glm::angleAxis(glm::radians(deg), glm::vec3(0, 1, 0));
}
glm::quat Roll(float deg) {
    return glm::angleAxis(glm::radians(deg), glm::vec3(0, 0, 1));
}
glm::quat Pitch(float deg) {
    return glm::angleAxis(glm::radians(deg), glm::vec3(1, 0, 0));
}

// Half extents are half the edge lengths, so the default is a 1 m cube. The default rotation is
// the identity, as glm takes w first.
WorldShape Box(glm::vec3 c, glm::vec3 half = glm::vec3(0.5f), glm::quat r = glm::quat(1, 0, 0, 0)) {
    physics::ShapeDims d;
    d.kind = ShapeKind::Box;
    d.halfExtents = half;
    return physics::Place(d, c, r);
}
WorldShape Sphere(glm::vec3 c, float r) {
    physics::ShapeDims d;
    d.kind = ShapeKind::Sphere;
    d.radius = r;
    return physics::Place(d, c, glm::quat(1, 0, 0, 0));
}
// Filled in by hand from its two end points instead of through Place, so that a case can lay the
// capsule at any slope. The points are the centres of the round ends, and the solid reaches r
// beyond them.
WorldShape Capsule(glm::vec3 a, glm::vec3 b, float r) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.center = (a + b) * 0.5f;
    s.segA = a;
    s.segB = b;
    s.radius = r;
    return s;
}

TEST(PhysicsShapes, Overlaps) {
    const WorldShape unit = Box({0, 0, 0});
    const WorldShape zCapsule = Capsule({0, 0, -1}, {0, 0, 1}, 0.5f);
    struct Case {
        const char* name;
        WorldShape a, b;
        bool overlap;
    };
    // Contact counts as overlap: two unit cubes 1 m apart share a face and must report true. The
    // other numbers bracket the exact distance. A cube turned by 45 degrees reaches 0.707, so
    // crossed ridges meet at 1.414, between 1.40 and 1.45. The diagonal capsule comes nearest at
    // (1.5, 1.5), also 1.414 from the edge at (0.5, 0.5). A sphere at (0.9, 0.9) is 0.566 from
    // that edge.
    const Case cases[] = {
        {"boxes touching faces", unit, Box({1, 0, 0}), true},
        {"boxes 1 cm apart", unit, Box({1.01f, 0, 0}), false},
        {"turned box, its corner inside", unit, Box({1.2f, 0, 0}, glm::vec3(0.5f), Yaw(45)), true},
        {"turned box, bounds overlap but the shapes do not", unit,
         Box({1.22f, 0, 0}, glm::vec3(0.5f), Yaw(45)), false},
        // Ridge over ridge: only the cross product of two edges separates them.
        {"crossed ridges apart", Box({0, 0, 0}, glm::vec3(0.5f), Roll(45)),
         Box({0, 1.45f, 0}, glm::vec3(0.5f), Pitch(45)), false},
        {"crossed ridges touching", Box({0, 0, 0}, glm::vec3(0.5f), Roll(45)),
         Box({0, 1.40f, 0}, glm::vec3(0.5f), Pitch(45)), true},
        {"sphere off a box corner", unit, Sphere({0.9f, 0.9f, 0}, 0.5f), false},
        {"sphere over a box corner", unit, Sphere({0.9f, 0.9f, 0}, 0.6f), true},
        {"capsule along a box face", unit, Capsule({-2, 1.2f, 0}, {2, 1.2f, 0}, 0.75f), true},
        {"capsule just above a box", unit, Capsule({-2, 1.2f, 0}, {2, 1.2f, 0}, 0.65f), false},
        {"diagonal capsule off a box edge", unit, Capsule({1, 2, 0}, {2, 1, 0}, 1.40f), false},
        {"diagonal capsule over a box edge", unit, Capsule({1, 2, 0}, {2, 1, 0}, 1.45f), true},
        {"parallel capsules", zCapsule, Capsule({0.9f, 0, -1}, {0.9f, 0, 1}, 0.5f), true},
        {"parallel capsules apart", zCapsule, Capsule({1.1f, 0, -1}, {1.1f, 0, 1}, 0.5f), false},
        {"crossed capsules", zCapsule, Capsule({-1, 0.95f, 0}, {1, 0.95f, 0}, 0.5f), true},
        {"crossed capsules apart", zCapsule, Capsule({-1, 1.05f, 0}, {1, 1.05f, 0}, 0.5f), false},
        {"sphere past a capsule's end", zCapsule, Sphere({0, 0, 2.4f}, 0.5f), false},
        {"sphere at a capsule's end", zCapsule, Sphere({0, 0, 1.9f}, 0.5f), true},
        {"spheres", Sphere({0, 0, 0}, 1), Sphere({1.9f, 0, 0}, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(physics::Overlap(c.a, c.b), c.overlap);
        // The order of the two shapes must not matter, including for pairs of different kinds.
        EXPECT_EQ(physics::Overlap(c.b, c.a), c.overlap);
        // Bounds that miss an overlapping pair would hide it from any search that compares bounds
        // first. The reverse is not checked, since bounds may overlap where the shapes do not.
        if (c.overlap) {
            EXPECT_TRUE(physics::BoundsOf(c.a).Overlaps(physics::BoundsOf(c.b)));
        }
    }
}

TEST(PhysicsShapes, RayCasts) {
    const WorldShape yCapsule = Capsule({0, -1, 0}, {0, 1, 0}, 0.5f);
    struct Case {
        const char* name;
        WorldShape shape;
        glm::vec3 origin, dir;
        bool hit;
        float t;
        glm::vec3 normal;
    };
    // Each component of a unit normal halfway between X and Z, as on the face of a box turned by
    // 45 degrees.
    const float s = std::sqrt(0.5f);
    // A ray that starts inside a shape reports no hit. The turned box is a diamond seen from
    // above, with its surface at x + z = 0.707, so a ray at z = 0.1 meets it at x = 0.607 and
    // travels 4.393. Off its axis by 0.3, the capsule's round end of radius 0.5 is met 0.4 above
    // its centre at y = 1. That gives y = 1.4, t = 3.6 and the normal (0.6, 0.8, 0).
    const Case cases[] = {
        {"box face", Box({0, 0, 0}), {5, 0, 0}, {-1, 0, 0}, true, 4.5f, {1, 0, 0}},
        {"turned box face",
         Box({0, 0, 0}, glm::vec3(0.5f), Yaw(45)),
         {5, 0, 0.1f},
         {-1, 0, 0},
         true,
         5.0f - (std::sqrt(0.5f) - 0.1f),
         {s, 0, s}},
        {"from inside a box", Box({0, 0, 0}), {0.2f, 0, 0}, {1, 0, 0}, false, 0, {}},
        {"box beyond reach", Box({0, 0, 0}), {50, 0, 0}, {-1, 0, 0}, false, 0, {}},
        {"box missed", Box({0, 0, 0}), {5, 0.6f, 0}, {-1, 0, 0}, false, 0, {}},
        {"sphere", Sphere({0, 0, 0}, 1), {0, 5, 0}, {0, -1, 0}, true, 4.0f, {0, 1, 0}},
        {"sphere behind", Sphere({0, 0, 0}, 1), {0, 5, 0}, {0, 1, 0}, false, 0, {}},
        {"capsule side", yCapsule, {5, 0, 0}, {-1, 0, 0}, true, 4.5f, {1, 0, 0}},
        {"capsule end", yCapsule, {0, 5, 0}, {0, -1, 0}, true, 3.5f, {0, 1, 0}},
        {"capsule end, off its axis",
         yCapsule,
         {0.3f, 5, 0},
         {0, -1, 0},
         true,
         3.6f,
         {0.6f, 0.8f, 0}},
        {"from inside a capsule", yCapsule, {0, 1.2f, 0}, {0, 1, 0}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float t = -1.0f;
        glm::vec3 n(0.0f);
        // The reach is 10 m, which is why the box 49.5 m away counts as missed. Distance and
        // normal are compared for hits alone.
        ASSERT_EQ(physics::RayCast(c.shape, c.origin, c.dir, 10.0f, t, n), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(t, c.t, 1e-4f);
        EXPECT_NEAR(glm::distance(n, c.normal), 0.0f, 1e-4f);
    }
}

// Sizes and places a scene file may carry: each is fixed or left out with a log line.
TEST(PhysicsShapes, BadSizesAndPlacesAreFixedOrLeftOut) {
    struct Case {
        const char* name;
        std::function<Collider*(PhysicsRig&, Object*)> make;
        glm::vec3 position;
        bool enters;
        const char* logged;  // empty: nothing
    };
    // Positions are chosen so that the repaired size decides the outcome. A 1 m box at 0.9 starts
    // at 0.4, inside the probe's 0.5, and a sphere of radius 1.2 at height 1.6 reaches down to
    // 0.4. The short capsule at 1.2 ends at 0.7 and must not touch.
    const Case cases[] = {
        {"negative edge counts as its length",
         [](PhysicsRig& r, Object* o) {
             return r.Box(o, {-1, 1, 1}, true);
         },
         {0.9f, 0, 0},
         true,
         "has a negative edge"},
        {"zero size becomes 1 mm",
         [](PhysicsRig& r, Object* o) {
             return r.Box(o, {0, 0, 0}, true);
         },
         {0, 0, 0},
         true,
         ""},
        {"non-finite size becomes 1 m",
         [](PhysicsRig& r, Object* o) {
             return r.Box(o, {NAN, 1, INFINITY}, true);
         },
         {0.9f, 0, 0},
         true,
         "is not finite"},
        {"negative radius counts as its length",
         [](PhysicsRig&, Object* o) {
             auto* s = o->AddComponent<SphereCollider>();
             s->SetTrigger(true);
             s->SetRadius(-1.2f);
             return s;
         },
         {0, 1.6f, 0},
         true,
         "is negative"},
        {"a short capsule is a sphere",
         [](PhysicsRig&, Object* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetTrigger(true);
             c->SetRadius(0.5f);
             // The height is less than twice the radius, which leaves no straight part between the
             // round ends.
             c->SetHeight(0.2f);
             return c;
         },
         {0, 1.2f, 0},
         false,
         ""},
        {"a non-finite place takes no part",
         [](PhysicsRig& r, Object* o) {
             return r.Box(o, {1, 1, 1}, true);
         },
         {NAN, 0, 0},
         false,
         "not a finite number"},
        {"a place beyond the world is left out",
         [](PhysicsRig& r, Object* o) {
             return r.Box(o, {1, 1, 1}, true);
         },
         {2e9f, 0, 0},
         false,
         "beyond 1000 km"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsRig r;
        // Made after the rig, so that lines logged while the rig is built are not counted against
        // the case.
        LogCapture log;
        Object* probe = r.Make("Probe", {0, 0, 0});
        r.Body(probe, true);
        r.Box(probe, {1, 1, 1}, false);  // reaches 0.5 m from the origin
        Object* o = r.Make("Shape", c.position);
        c.make(r, o);
        TriggerListener* l = r.Listen(o, "shape");
        r.Steps(2);
        EXPECT_EQ(l->enters, c.enters ? 1 : 0);
        // An empty text means the case must log nothing at all. Otherwise the line must appear
        // exactly once, although two steps have run.
        if (c.logged[0]) {
            // The count can fail with no line captured, so the message looks before it takes the
            // first one.
            EXPECT_EQ(log.Count(c.logged), 1) << (log.Lines().empty() ? "" : log.Lines()[0]);
        } else {
            EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
        }
        // An unlimited ray goes through the same world, to show that a query copes with the bad
        // shape as well as a step does. What it hits is not checked.
        RaycastHit hit;
        r.physics->Raycast({0, 50, 0}, {0, -1, 0}, INFINITY, hit, true);  // no crash either way
    }
}

}  // namespace
}  // namespace furrow::test
