/*
 * Drives farmable cells through single touches and compares what changes in the scene: the
 * progress bar, the cell's two looks, its collider, dropped seed bags and the tool's counter. A
 * rig loads a real level, mounts a tool and hands out the level's cells; a test then opens the
 * tool's gate, sets the bar and either sends a trigger event or calls one reaction directly. The
 * bar and the tool's counter are shared by the cells, so the order of touches matters. Completion
 * passes are switched off where they could react to a full bar and change cells under test. The
 * last test covers a trailer's bundles of pieces instead.
 */
#include <cmath>

#include "farming/FarmRig.h"
#include "farming/Spawner.h"
#include "platform/animation/Animator.h"
#include "platform/animation/TweenAnimation.h"
#include "platform/render/MeshRenderer.h"

namespace furrow {
namespace {

// Counts raises of a static event while it lives.
struct Raises {
    explicit Raises(StaticEvent& e) : heard(e.Listen([this] { ++count; })) {}
    // Declared before the subscription, so it is initialised before the listener can run and is
    // destroyed after the subscription is gone.
    int count = 0;
    Subscription heard;
};

class FarmableCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body, so
        // no test runs on a null tool or a short cell list.
        ASSERT_NE(rig.Load(test::FarmRig::kField), nullptr);
        plough = rig.Mount(0);
        cells = rig.Cells();
        ASSERT_EQ(cells.size(), 6u);
        // Only the cells here: the field's own completion pass is the grid's test.
        rig.Find("FarmingLevels/Field Level/Field")
            ->GetComponent<FinishFarming>()
            ->SetEnabled(false);
    }
    // What a reaction changed, read from the scene.
    struct Seen {
        float barDelta;
        bool worked;  // upper hidden, below shown
        bool colliderOn;
        // Bags stay in the scene from one case to the next, so this is a difference, whereas the
        // counter below is the tool's absolute value and must be reset by the caller.
        int drops;
        int counter;
        bool tween;  // the cell's tween plays
    };
    // Sends the touch as a trigger event with the plough's own collider, so the gate check and the
    // choice by cell kind are exercised too, not just the reaction. The bar is set first because
    // the spawner's drop depends on the value it reaches.
    Seen React(FarmableCell* cell, FarmCell kind, float barBefore) {
        rig.Bar().SetValue(barBefore);
        const int dropsBefore = rig.Copies("Seed Bag");
        cell->cellType = kind;
        ComponentEvents::TriggerEnter(*cell, plough->GetObject().GetComponent<BoxCollider>());
        return {rig.Bar().Value() - barBefore,
                !cell->upperObj->ActiveSelf() && cell->belowObj->ActiveSelf(),
                cell->bCollider->Enabled(),
                rig.Copies("Seed Bag") - dropsBefore,
                plough->spawnedIndex,
                cell->GetObject().GetComponent<TweenAnimation>()->IsPlaying()};
    }

    test::FarmRig rig;
    // Non-owning pointers into the rig's level; GoogleTest builds a new fixture for each test, so
    // they are fetched afresh.
    FarmingTool* plough = nullptr;
    std::vector<FarmableCell*> cells;
};

