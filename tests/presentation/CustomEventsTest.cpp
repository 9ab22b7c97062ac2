/*
 * Drives a CustomEvents component through stepped frames and checks which of its callback lists
 * fired, and in what order. Make gives each list a call to Counter::Hit carrying that list's name,
 * and Hit appends the name to the fixture's shared journal. The order of setup matters: Make
 * leaves the object inactive, the test then sets the timer fields, and activation starts the
 * sequence.
 */
#include <gtest/gtest.h>

#include "physics/PhysicsRig.h"
#include "presentation/CustomEvents.h"
#include "presentation/Presentation.h"
#include "support/Registration.h"

namespace furrow {
namespace {

// Counts the calls a callback list makes to it.
class Counter : public Component {
public:
    // Hit dereferences this unchecked, so SetUp points it at the journal before any list can fire.
    std::vector<std::string>* journal = nullptr;
    void Hit(std::string what) { journal->push_back(what); }
    // The lists find Hit by the string "Hit", so the name given here and the one in Make must
    // match.
    static void Register() { RegisterType<Counter>("EventCounter").Op("Hit", &Counter::Hit); }
};

class CustomEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::RegisterOnce({&RegisterPresentationTypes, &Counter::Register});
        counter = rig.world.CreateObject("Counter")->AddComponent<Counter>();
        counter->journal = &seen;
    }
    // Every list calls Hit with its own name, so the journal shows what fired in which order.
    CustomEvents* Make(Object* o) {
        // Must come before AddComponent: on an active object the creation moment would pass while
        // the lists are still empty, and "created" would be lost.
        o->SetActive(false);
        auto* e = o->AddComponent<CustomEvents>();
        const std::pair<const char*, CallbackList CustomEvents::*> lists[] = {
            {"created", &CustomEvents::CreatedEvent},
            {"first", &CustomEvents::FirstRunEvent},
            {"activated", &CustomEvents::ActivatedEvent},
            {"deactivated", &CustomEvents::DeactivatedEvent},
            {"destroyed", &CustomEvents::DestroyedEvent},
            {"entered", &CustomEvents::TriggerEnteredEvent},
            {"after", &CustomEvents::EventAfterTime},
            {"exited", &CustomEvents::TriggerExitedEvent},
        };
        for (const auto& [name, list] : lists)
            (e->*list).AddCall({Ref<Component>(counter), "Hit", std::string(name), false, {}});
        return e;
    }
    test::PhysicsRig rig;
    Counter* counter = nullptr;
    std::vector<std::string> seen;
};

TEST_F(CustomEventsTest, LifeMomentsAndTimersInOrder) {
    struct Case {
        bool disable;
        float timeToDisable, delay;
        std::vector<std::string> expected;
    } cases[] = {
        {false, 5, 0.1f, {"created", "activated", "first", "after"}},
        // Switching itself off first drops the delayed event.
        {true, 0.1f, 0.5f, {"created", "activated", "first", "deactivated"}},
        // Both due in one frame: the delayed event comes first.
        {true, 0.2f, 0.2f, {"created", "activated", "first", "after", "deactivated"}},
    };
    for (const auto& c : cases) {
        seen.clear();
        Object* o = rig.world.CreateObject("Relay");
        CustomEvents* e = Make(o);
        e->DisableOrNot = c.disable;
        e->TimeToDisable = c.timeToDisable;
        e->DelayEventTime = c.delay;
        o->SetActive(true);
        // Long enough to pass the 0.5 s delay, so in the second case, off at 0.1 s, a missing
        // "after" means dropped, not still pending.
        rig.Steps(50);
        EXPECT_EQ(seen, c.expected);
        // Adds "destroyed" to the journal after the comparison; the clear before the next run
        // discards it.
        rig.world.DestroyImmediate(o);
    }
    // Time scale 0 holds both timers.
    seen.clear();
    Object* o = rig.world.CreateObject("Frozen");
    CustomEvents* e = Make(o);
    e->DisableOrNot = true;
    e->TimeToDisable = e->DelayEventTime = 0.1f;
    o->SetActive(true);
    rig.world.GetTime().SetTimeScale(0.0f);
    rig.Steps(50);
    // "first" still appears at scale 0: the first run needs a frame, not elapsed time.
    EXPECT_EQ(seen, (std::vector<std::string>{"created", "activated", "first"}));
    EXPECT_TRUE(o->ActiveSelf());
    rig.world.Destroy(o);
    rig.Steps(1);
    // Looks at the last entry alone, leaving open what the removal raises before it.
    EXPECT_EQ(seen.back(), "destroyed");
}

TEST_F(CustomEventsTest, OnlyTheTaggedColliderRaisesTheTriggerLists) {
    Object* zone = rig.Make("Zone", {0, 0, 0});
    rig.Box(zone, {2, 2, 2}, true);
    Make(zone);
    zone->SetActive(true);
    rig.Steps(1);
    for (const char* tag : {"Untagged", "Player"}) {
        seen.clear();
        Object* mover = rig.Make(std::string("Mover ") + tag, {0, 0, -5});
        mover->SetTag(tag);
        rig.Box(mover, {1, 1, 1}, false);
        rig.Body(mover, true);
        rig.Steps(1);
        // The mover is placed, not pushed: from z -5 to 0 and then 5. Without the steps in
        // between, the overlap at 0 would never be simulated.
        mover->SetPosition({0, 0, 0});
        rig.Steps(2);
        mover->SetPosition({0, 0, 5});
        rig.Steps(2);
        // Exact equality also rules out a repeated "entered" while the mover stays inside for two
        // steps.
        if (std::string(tag) == "Player")
            EXPECT_EQ(seen, (std::vector<std::string>{"entered", "exited"}));
        else
            EXPECT_TRUE(seen.empty());
        rig.world.DestroyImmediate(mover);
    }
}

// Switched off and on again: the activation and deactivation lists again, the first run and
// its timers not again; a timer cut short by the switch-off does not resume.
TEST_F(CustomEventsTest, ReactivationRaisesTheActivationListsOnly) {
    Object* o = rig.world.CreateObject("Relay");
    CustomEvents* e = Make(o);
    e->DelayEventTime = 0.5f;
    o->SetActive(true);
    // Enough for the first run, yet short of the 0.5 s delay, so the switch-off catches the timer
    // still running.
    rig.Steps(2);
    o->SetActive(false);
    o->SetActive(true);
    rig.Steps(50);
    EXPECT_EQ(seen, (std::vector<std::string>{"created", "activated", "first", "deactivated",
                                              "activated"}));
}

}  // namespace
}  // namespace furrow
