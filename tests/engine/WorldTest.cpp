#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/engine/Events.h"
#include "platform/engine/Log.h"
#include "support/TempAssets.h"

namespace furrow::test {
namespace {

class WorldTest : public ::testing::Test {
public:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Probe::Register();
        files.Write("empty.scene.json", R"({"objects": []})");
    }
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
    TempAssets files;
    World world{files.Get()};
    Journal journal;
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
             parent->GetObject().SetActive(false);
             parent->GetObject().SetActive(true);
         },
         "p.created p.enabled c.created c.enabled p.first c.first p.disabled c.disabled "
         "p.enabled c.enabled"},
        {"disable component keeps object",
         [](WorldTest& t, World& w, Journal&) {
             Probe* p = t.Spawn("p");
             p->SetEnabled(false);
             w.Step(0.1f);
             p->SetEnabled(true);
             w.Step(0.1f);
         },
         "p.created p.enabled p.disabled p.enabled p.first"},
        {"destroy waits for the end of the frame",
         [](WorldTest& t, World& w, Journal& j) {
             Probe* p = t.Spawn("p");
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.lines.clear();
        c.run(*this, world, journal);
        EXPECT_EQ(journal.Joined(), c.expected);
        // Leave nothing behind for the next case.
        world.ForEachObject([&](Object& o) {
            if (!o.Parent()) world.DestroyImmediate(&o);
        });
        world.Step(0.1f);
        journal.lines.clear();
    }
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
    world.TakeTransformChanges(0, taken);
    names(mine);

    child->SetPosition({1, 0, 0});
    child->SetPosition({2, 0, 0});
    EXPECT_EQ(names(0), "Child") << "once until taken";
    parent->SetPosition({0, 1, 0});
    EXPECT_EQ(names(0), "Child") << "an ancestor's move";
    EXPECT_EQ(names(mine), "Child") << "the other channel still has it, once";
    parent->SetPosition({0, 2, 0});
    EXPECT_EQ(names(mine), "Child");
    EXPECT_EQ(names(0), "Child");
    EXPECT_EQ(names(mine), "");

    child->SetTransformWatch(0, false);
    quiet->SetParent(parent);
    EXPECT_EQ(names(0), "");
    EXPECT_EQ(names(mine), "Quiet") << "a new parent";
    for (int i = 2; i < World::kTransformChannels; ++i) EXPECT_GT(world.AddTransformChannel(), 0);
    EXPECT_EQ(world.AddTransformChannel(), -1) << "all channels taken";
}

}  // namespace
}  // namespace furrow::test
