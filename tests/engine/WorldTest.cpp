#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/engine/Events.h"
#include "platform/engine/Log.h"
#include "support/Registration.h"
#include "support/TempAssets.h"

namespace furrow::test {
namespace {

// The members are public because the scenarios are lambdas that reach the fixture through a
// WorldTest reference.
class WorldTest : public ::testing::Test {
public:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        RegisterOnce({&Probe::Register});
        files.Write("empty.scene.json", R"({"objects": []})");
    }
    // The object is made inactive first, since a component added to an active object gets its
    // created and enabled calls at once, before label and journal could be set. The world owns the
    // returned probe.
    Probe* Spawn(const std::string& label, Object* parent = nullptr, bool active = true) {
        Object* o = world.CreateObject(label, parent);
        o->SetActive(false);
        auto* p = o->AddComponent<Probe>();
        p->label = label;
        p->journal = &journal;
        o->SetActive(active);
        return p;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.1f);
    }
    Journal journal;  // before the world: what the world's end calls writes into it
    TempAssets files;
    // This must stay below files: members are built in the order they are declared and destroyed
    // in reverse, so the assets exist before the world and outlast it.
    World world{files.Get()};
};

// Each scenario acts, runs frames, and compares the journal with the expected order.
struct LifecycleCase {
    const char* name;
    std::function<void(WorldTest&, World&, Journal&)> run;
    const char* expected;
};