TEST_F(FarmableCellTest, EachKindReactsOnlyThroughAnOpenGate) {
    struct Case {
        FarmCell kind;
        bool gateOpen;
        float barBefore;
        Seen expected;
    };
    // Closed-gate rows expect an untouched cell: no bar step, collider still on. The open spawner
    // row starts at 0.1001 because 0.1 plus the 0.2 step would land on 0.3, a bound that the
    // window excludes.
    const Case cases[] = {
        {FarmCell::Simple, false, 0.5f, {0.0f, false, true, 0, 0, false}},
        {FarmCell::Simple, true, 0.5f, {0.2f, true, false, 0, 0, false}},
        {FarmCell::Spawner, false, 0.1f, {0.0f, false, true, 0, 0, false}},
        {FarmCell::Spawner, true, 0.1001f, {0.2f, true, false, 1, 0, false}},  // 0.3001: window 1
        {FarmCell::Spawner, true, 0.5f, {0.2f, true, false, 0, 0, false}},     // 0.7: no window
        {FarmCell::Collectible, false, 0.5f, {0.0f, false, true, 0, 0, false}},
        {FarmCell::Collectible, true, 0.5f, {0.0f, false, false, 0, 1, true}},  // 1 of 3 touches
        {FarmCell::TrailerCollectible, false, 0.5f, {0.0f, false, true, 0, 0, false}},
        {FarmCell::TrailerCollectible, true, 0.5f, {0.2f, false, true, 0, 0, false}},  // on: waits
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(i));
        // Nine cases share six cells, so the last three reuse cells 0 to 2. Row 7 gets cell 1,
        // which row 1 has already worked, and would find its collider off without the resets
        // below; likewise row 6 leaves the tool's counter at 1.
        FarmableCell* cell = cells[static_cast<std::size_t>(i++ % 6)];
        cell->bCollider->SetEnabled(true);
        cell->upperObj->SetActive(true);
        cell->belowObj->SetActive(false);
        plough->spawnedIndex = 0;
        cell->GetObject().GetComponent<TweenAnimation>()->Stop();
        test::FarmRig::Working(plough, c.gateOpen);
        const Seen seen = React(cell, c.kind, c.barBefore);
        EXPECT_NEAR(seen.barDelta, c.expected.barDelta, 1e-5f);
        EXPECT_EQ(seen.worked, c.expected.worked);
        EXPECT_EQ(seen.colliderOn, c.expected.colliderOn);
        EXPECT_EQ(seen.drops, c.expected.drops);
        EXPECT_EQ(seen.counter, c.expected.counter);
        EXPECT_EQ(seen.tween, c.expected.tween);
    }
}

TEST_F(FarmableCellTest, SomethingOtherThanAToolChangesNothing) {
    // The gate is open, so the colliders passed in are the only reason for nothing to happen.
    test::FarmRig::Working(plough, true);
    auto* body = rig.Tractor()->GetComponent<BoxCollider>();
    for (FarmableCell* cell : cells) ComponentEvents::TriggerEnter(*cell, body);
    ComponentEvents::TriggerEnter(*cells[0], nullptr);
    EXPECT_EQ(rig.Bar().Value(), 0.0f);
    for (FarmableCell* cell : cells) EXPECT_TRUE(cell->bCollider->Enabled());
}

TEST(FarmableCellWindows, BothBoundsAreExclusive) {
    const float bounds[][2] = {{0.3f, 0.305f}, {0.4f, 0.405f}, {0.6f, 0.605f},
                               {0.8f, 0.804f}, {0.9f, 0.904f}, {0.9901f, 0.9912003f}};
    for (const auto& b : bounds) {
        SCOPED_TRACE(std::to_string(b[0]));
        EXPECT_FALSE(FarmableCell::InSpawnWindow(b[0]));
        // The nearest representable floats inside each bound must count, which pins the comparison
        // down to a single rounding step.
        EXPECT_TRUE(FarmableCell::InSpawnWindow(std::nextafter(b[0], 1.0f)));
        EXPECT_TRUE(FarmableCell::InSpawnWindow(std::nextafter(b[1], 0.0f)));
        EXPECT_FALSE(FarmableCell::InSpawnWindow(b[1]));
        // A point 0.05 below the middle falls in the gap before each window, for example 0.2525
        // for the first and 0.3525 for the second.
        EXPECT_FALSE(FarmableCell::InSpawnWindow((b[0] + b[1]) * 0.5f - 0.05f));
    }
    EXPECT_FALSE(FarmableCell::InSpawnWindow(1.0f));
}

// The windows are tested per cell: each cell whose new value lands inside one drops.
TEST_F(FarmableCellTest, EveryCellInsideAWindowDrops) {
    test::FarmRig::Working(plough, true);
    rig.Bar().SetValue(0.2995f);
    std::vector<int> drops;
    for (int i = 0; i < 4; ++i) {
        // A step of 0.0015 replaces the usual 0.2, which would jump clean over a window only 0.005
        // wide.
        cells[static_cast<std::size_t>(i)]->cropProgress = 0.0015f;
        const int before = rig.Copies("Seed Bag");
        cells[static_cast<std::size_t>(i)]->FarmCellSpawner(plough);
        drops.push_back(rig.Copies("Seed Bag") - before);
    }
    // 0.301, 0.3025 and 0.304 are inside the first window, 0.3055 is past it.
    EXPECT_EQ(drops, (std::vector<int>{1, 1, 1, 0}));
    const Object* bag = rig.world.FindObject("Seed Bag");
    ASSERT_NE(bag, nullptr);
    const Object* point = rig.Find("Vehicles/Tractor/Plough/SpawnPoint");
    EXPECT_LT(glm::distance(bag->Position(), point->Position()), 1e-4f);
    // Without a parent the bag stays where it fell instead of travelling with the plough.
    EXPECT_EQ(bag->Parent(), nullptr);
}

