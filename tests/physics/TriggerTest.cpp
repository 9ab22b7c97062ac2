/*
 * Checks which listeners hear a trigger event, in which order and when. Listeners write into a
 * journal kept by the rig, and the tests compare that text or the listeners' own counts after a
 * number of fixed steps. Moving, enabling or scaling an object takes effect on overlaps at the
 * next step, so each change is followed by one or more. Many tests share one small scene, a
 * tractor with a tool over a cell, and change it from there.
 */
#include <gtest/gtest.h>

#include "PhysicsRig.h"

namespace furrow::test {
namespace {

// A tractor (kinematic body, listener) with a tool box on a child (listener), and a static
// trigger cell (listener) under the tool.
struct Farm {
    // The sizes keep the pairs apart. The tractor's own box ends at z = -1.5, while the cell spans
    // -3.4 to -2.6 and the tool -3.25 to -2.75. At the start the tool alone touches the cell, so
    // whatever the tractor hears comes through its child.
    explicit Farm(PhysicsRig& r, bool toolIsTrigger = false) : rig(r) {
        tractor = r.Make("Tractor", {0, 0, 0});
        tractor->SetTag("Vehicle");
        r.Body(tractor, true);
        r.Box(tractor, {2, 1, 3}, false);
        r.Listen(tractor, "tractor");
        toolObject = r.Make("Tool", {0, 0, -3}, tractor);
        toolObject->SetTag("Implement");
        tool = r.Box(toolObject, {2, 0.5f, 0.5f}, toolIsTrigger);
        toolListener = r.Listen(toolObject, "tool");
        cellObject = r.Make("Cell", {0, 0, -3});
        cell = r.Box(cellObject, {0.8f, 0.8f, 0.8f}, true);
        cellListener = r.Listen(cellObject, "cell");
    }
    PhysicsRig& rig;
    Object* tractor;
    Object* toolObject;
    BoxCollider* tool;
    TriggerListener* toolListener;
    Object* cellObject;
    BoxCollider* cell;
    TriggerListener* cellListener;
};

// A scenario builds its own scene, steps it and may push marks such as "|" into the journal
// between phases. The expected text is the whole journal joined with commas, so an extra event
// fails the case as surely as a missing one.
struct RoutingCase {
    const char* name;
    std::function<void(PhysicsRig&)> run;
    const char* expected;
};

TEST(PhysicsTriggers, Routing) {
    const RoutingCase cases[] = {
        {"a collider on a child of a body: the child and the body hear it, the cell first",
         [](PhysicsRig& r) {
             Farm f(r);
             r.Steps(1);
         },
         "cell enter Tool, tool enter Cell, tractor enter Cell"},
        {"a moving trigger against a static solid",
         [](PhysicsRig& r) {
             Object* ground = r.Ground();
             ground->SetTag("Offroad");
             r.Listen(ground, "ground");
             Object* car = r.Make("Car", {0, 2, 0});
             r.Body(car, true);
             Object* tyre = r.Make("Tyre", {0, 0.2f, 0}, car);
             auto* tyreTrigger = tyre->AddComponent<SphereCollider>();
             tyreTrigger->SetRadius(0.4f);
             tyreTrigger->SetTrigger(true);
             // This listener writes the other collider's tag instead of its name, hence "Offroad"
             // here and "Ground" in the car's entry.
             r.Listen(tyre, "tyre")->logTag = true;
             // The car has no collider of its own, so it hears the ground solely because the
             // tyre's trigger belongs to its body.
             r.Listen(car, "car");
             r.Steps(1);
         },
         "ground enter Tyre, tyre enter Offroad, car enter Ground"},
        {"two bodies: a trigger on one, a solid on the other",
         [](PhysicsRig& r) {
             Object* a = r.Make("A", {0, 5, 0});
             r.Body(a, true);
             r.Box(a, {1, 1, 1}, true);
             r.Listen(a, "a");
             Object* b = r.Make("B", {0.5f, 5, 0});
             r.Body(b, true);
             r.Box(b, {1, 1, 1}, false);
             r.Listen(b, "b");
             r.Steps(1);
         },
         "a enter B, b enter A"},
        {"static with static, solid with solid, and parts of one body: nothing",
         [](PhysicsRig& r) {
             Object* s1 = r.Make("S1", {0, 0, 0});
             r.Box(s1, {1, 1, 1}, true);
             r.Listen(s1, "s1");
             Object* s2 = r.Make("S2", {0.2f, 0, 0});
             r.Box(s2, {1, 1, 1}, false);
             r.Listen(s2, "s2");
             Object* a = r.Make("A", {10, 0, 0});
             // Not kinematic, but without gravity, so it does not fall away from the solid it
             // overlaps.
             r.Body(a, false)->SetUseGravity(false);
             r.Box(a, {1, 1, 1}, false);
             r.Listen(a, "a");
             Object* s3 = r.Make("S3", {10.2f, 0, 0});
             r.Box(s3, {1, 1, 1}, false);
             Object* b = r.Make("B", {20, 0, 0});
             r.Body(b, true);
             r.Box(b, {1, 1, 1}, false);
             // The trigger shares the place and the body of b's solid box, and parts of one body
             // raise no events against each other.
             Object* part = r.Make("Part", {20, 0, 0}, b);
             r.Box(part, {1, 1, 1}, true);
             r.Listen(part, "part");
             r.Steps(2);
         },
         ""},
        {"enabling a collider inside a trigger: enter at the next fixed step",
         [](PhysicsRig& r) {
             Farm f(r);
             f.tool->SetEnabled(false);
             r.Steps(2);
             r.journal.push_back("|");
             f.tool->SetEnabled(true);
             // This mark stands before the enters, which shows that enabling the collider delivers
             // nothing by itself and that the events wait for the step.
             r.journal.push_back("enabled");
             r.Steps(1);
         },
         "|, enabled, cell enter Tool, tool enter Cell, tractor enter Cell"},
        {"disabling a collider or its object gives no leave; re-enabling enters again",
         [](PhysicsRig& r) {
             Farm f(r);
             r.Steps(1);
             r.journal.push_back("|");
             // Switching the collider off drops the pair silently. Because the pair is forgotten,
             // switching it on again brings the full round of enters, not silence.
             f.cell->SetEnabled(false);
             r.Steps(2);
             f.cell->SetEnabled(true);
             r.Steps(1);
             r.journal.push_back("|");
             f.toolObject->SetActive(false);
             r.Steps(2);
         },
         "cell enter Tool, tool enter Cell, tractor enter Cell, |, cell enter Tool, tool enter "
         "Cell, tractor enter Cell, |"},
        {"tags are read from the collider's own object, not its body's",
         [](PhysicsRig& r) {
             Farm f(r);
             // The tool is tagged Implement and its body Vehicle, so the tag written shows which
             // object was read.
             f.cellListener->logTag = true;
             r.Steps(1);
         },
         "cell enter Implement, tool enter Cell, tractor enter Cell"},
        {"a leave after the other was destroyed names no collider",
         [](PhysicsRig& r) {
             Farm f(r);
             // The cell hears its leave first and destroys its own object there. The tool and the
             // tractor are still told, but the collider they would be given is gone, so they get
             // null.
             f.cellListener->onEvent = [&r](TriggerListener& self, bool enter, Collider*) {
                 if (!enter) r.world.DestroyImmediate(&self.GetObject());
             };
             r.Steps(1);
             // Moving the tractor carries its child along, which takes the tool off the cell.
             f.tractor->SetPosition({10, 0, 0});
             r.Steps(1);
         },
         "cell enter Tool, tool enter Cell, tractor enter Cell, cell leave Tool, tool leave null, "
         "tractor leave null"},
        {"an enter is dropped when its collider left before delivery",
         [](PhysicsRig& r) {
             Farm f(r);
             Object* cell2 = r.Make("Cell2", {0.5f, 0, -3});
             // It spans 0.1 to 0.9 along X, under the tool's -1 to 1, so both cells begin their
             // overlap in the same step.
             BoxCollider* c2 = r.Box(cell2, {0.8f, 0.8f, 0.8f}, true);
             // The first cell switches the second off as it reacts (a field finishing).
             f.cellListener->onEvent = [c2](TriggerListener&, bool enter, Collider*) {
                 if (enter) c2->SetEnabled(false);
             };
             // The second step would show an enter for the second cell if it had merely been put
             // off.
             r.Steps(2);
         },
         "cell enter Tool, tool enter Cell, tractor enter Cell"},
    };
    for (const RoutingCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsRig rig;
        c.run(rig);
        EXPECT_EQ(rig.Journal(), c.expected);
    }
}

TEST(PhysicsTriggers, MovingOutAndBackGivesLeaveThenEnter) {
    PhysicsRig r;
    // The tool is a trigger here, so this also covers one trigger meeting another.
    Farm f(r, true);
    r.Steps(1);
    // The tool lands at z = 2, far from the cell at -3. A step has to run in each place, because
    // overlaps are compared from step to step.
    f.tractor->SetPosition({0, 0, 5});
    r.Steps(1);
    f.tractor->SetPosition({0, 0, 0});
    r.Steps(1);
    EXPECT_EQ(f.cellListener->enters, 2);
    EXPECT_EQ(f.cellListener->leaves, 1);
    EXPECT_EQ(f.toolListener->enters, 2);
    // One pair remains, the tool with the cell. The tractor's own box never comes near the cell.
    EXPECT_EQ(r.physics->GetCounts().overlaps, 1u);
}

// A bar swept across a field of 2,000 trigger cells reacts exactly with the cells it crossed.
TEST(PhysicsTriggers, SweepAcrossTwoThousandCells) {
    PhysicsRig r;
    constexpr int kWidth = 50, kDepth = 40;
    std::vector<TriggerListener*> cells;
    Object* field = r.Make("Field", {0, 0, 0});
    for (int z = 0; z < kDepth; ++z)
        for (int x = 0; x < kWidth; ++x) {
            Object* o = r.Make("Cell " + std::to_string(z * kWidth + x),
                               {static_cast<float>(x), 0, static_cast<float>(z)}, field);
            r.Box(o, {0.8f, 0.8f, 0.8f}, true);
            auto* l = o->AddComponent<TriggerListener>();
            cells.push_back(l);
        }
    // 0.5 m along X, 2.6 m along Z centred on row 10: it covers rows 9, 10 and 11 only.
    Object* bar = r.Make("Bar", {-2, 0, 10});
    r.Body(bar, true);
    r.Box(bar, {0.5f, 0.5f, 2.6f}, false);
    // The bar starts and ends clear of the field: its front is at -1.75 while the first cell
    // begins at -0.4, and its back passes the last cell's end at 49.4 before the loop stops. Steps
    // of 0.1 m are shorter than the bar, so it cannot jump over a cell.
    for (float x = -2.0f; x <= kWidth + 1.0f; x += 0.1f) {
        bar->SetPosition({x, 0, 10});
        r.Steps(1);
    }
    int wrong = 0;
    for (int z = 0; z < kDepth; ++z)
        for (int x = 0; x < kWidth; ++x) {
            const TriggerListener& l = *cells[static_cast<std::size_t>(z * kWidth + x)];
            // The bar covers z from 8.7 to 11.3. Row 8 ends at 8.4 and row 12 begins at 11.6, so
            // both must stay silent.
            const int want = (z >= 9 && z <= 11) ? 1 : 0;
            if (l.enters != want || l.leaves != want) {
                ++wrong;
                ADD_FAILURE() << "cell " << x << "," << z << ": " << l.enters << " enters, "
                              << l.leaves << " leaves; want " << want;
            }
            // Stops after eleven bad cells, so that a broken sweep does not print two thousand
            // failures.
            if (wrong > 10) return;
        }
    const PhysicsWorld::Counts counts = r.physics->GetCounts();
    EXPECT_EQ(counts.staticColliders, 2000u);
    // The bar's body is the single object counted here.
    EXPECT_EQ(counts.simulationObjects, 1u) << "static triggers must stay out of the simulation";
}

// Colliders follow objects that move between steps: a moved static trigger and a scaled one.
TEST(PhysicsTriggers, StaticCollidersFollowTheirObjects) {
    PhysicsRig r;
    Farm f(r);
    r.Steps(1);
    f.cellObject->SetPosition({20, 0, 0});  // moved away from under the tool
    r.Steps(1);
    EXPECT_EQ(f.cellListener->leaves, 1);
    f.cellObject->SetPosition({0, 0, 0});  // under the tractor's own box, 3 m from the tool
    r.Steps(1);
    // The tractor's own box is met this time, so the tractor hears it directly and the tool has no
    // part in it.
    EXPECT_EQ(r.journal.back(), "tractor enter Cell");
    f.cellObject->SetPosition({0, 0, -6});
    r.Steps(1);
    // Leaving the tractor's box has just added a leave, so the count is taken afresh before the
    // scaling.
    const int leaves = f.cellListener->leaves;
    // Centred at -6 with a half depth of 3.2, the cell now reaches to -2.8, past the tool's far
    // side at -3.25 but short of the tractor's box at -1.5.
    f.cellObject->SetLocalScale({1, 1, 8});  // 6.4 m deep: reaches the tool again
    r.Steps(1);
    EXPECT_EQ(f.cellListener->leaves, leaves);
    EXPECT_EQ(r.journal.back(), "tractor enter Cell");
}

// A body enabled over colliders that were static takes them; disabling it gives them back.
TEST(PhysicsTriggers, BodyTakesAndReleasesColliders) {
    PhysicsRig r;
    Object* cart = r.Make("Cart", {0, 0, 0});
    Object* box = r.Make("Box", {0, 0, 0}, cart);
    r.Box(box, {1, 1, 1}, false);
    Object* zone = r.Make("Zone", {0, 0, 0});
    r.Box(zone, {3, 3, 3}, true);
    r.Listen(zone, "zone");
    r.Steps(1);
    EXPECT_EQ(r.Journal(), "") << "a static solid in a static trigger is no event";
    // The body sits on the parent while the collider is on the child, and an enabled body takes
    // the colliders below it.
    RigidBody* body = r.Body(cart, true);
    r.Steps(1);
    EXPECT_EQ(r.Journal(), "zone enter Box");
    EXPECT_EQ(box->GetComponent<BoxCollider>()->AttachedRigidBody(), body);
    // Without its body the box is static again, and static against static is no pair. That ends
    // the overlap with a leave, unlike switching the collider itself off, which gives none.
    body->SetEnabled(false);
    r.Steps(1);
    EXPECT_EQ(r.Journal(), "zone enter Box, zone leave Box");
    EXPECT_EQ(box->GetComponent<BoxCollider>()->AttachedRigidBody(), nullptr);
}

}  // namespace
}  // namespace furrow::test
