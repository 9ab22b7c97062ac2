/*
 * Checks when coroutine sequences and timed calls run, pause and end, how event subscriptions come
 * and go, and when a Ref stops resolving. The sequence tests start work on a component, step a
 * small world by chosen frame times, and compare what the coroutines wrote into vectors with the
 * expected order. Starting a sequence runs it to its first wait inside the call itself; the later
 * parts run inside World::Step. The event tests need no world.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/engine/Events.h"
#include "platform/engine/Log.h"
#include "support/Registration.h"
#include "support/TempAssets.h"

namespace furrow::test {
namespace {

class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        RegisterOnce({&Probe::Register});
        probe = world.CreateObject("owner")->AddComponent<Probe>();
    }
    // The tests work out their times against the default 0.1 s: Frames(5) moves an unscaled clock
    // by about 0.5 s.
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
    World world;
    Probe* probe = nullptr;
    std::vector<std::string> log;
};

// One entry means still waiting or ended early, two mean it ran to its end. The vector is held by
// reference across the wait, so it has to outlive the last resume.
Sequence Waits(std::vector<std::string>& log, bool realtime, double seconds) {
    log.push_back("start");
    if (realtime)
        co_await WaitRealtime(seconds);
    else
        co_await Wait(seconds);
    log.push_back("done");
}

TEST_F(SequenceTest, StartingRunsToTheFirstWait) {
    probe->StartSequence(Waits(log, false, 1.0));
    EXPECT_EQ(log, std::vector<std::string>{"start"});
}

TEST_F(SequenceTest, ScaledWaitsStandStillAtTimeScaleZeroRealtimeWaitsRun) {
    std::vector<std::string> scaled, real;
    probe->StartSequence(Waits(scaled, false, 0.5));
    probe->StartSequence(Waits(real, true, 0.5));
    world.GetTime().SetTimeScale(0.0f);
    // Ten frames are 1 s of real time, past the 0.5 s wait, while the scaled clock stands still.
    // Its 0.5 s begin to count at the next scale change.
    Frames(10);
    EXPECT_EQ(scaled.size(), 1u);
    EXPECT_EQ(real.size(), 2u);
    world.GetTime().SetTimeScale(1.0f);
    Frames(4);
    EXPECT_EQ(scaled.size(), 1u) << "0.4 s of scaled time is not 0.5";
    Frames(1);
    EXPECT_EQ(scaled.size(), 2u);
}

// Waits end on the frame they should however many frames they span: the clock is not a sum
// of float frame times, which falls short of the end after a few hundred frames.
TEST_F(SequenceTest, WaitsEndOnTheirFrameHoweverLong) {
    // The expected count is seconds over dt: 5.0 / 0.02 = 250, and 1.66 / 0.0166 = 100.
    struct Case {
        float dt;
        double seconds;
        bool realtime;
        std::int64_t frames;
    } cases[] = {
        {0.02f, 5.0, false, 250},    {0.02f, 5.0, true, 250}, {0.02f, 60.0, false, 3000},
        {0.0166f, 1.66, false, 100}, {0.1f, 1.5, false, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s at " + std::to_string(c.dt) +
                     (c.realtime ? " real" : " scaled"));
        std::vector<std::string> done;
        probe->StartSequence(Waits(done, c.realtime, c.seconds));
        // The cases share one world, so frames are counted from where this wait began.
        const std::int64_t start = world.GetTime().FrameCount();
        // The ten extra frames let a late wait show as a wrong count and bound the loop if it does
        // not end.
        while (done.size() < 2 && world.GetTime().FrameCount() - start < c.frames + 10)
            world.Step(c.dt);
        EXPECT_EQ(world.GetTime().FrameCount() - start, c.frames);
    }
}

TEST_F(SequenceTest, ZeroWaitAndNextFrameResumeOnTheNextFrame) {
    std::vector<std::int64_t> frames;
    // The references are passed as parameters because those are kept in the coroutine frame;
    // captures would live in the closure object.
    auto seq = [](World& w, std::vector<std::int64_t>& f) -> Sequence {
        f.push_back(w.GetTime().FrameCount());
        co_await Wait(0);
        f.push_back(w.GetTime().FrameCount());
        co_await NextFrame();
        f.push_back(w.GetTime().FrameCount());
    };
    // One frame first, so the count is 1 at the start. Wait(0) does not go on in the same frame:
    // it resumes in frame 2, and NextFrame in frame 3.
    Frames(1);
    probe->StartSequence(seq(world, frames));
    Frames(3);
    EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(SequenceTest, DeactivatingOrDestroyingTheOwnerEndsThem) {
    probe->StartSequence(Waits(log, false, 0.2));
    // Switching off ends the sequence at once and switching on does not bring it back, so 0.5 s
    // later the 0.2 s wait has still not written its second entry.
    probe->GetObject().SetActive(false);
    probe->GetObject().SetActive(true);
    Frames(5);
    EXPECT_EQ(log, std::vector<std::string>{"start"});

    // Destroying the owner from inside its own sequence: the rest still runs to the next wait.
    std::vector<std::string> inner;
    auto selfDestroy = [](World& w, Probe& p, std::vector<std::string>& out) -> Sequence {
        co_await NextFrame();
        // The coroutine is running while its owner goes, so its frame must live until it suspends
        // again. From here on it uses out, which belongs to the test, and not p.
        w.DestroyImmediate(&p.GetObject());
        out.push_back("after destroy");
        co_await NextFrame();
        out.push_back("never");
    };
    probe->StartSequence(selfDestroy(world, *probe, inner));
    Frames(3);
    EXPECT_EQ(inner, std::vector<std::string>{"after destroy"});
}

TEST_F(SequenceTest, NestedSequencesAndTimedCalls) {
    std::vector<std::string> out;
    auto child = [](std::vector<std::string>& o) -> Sequence {
        o.push_back("child");
        co_await Wait(0.1);
        o.push_back("child done");
    };
    // The coroutine reaches child through this closure, which therefore has to outlive it; as a
    // local of the test it does.
    auto parent = [child](std::vector<std::string>& o) -> Sequence {
        co_await child(o);
        o.push_back("parent");
    };
    probe->StartSequence(parent(out));
    // Starting already ran through parent into the child's wait. Awaiting a sequence holds the
    // parent until the child has finished, which puts its entry last.
    Frames(2);
    EXPECT_EQ(out, (std::vector<std::string>{"child", "child done", "parent"}));

    probe->InvokeRepeating("Ping", 0.15f, 0.2f);
    probe->journal = nullptr;
    const int before = probe->calls;
    // A call runs in the first frame at or past its time, so 0.35 falls in frame 4 and 0.55 in
    // frame 6. The next, at 0.75, lies beyond these frames.
    Frames(6);  // 0.6 s: calls at 0.15 (frame 2), 0.35, 0.55
    EXPECT_EQ(probe->calls - before, 3);
    probe->CancelInvoke("Ping");
    EXPECT_FALSE(probe->IsInvoking("Ping"));
    Frames(5);
    EXPECT_EQ(probe->calls - before, 3);
}

// Sequences and timed calls are kept per owner: stopping one owner's leaves every other's.
TEST_F(SequenceTest, StoppingOneOwnerLeavesTheOthersRunning) {
    Probe* other = world.CreateObject("other")->AddComponent<Probe>();
    std::vector<std::string> mine, theirs;
    probe->StartSequence(Waits(mine, false, 0.3));
    probe->StartSequence(Waits(mine, true, 0.3));
    const SequenceId theirId = other->StartSequence(Waits(theirs, false, 0.3));
    other->StartSequence(Waits(theirs, false, 0.3));
    probe->InvokeRepeating("Ping", 0.1f, 0.1f);
    other->InvokeRepeating("Ping", 0.1f, 0.1f);
    probe->journal = other->journal = nullptr;

    probe->StopSequence(theirId);  // not this component's: nothing
    probe->GetObject().SetActive(false);
    EXPECT_FALSE(probe->IsInvoking("Ping"));
    EXPECT_TRUE(other->IsInvoking("Ping"));
    const int probeCalls = probe->calls, otherCalls = other->calls;
    // 0.4 s passes the 0.3 s waits. Both of other's finish, which also shows that the stop with a
    // foreign id did nothing.
    Frames(4);
    EXPECT_EQ(mine, (std::vector<std::string>{"start", "start"}));
    EXPECT_EQ(theirs, (std::vector<std::string>{"start", "start", "done", "done"}));
    EXPECT_EQ(probe->calls, probeCalls) << "no more calls";
    EXPECT_GE(other->calls - otherCalls, 3);

    // By id, on its own owner: that one only.
    std::vector<std::string> a, b;
    const SequenceId first = other->StartSequence(Waits(a, false, 0.2));
    other->StartSequence(Waits(b, false, 0.2));
    other->StopSequence(first);
    Frames(3);
    EXPECT_EQ(a, std::vector<std::string>{"start"});
    EXPECT_EQ(b, (std::vector<std::string>{"start", "done"}));
}

// A sequence that stops its owner's other sequences, and a timed call that cancels the next
// one and destroys its owner, both in the middle of the world's walk.
TEST_F(SequenceTest, StoppingFromInsideTheWalkIsSafe) {
    std::vector<std::string> log;
    auto stopper = [](Probe& p, std::vector<std::string>& out) -> Sequence {
        co_await NextFrame();
        out.push_back("stopper");
        // This covers the running sequence too: it keeps going until it next suspends and is not
        // resumed after that.
        p.StopAllSequences();
        out.push_back("stopper goes on to its next wait");
        co_await NextFrame();
        out.push_back("never");
    };
    // The order of starting matters. stopper writes nothing before its first wait, so both "start"
    // entries come first. In the first frame all three are due, and stopper has to run before the
    // others to stop them short of "done".
    probe->StartSequence(stopper(*probe, log));
    probe->StartSequence(Waits(log, false, 0.05));
    probe->StartSequence(Waits(log, true, 0.05));
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "start", "stopper",
                                             "stopper goes on to its next wait"}));

    Probe* victim = world.CreateObject("victim")->AddComponent<Probe>();
    int pings = 0, victimPings = 0;
    victim->onHook = [&](Probe&, const std::string& hook) { victimPings += hook == "ping"; };
    probe->onHook = [&](Probe& p, const std::string& hook) {
        if (hook != "ping") return;
        ++pings;
        victim->CancelInvoke();
        world.DestroyImmediate(&p.GetObject());
    };
    // All three calls are due in the same frame. The check on victimPings relies on this one
    // running first, so that it cancels both of victim's, the single and the repeating one.
    probe->Invoke("Ping", 0.0f);
    victim->Invoke("Ping", 0.0f);
    victim->InvokeRepeating("Ping", 0.0f, 0.1f);
    Frames(3);
    EXPECT_EQ(pings, 1);
    EXPECT_EQ(victimPings, 0);
    EXPECT_FALSE(victim->IsInvoking(""));
}

TEST(StaticEvent, SnapshotSurvivesLeavingInsideACall) {
    StaticEvent ev;
    std::vector<int> calls;
    Subscription first, second, third;
    first = ev.Listen([&] {
        calls.push_back(1);
        // The lambda goes on using its captures after this, so the event has to keep the callable
        // alive until the call returns.
        first.Reset();                                   // leaves inside its own call
        second.Reset();                                  // and takes a later one with it
        third = ev.Listen([&] { calls.push_back(3); });  // joins for the next raise
    });
    second = ev.Listen([&] { calls.push_back(2); });
    // In the first raise the second listener is gone before its turn and the third has joined too
    // late. The next raise finds the third alone, which gives 1, 3.
    ev.Raise();
    ev.Raise();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

// A subscriber that is destroyed without a word leaves with its handle; a handle moved keeps
// one subscription, and one that outlives its event is harmless.
TEST(StaticEvent, AnOwnedSubscriptionLeavesWithItsOwner) {
    StaticEvent ev;
    struct Listener {
        explicit Listener(StaticEvent& ev, int& calls) : heard(ev.Listen([&calls] { ++calls; })) {}
        Subscription heard;
    };
    int calls = 0;
    auto listener = std::make_unique<Listener>(ev, calls);
    ev.Raise();
    listener.reset();  // no Unsubscribe
    ev.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ev.Count(), 0u);

    Subscription moved = ev.Listen([&calls] { ++calls; });
    Subscription kept = std::move(moved);
    EXPECT_FALSE(moved.Active());
    EXPECT_TRUE(kept.Active());
    moved.Reset();  // an empty one leaves nothing
    ev.Raise();
    EXPECT_EQ(calls, 2);
    // The raise below takes calls from 2 to 12; with the old listener still there it would be 13.
    kept = ev.Listen([&calls] { calls += 10; });  // the old one leaves as the new one comes
    ev.Raise();
    EXPECT_EQ(calls, 12);
    EXPECT_EQ(ev.Count(), 1u);

    Subscription outlives;
    {
        StaticEvent shortLived;
        outlives = shortLived.Listen([] {});
    }
    EXPECT_FALSE(outlives.Active());
    outlives.Reset();
}

TEST(RefTest, TestsFalseAfterDestroyAndAfterSceneLoad) {
    Log::SetEchoToStderr(false);
    RegisterOnce({&Probe::Register});
    TempAssets files;
    files.Write("empty.scene.json", R"({"objects": []})");
    World world(files.Get());
    auto Frames = [&](int n) {
        for (int i = 0; i < n; ++i) world.Step(0.1f);
    };
    Probe* probe = world.CreateObject("owner")->AddComponent<Probe>();
    Ref<Probe> ref(probe);
    Ref<Object> obj(&probe->GetObject());
    world.Destroy(&probe->GetObject());
    EXPECT_TRUE(ref) << "deferred destroy keeps it alive until the end of the frame";
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(obj);

    Probe* other = world.CreateObject("x")->AddComponent<Probe>();
    Ref<Probe> otherRef(other);
    Object* keeper = world.CreateObject("keeper");
    world.SurviveSceneLoads(keeper);
    // No frame is stepped after the load: the object x must be gone when the call returns, while
    // keeper, marked beforehand, stays.
    ASSERT_TRUE(world.LoadSceneFileNow("empty.scene.json")) << world.LastLoadError();
    EXPECT_FALSE(otherRef);
    EXPECT_TRUE(Ref<Object>(keeper));
}

}  // namespace
}  // namespace furrow::test

namespace furrow::test {
namespace {

// A destroyed object's slot goes to the next object made; the old refs stay dead.
TEST(RefTest, AReusedSlotDoesNotReviveOldRefs) {
    World world;
    Object* first = world.CreateObject("first");
    const std::uint32_t slot = first->SlotIndex();
    Ref<Object> old(first);
    world.DestroyImmediate(first);
    world.Step(0.1f);  // freed at the end of the frame
    Object* second = world.CreateObject("second");
    // Without reuse the checks below would prove little. With it, a ref that compared the slot
    // index alone would now resolve to second.
    ASSERT_EQ(second->SlotIndex(), slot) << "the freed slot is reused";
    EXPECT_FALSE(old);
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_EQ(Ref<Object>(second).Get(), second);
}

}  // namespace
}  // namespace furrow::test