TEST_F(FarmableCellTest, AFullBarRaisesItsEventOnEveryLaterReaction) {
    test::FarmRig::Working(plough, true);
    Raises farmable(FarmableCell::OnFarmable), collectible(FarmableCell::OnFarmCollectible);
    rig.Bar().SetValue(0.8f);
    cells[0]->SimpleFarmCell(plough);  // exactly 1: full
    EXPECT_EQ(rig.Bar().Value(), 1.0f);
    EXPECT_EQ(farmable.count, 1);
    cells[1]->FarmCellSpawner(plough);
    cells[2]->SimpleFarmCell(plough);
    EXPECT_EQ(farmable.count, 3);
    EXPECT_EQ(rig.Bar().Value(), 1.0f);
    // With a total of one, the first touch already completes the round, so the full bar raises the
    // collectible event and leaves the farmable count at 3.
    cells[3]->spawnTotal = 1;
    cells[3]->FarmCellCollectible(plough);
    EXPECT_EQ(collectible.count, 1);
    EXPECT_EQ(farmable.count, 3);

    // Just below full raises nothing.
    rig.Bar().SetValue(0.5f);
    cells[4]->SimpleFarmCell(plough);
    EXPECT_EQ(farmable.count, 3);
}

// The counter lives on the tool: collectible cells count across cells and fields.
TEST(FarmableCellCollectible, EveryThirdTouchDropsAndStepsAcrossFields) {
    test::FarmRig rig;
    ASSERT_NE(rig.Load(test::FarmRig::kTwoFields), nullptr);
    FarmingTool* plough = rig.Mount(2);
    std::vector<FarmableCell*> cells = rig.Cells();
    ASSERT_EQ(cells.size(), 12u);
    for (auto* f : rig.gm->levelInfo->farmingArea->GetComponentsInChildren<FinishFarming>())
        f->SetEnabled(false);
    test::FarmRig::Working(plough, true);
    // Returns how many bags this one touch dropped. The reaction is called directly, so the cell's
    // own trigger plays no part.
    auto touch = [&](FarmableCell* c) {
        c->cellType = FarmCell::Collectible;
        const int before = rig.Copies("Seed Bag");
        c->FarmCellCollectible(plough);
        return rig.Copies("Seed Bag") - before;
    };
    EXPECT_EQ(touch(cells[0]), 0);  // field A
    EXPECT_EQ(touch(cells[1]), 0);
    EXPECT_EQ(plough->spawnedIndex, 2);
    EXPECT_EQ(rig.Bar().Value(), 0.0f);
    // Cells 0 to 5 belong to field A. The counter went 1, 2 there, and this touch in field B
    // completes three: it drops a bag, returns the counter to 0 and gives the bar its only step.
    EXPECT_EQ(touch(cells[6]), 1);  // field B: the third touch
    EXPECT_EQ(plough->spawnedIndex, 0);
    EXPECT_FLOAT_EQ(rig.Bar().Value(), 0.2f);
    for (FarmableCell* c : {cells[0], cells[1], cells[6]}) {
        EXPECT_FALSE(c->bCollider->Enabled());
        EXPECT_TRUE(c->upperObj->ActiveSelf()) << "a collectible cell keeps its look";
    }
}