TEST_F(WorldTest, LifecycleOrderScenarios) {
    const LifecycleCase cases[] = {
        {"spawn",
         [](WorldTest&, World& w, Journal& j) {
             // A step of 0.1 s holds five fixed steps of 0.02 s. They come after the first run and
             // before the frame and late updates.
             Object* o = w.CreateObject("a");
             auto* p = o->AddComponent<Probe>();
             p->label = "a";
             p->journal = &j;  // set after creation, so created/enabled are not journaled
             p->logTicks = true;
             w.Step(0.1f);
             p->logTicks = false;
         },
         "a.first a.fixed a.fixed a.fixed a.fixed a.fixed a.frame a.late"},
        {"spawn inactive, then activate",
         [](WorldTest& t, World& w, Journal&) {
             // While the object is inactive the step brings no call at all, not even created. That
             // one waits for the first activation.
             Probe* p = t.Spawn("b", nullptr, false);
             w.Step(0.1f);
             p->GetObject().SetActive(true);
             w.Step(0.1f);
         },
         "b.created b.enabled b.first"},
        {"activate inside another's update",
         [](WorldTest& t, World& w, Journal&) {
             Probe* target = t.Spawn("t", nullptr, false);
             Probe* actor = t.Spawn("a");
             Ref<Object> obj(&target->GetObject());
             // Ticks reach onHook even when logTicks is off, so a scenario can act on "frame"
             // without frame lines in the journal.
             actor->onHook = [obj](Probe&, const std::string& h) {
                 if (h == "frame" && obj) obj->SetActive(true);
             };
             w.Step(0.1f);
             actor->onHook = nullptr;
             w.Step(0.1f);
         },
         "a.created a.enabled a.first t.created t.enabled t.first"},
        {"deactivate inside another's first run",
         [](WorldTest& t, World& w, Journal&) {
             Probe* a = t.Spawn("a");
             Probe* b = t.Spawn("b");
             Ref<Object> bo(&b->GetObject());
             // Both first runs are due in the same frame, and that of a comes first. Switched off
             // by it, b must lose its own first run, and the second step must not bring it back.
             a->onHook = [bo](Probe&, const std::string& h) {
                 if (h == "first" && bo) bo->SetActive(false);
             };
             w.Step(0.1f);
             w.Step(0.1f);
         },
         "a.created a.enabled b.created b.enabled a.first b.disabled"},
        {"children follow the parent",
         [](WorldTest& t, World& w, Journal&) {
             Probe* parent = t.Spawn("p");
             t.Spawn("c", &parent->GetObject());
             w.Step(0.1f);
             // Both switches act at once, parent before child. Created and first happen once in a
             // lifetime and are not repeated.
             parent->GetObject().SetActive(false);
             parent->GetObject().SetActive(true);
         },
         "p.created p.enabled c.created c.enabled p.first c.first p.disabled c.disabled "
         "p.enabled c.enabled"},
        {"disable component keeps object",
         [](WorldTest& t, World& w, Journal&) {
             Probe* p = t.Spawn("p");
             // Created and enabled have already run inside Spawn. The first run has not, and it
             // waits until the component is enabled again.
             p->SetEnabled(false);
             w.Step(0.1f);
             p->SetEnabled(true);
             w.Step(0.1f);
         },
         "p.created p.enabled p.disabled p.enabled p.first"},
        {"destroy waits for the end of the frame",
         [](WorldTest& t, World& w, Journal& j) {
             Probe* p = t.Spawn("p");
             // Destroy marks the object at once, so IsDestroying is true on the next line, but
             // disabled and destroyed follow later in the frame. A single "asked" over two steps
             // shows that no further frame update came.
             p->onHook = [&w, &j](Probe& self, const std::string& h) {
                 if (h == "frame") {
                     w.Destroy(&self.GetObject());
                     j.Add(self.GetObject().IsDestroying() ? "asked" : "?");
                 }
             };
             w.Step(0.1f);
             w.Step(0.1f);
         },
         "p.created p.enabled p.first asked p.disabled p.destroyed"},
        {"destroy from inside its own sequence",
         [](WorldTest& t, World& w, Journal& j) {
             Probe* p = t.Spawn("p");
             // The sequence takes references to world, probe and journal. It runs on past the
             // Destroy to its next wait, and the end of the object then drops the rest.
             auto seq = [](World& world, Probe& self, Journal& journal) -> Sequence {
                 co_await NextFrame();
                 world.Destroy(&self.GetObject());
                 journal.Add("asked");
                 co_await NextFrame();
                 journal.Add("never");
             };
             p->StartSequence(seq(w, *p, j));
             t.Frames(3);
         },
         "p.created p.enabled p.first asked p.disabled p.destroyed"},
        {"a scene reload ends the scene's objects, not the survivors",
         [](WorldTest& t, World& w, Journal&) {
             // A scene has to be loaded from a file before it can be reloaded. This one is empty,
             // so the reload adds no lines, and the p made by hand goes with the scene. A failed
             // ASSERT here leaves just this lambda.
             ASSERT_TRUE(w.LoadSceneFileNow("empty.scene.json")) << w.LastLoadError();
             t.Spawn("p");
             Probe* survivor = t.Spawn("s");
             w.SurviveSceneLoads(&survivor->GetObject());
             w.Step(0.1f);
             w.ReloadActiveScene();
             t.Frames(2);
         },
         "p.created p.enabled s.created s.enabled p.first s.first p.disabled p.destroyed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.lines.clear();
        c.run(*this, world, journal);
        // The comparison comes before the clean-up, whose destroys write disabled and destroyed
        // lines of their own.
        EXPECT_EQ(journal.Joined(), c.expected);
        // Leave nothing behind for the next case.
        world.ForEachObject([&](Object& o) {
            // Destroying the roots is enough, because their children go with them.
            if (!o.Parent()) world.DestroyImmediate(&o);
        });
        world.Step(0.1f);
        journal.lines.clear();
    }
}

// What one frame promises: a long frame runs at most the capped number of fixed steps, and the
// game clock counts only the time they ran (the game slows down; physics never falls behind
// the clock); the frame time is clamped (real time is not); a component switched on during a
// frame has its first run before any frame or late update of its own.
TEST_F(WorldTest, FrameContract) {
    Probe* p = Spawn("p");
    int fixed = 0;
    p->onHook = [&](Probe&, const std::string& hook) { fixed += hook == "fixed"; };
    Frames(1);
    Time& time = world.GetTime();
    EXPECT_GE(time.MaxFixedStepsPerFrame() * time.FixedDeltaTime(), time.MaximumDeltaTime())
        << "the longest frame fits the cap at the default step";
    time.SetMaximumDeltaTime(10.0f);
    fixed = 0;
    double before = time.TimeSinceStart();
    world.Step(1.0f);  // fifty steps due
    EXPECT_EQ(fixed, time.MaxFixedStepsPerFrame());
    const double ran = time.MaxFixedStepsPerFrame() * 0.02;
    EXPECT_NEAR(time.TimeSinceStart() - before, ran, 0.02);
    EXPECT_NEAR(time.DeltaTime(), ran, 0.02);
    fixed = 0;
    world.Step(0.02f);
    EXPECT_EQ(fixed, 1) << "nothing is carried into the next frame";
    // A fixed step shortened between frames leaves more steps due than the cap: the frame
    // still runs only the cap and drops the rest rather than spiral.
    const int cap = time.MaxFixedStepsPerFrame();
    time.SetFixedDeltaTime(0.1f);
    world.Step(0.15f);  // one step, 0.05 s or more left over
    time.SetFixedDeltaTime(0.01f);
    time.SetMaxFixedStepsPerFrame(3);
    fixed = 0;
    world.Step(0.0f);
    EXPECT_EQ(fixed, 3);
    fixed = 0;
    world.Step(0.0f);
    EXPECT_EQ(fixed, 0) << "the steps past the cap are dropped";
    time.SetFixedDeltaTime(0.02f);
    time.SetMaxFixedStepsPerFrame(cap);
    // The same in slow frames at a raised time scale: every second of the clock has its steps.
    time.SetTimeScale(3.0f);
    fixed = 0;
    before = time.TimeSinceStart();
    for (int i = 0; i < 10; ++i) world.Step(0.2f);
    time.SetTimeScale(1.0f);
    EXPECT_NEAR(fixed * 0.02, time.TimeSinceStart() - before, 0.02);

    time.SetMaximumDeltaTime(1.0f / 3.0f);
    const double scaled = time.TimeSinceStart();
    const double real = time.RealtimeSinceStartup();
    world.Step(5.0f);
    EXPECT_FLOAT_EQ(time.DeltaTime(), 1.0f / 3.0f);
    EXPECT_NEAR(time.TimeSinceStart() - scaled, 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(time.RealtimeSinceStartup() - real, 5.0, 1e-6);
    p->onHook = nullptr;

    journal.lines.clear();
    Probe* target = Spawn("t", nullptr, false);
    target->logTicks = true;
    Ref<Object> obj(&target->GetObject());
    p->onHook = [obj](Probe&, const std::string& hook) {
        if (hook == "frame" && obj) obj->SetActive(true);
    };
    world.Step(0.04f);
    p->onHook = nullptr;
    world.Step(0.04f);
    EXPECT_EQ(journal.Joined(), "t.created t.enabled t.first t.fixed t.fixed t.frame t.late");
}

// Work ahead of need runs at the end of each frame whether its owner is active or not, within
// a budget but at least a step a frame, until it says it is done or its owner is destroyed;
// work added by a step joins at the next frame.
TEST_F(WorldTest, IdleWorkRunsForInactiveOwnersUntilDoneOrTheirEnd) {
    Probe* hidden = Spawn("hidden", nullptr, false);
    Probe* doomed = Spawn("doomed");
    int steps = 0, doomedSteps = 0, added = 0;
    bool frameOver = false;
    Spawn("ticker")->onHook = [&](Probe&, const std::string& hook) {
        if (hook == "frame") frameOver = false;
        if (hook == "late") frameOver = true;
    };
    world.AddIdleWork(*hidden, [&] {
        EXPECT_TRUE(frameOver) << "after the frame's own work";
        if (++steps == 3)
            world.AddIdleWork(*hidden, [&] {
                ++added;
                return true;
            });
        return steps == 5;
    });
    world.AddIdleWork(*doomed, [&] {
        ++doomedSteps;
        return false;
    });
    Frames(1);
    EXPECT_GE(steps, 1);
    world.DestroyImmediate(&doomed->GetObject());
    const int before = doomedSteps;
    Frames(6);
    EXPECT_EQ(steps, 5) << "done after its fifth step";
    EXPECT_EQ(added, 1);
    EXPECT_EQ(doomedSteps, before) << "its owner is gone";
    EXPECT_FALSE(hidden->GetObject().ActiveSelf());
}

// Destroy callbacks that keep asking for more destroys: the flush stops after its rounds, says
// so, and the rest wait for the next frame.
TEST_F(WorldTest, AnEndlessChainOfDestroysIsCutAndLogged) {
    // Declared before it is filled so that the lambda can refer to itself and give each new probe
    // a copy. The copies hold references to locals of this test.
    std::function<void(Probe&, const std::string&)> spawnNext;
    int destroyed = 0;
    spawnNext = [&](Probe& self, const std::string& hook) {
        if (hook != "destroyed") return;
        ++destroyed;
        Probe* next = Spawn("n");
        next->onHook = spawnNext;
        self.GetWorld().Destroy(&next->GetObject());
    };
    Probe* first = Spawn("n");
    first->onHook = spawnNext;
    // This asks for the first destroy; each destroyed hook then spawns one more object and asks
    // for that one too, so a round destroys one object and leaves one.
    world.Destroy(&first->GetObject());
    LogCapture log;
    world.Step(0.1f);
    // The frame flushes twice (before and after scene loads), 64 rounds each.
    EXPECT_EQ(destroyed, 128);
    EXPECT_EQ(log.Count("Destroy: destroy callbacks still asked for 1 more after 64 rounds"), 2);
    int alive = 0;
    world.ForEachObject([&](Object&) { ++alive; });
    // In all 129 objects were made, the first and 128 spawned ones, and 128 were destroyed.
    EXPECT_EQ(alive, 1) << "the one still asked for waits for the next frame";
    world.ForEachObject([&](Object& o) {
        // The hook is cleared before the destroy, or it would spawn yet another object. A probe
        // left with it would also call into dead locals when the world ends, since the world
        // outlives this body.
        o.GetComponent<Probe>()->onHook = nullptr;
        world.DestroyImmediate(&o);
    });
    world.Step(0.1f);
}

// Two systems watch placements on channels of their own: each hears of every move once, of an
// ancestor's move too, whenever it takes the changes, and taking them on one channel leaves the
// other's list alone.
TEST_F(WorldTest, TransformWatchersEachHearOfEveryMove) {
    const int mine = world.AddTransformChannel();
    ASSERT_GT(mine, 0);
    Object* parent = world.CreateObject("Parent");
    Object* child = world.CreateObject("Child", parent);
    Object* quiet = world.CreateObject("Quiet");
    // Without a channel number the watch is on channel 0, which exists without being asked for.
    // Child is watched on both channels, Quiet on the new one alone.
    child->SetTransformWatch(true);
    child->SetTransformWatch(mine, true);
    quiet->SetTransformWatch(mine, true);
    std::vector<Ref<Object>> taken;
    auto names = [&](int channel) {
        world.TakeTransformChanges(channel, taken);
        std::string out;
        for (const auto& r : taken)
            if (Object* o = r.Get()) {
                o->LocalToWorld();  // as a watcher must
                out += (out.empty() ? "" : " ") + o->Name();
            }
        return out;
    };
    // Both lists are emptied first, so that whatever the set-up left on them does not count below.
    world.TakeTransformChanges(0, taken);
    names(mine);

    child->SetPosition({1, 0, 0});
    child->SetPosition({2, 0, 0});
    EXPECT_EQ(names(0), "Child") << "once until taken";
    parent->SetPosition({0, 1, 0});
    EXPECT_EQ(names(0), "Child") << "an ancestor's move";
    // Three moves have gone by since this channel was last taken, two of Child and one of its
    // parent, and they make one entry.
    EXPECT_EQ(names(mine), "Child") << "the other channel still has it, once";
    parent->SetPosition({0, 2, 0});
    EXPECT_EQ(names(mine), "Child");
    EXPECT_EQ(names(0), "Child");
    // Taking a list empties it, so a second take with no move between gives nothing.
    EXPECT_EQ(names(mine), "");

    // Watching ends on channel 0 alone. Giving Quiet a new parent moves neither Parent nor Child,
    // so Quiet is the one name on the other channel.
    child->SetTransformWatch(0, false);
    quiet->SetParent(parent);
    EXPECT_EQ(names(0), "");
    EXPECT_EQ(names(mine), "Quiet") << "a new parent";
    // The count starts at 2 because channel 0 and mine are in use already. Once the rest are
    // handed out, the next request gets -1.
    for (int i = 2; i < World::kTransformChannels; ++i) EXPECT_GT(world.AddTransformChannel(), 0);
    EXPECT_EQ(world.AddTransformChannel(), -1) << "all channels taken";
}

}  // namespace
}  // namespace furrow::test