// The waits last as long as the state the tool's animator plays for the cell.
TEST(FarmableCellTrailer, ASecondTouchInsideTheWaitStepsAgainThenTheColliderGoes) {
    for (const auto& [state, length] : {std::pair{"Load", 0.5}, std::pair{"Unload", 1.2}}) {
        SCOPED_TRACE(state);
        test::FarmRig rig;
        ASSERT_NE(rig.Load(test::FarmRig::kField), nullptr);
        FarmingTool* trailer = rig.Mount(1);
        rig.Find("FarmingLevels/Field Level/Field")
            ->GetComponent<FinishFarming>()
            ->SetEnabled(false);
        FarmableCell* cell = rig.Cells()[0];
        cell->cellType = FarmCell::TrailerCollectible;
        // Names the animator state to play, and so sets the length of the wait: 0.5 or 1.2
        // seconds.
        cell->animName = state;
        auto* mesh = cell->GetObject().AddComponent<MeshRenderer>();
        Object* dust = trailer->ParticlesContainer();
        dust->SetActive(true);

        ComponentEvents::TriggerEnter(*cell, trailer->GetObject().GetComponent<BoxCollider>());
        EXPECT_EQ(trailer->Animator()->CurrentStateName(), state);
        EXPECT_FALSE(mesh->Enabled());
        EXPECT_FALSE(dust->ActiveSelf());
        // The mesh and dust vanish at once but the collider outlasts them until the wait ends,
        // which is what lets a second touch in.
        EXPECT_TRUE(cell->bCollider->Enabled());
        rig.Seconds(0.2);
        cell->FarmTrailerCollectible(trailer);
        EXPECT_FLOAT_EQ(rig.Bar().Value(), 0.4f);
        // Brings the time since the first touch to 0.02 seconds short of its wait, 0.48 of 0.5 for
        // "Load". The next 0.04 crosses it, while a wait counted from the second touch would run
        // to 0.7.
        rig.Seconds(length - 0.22);  // just short of the first touch's wait
        EXPECT_TRUE(cell->bCollider->Enabled());
        rig.Seconds(0.04);
        EXPECT_FALSE(cell->bCollider->Enabled());
        EXPECT_TRUE(dust->ActiveSelf());

        // Full: the collectible event follows after the animation's length.
        Raises collectible(FarmableCell::OnFarmCollectible);
        rig.Bar().SetValue(0.9f);
        cell->bCollider->SetEnabled(true);
        cell->FarmTrailerCollectible(trailer);
        EXPECT_EQ(collectible.count, 0);
        // A wait left over from the second touch would run out within this stretch, so a count of
        // 0 also shows that it raises nothing.
        rig.Seconds(length - 0.02);
        EXPECT_EQ(collectible.count, 0);
        rig.Seconds(0.04);
        EXPECT_EQ(collectible.count, 1);
    }
}

TEST(TrailerInteraction, BundlesShowTheirPiecesInOrderIndependently) {
    test::FarmRig rig;
    ASSERT_NE(rig.Load(), nullptr);
    Object* trailer = rig.world.CreateObject("Trailer");
    auto* t = trailer->AddComponent<TrailerInteraction>();
    std::vector<Object*> pieces;
    for (int i = 0; i < 4; ++i) {
        pieces.push_back(rig.world.CreateObject("Piece " + std::to_string(i), trailer));
        // Pieces start hidden, so an active one can only have been shown by a load call.
        pieces.back()->SetActive(false);
    }
    t->bundle01.bundles = {pieces[0], pieces[1], pieces[2]};
    t->bundle02.bundles = {pieces[3]};
    t->LoadBundle01();
    t->LoadBundle01();
    EXPECT_TRUE(pieces[0]->ActiveSelf());
    EXPECT_TRUE(pieces[1]->ActiveSelf());
    EXPECT_FALSE(pieces[2]->ActiveSelf());
    EXPECT_FALSE(pieces[3]->ActiveSelf());
    t->LoadBundle02();
    EXPECT_TRUE(pieces[3]->ActiveSelf());
    t->LoadBundle01();
    EXPECT_TRUE(pieces[2]->ActiveSelf());
    LogCapture log;
    t->LoadBundle01();  // past the last piece: nothing, once reported
    t->LoadBundle01();
    // The index rests one past the last piece, 2, and does not grow with further calls.
    EXPECT_EQ(t->bundle01.index, 3);
    EXPECT_EQ(log.Count("bundle01 has no piece 3"), 1);
}

}  // namespace
}  // namespace furrow
