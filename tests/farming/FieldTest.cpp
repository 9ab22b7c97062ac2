#include "farming/FarmRig.h"
#include "farming/FieldHighlight.h"
#include "platform/animation/Animator.h"

namespace furrow {
namespace {

using test::FarmRig;

// Loading errors are reported as a failure of the calling test, which still gets the template back
// and carries on.
ObjectTemplate CellPrefab(FarmRig& rig) {
    std::vector<std::string> errors;
    ObjectTemplate t;
    t.prefab = rig.assets->LoadPrefab("prefabs/cell.prefab.json", errors);
    EXPECT_TRUE(errors.empty());
    return t;
}

TEST(GridGenerator, CellsSitRowByRowOneSpacingOffTheFieldAlongTheWorldAxes) {
    FarmRig rig;
    ASSERT_NE(rig.Load(), nullptr);
    Object* field = rig.world.CreateObject("Test Field");
    // Moved, turned and scaled on purpose: of these three, the cells may follow the position
    // alone.
    field->SetPosition({10.0f, 1.0f, -5.0f});
    field->SetEulerAngles({0.0f, 45.0f, 0.0f});
    field->SetLocalScale(glm::vec3(2.0f));
    // Kept inactive until the template and size are set, so the component's first run already sees
    // the 3 x 2 grid.
    field->SetActive(false);
    auto* grid = field->AddComponent<GridGenerator>();
    grid->cellTemplate = CellPrefab(rig);
    grid->width = 3;
    grid->depth = 2;
    field->SetActive(true);
    rig.Frames(1);

    // The offset is (column + 1, row + 1) times 0.83, so no cell sits on the field's own origin.
    // Cell 4 is column 1 of row 1 and lies at 1.66 on both axes.
    const glm::vec3 expected[] = {{0.83f, 0, 0.83f}, {1.66f, 0, 0.83f}, {2.49f, 0, 0.83f},
                                  {0.83f, 0, 1.66f}, {1.66f, 0, 1.66f}, {2.49f, 0, 1.66f}};
    ASSERT_EQ(field->ChildCount(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Object* cell = field->Child(static_cast<std::size_t>(i));
        EXPECT_EQ(cell->Name(), "Cell " + std::to_string(i));
        const glm::vec3 offset = cell->Position() - field->Position();
        EXPECT_NEAR(offset.x, expected[i].x, 1e-5f);
        EXPECT_NEAR(offset.y, expected[i].y, 1e-5f);
        EXPECT_NEAR(offset.z, expected[i].z, 1e-5f);
        EXPECT_NEAR(glm::length(cell->LossyScale() - glm::vec3(1.0f)), 0.0f, 1e-5f)
            << "the field's scale does not stretch the cells";
        // A quaternion and its negative are the same rotation, hence the absolute value. A cell
        // that took on the field's 45 degrees would give about 0.92 here instead of 1.
        EXPECT_NEAR(std::abs(glm::dot(cell->Rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f)
            << "the template's own rotation";
    }
    EXPECT_NEAR(grid->Space.x, 2.49f, 1e-5f);  // the last offset computed

    // A second call builds a second set over the first.
    grid->GenerateGrid();
    // The existing cells are neither removed nor reused: 6 + 6 = 12.
    EXPECT_EQ(field->ChildCount(), 12u);
}

TEST(GridGenerator, AnEmptyGridBuildsNothingAndTheTagSearchRunsOnce) {
    FarmRig rig;
    ASSERT_NE(rig.Load(), nullptr);
    rig.Frames(1);
    // One zero side is enough for an empty grid, and negative sizes count as empty too.
    for (auto [w, d] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-2, -3}}) {
        Object* field = rig.world.CreateObject("Empty");
        auto* grid = field->AddComponent<GridGenerator>();
        grid->cellTemplate = CellPrefab(rig);
        grid->width = w;
        grid->depth = d;
        rig.Frames(1);
        EXPECT_EQ(field->ChildCount(), 0u);
    }

    // The search waits for a frame counted by updateRate, then never runs again.
    while (rig.world.GetTime().FrameCount() % 3 != 0) rig.Frames(1);
    // The frame count is a multiple of 3 at this point, so the search falls on the third frame
    // from here and the two checks before it are exact.
    Object* field = rig.world.CreateObject("Field");
    auto* grid = field->AddComponent<GridGenerator>();
    grid->cellTemplate = CellPrefab(rig);
    grid->width = 2;
    grid->depth = 1;
    rig.Frames(1);  // frame 3k + 1: built, not yet searched
    EXPECT_EQ(field->ChildCount(), 2u);
    EXPECT_FALSE(grid->gotGrid);
    rig.Frames(1);
    EXPECT_FALSE(grid->gotGrid);
    rig.Frames(1);
    ASSERT_TRUE(grid->gotGrid);
    EXPECT_EQ(grid->Grids().size(), 2u);
    // There are four cells now. The six frames that follow pass two more multiples of 3, so a
    // repeated search would have found them.
    grid->GenerateGrid();
    rig.Frames(6);
    EXPECT_EQ(grid->Grids().size(), 2u) << "cells added later are never seen";
}

// A cell as the scene sees it: its place in the field, its parts and what its parts refer to.
std::string Describe(const Object& cell, const Object& field) {
    std::string out;
    std::function<void(const Object&)> walk = [&](const Object& o) {
        const glm::vec3 p = o.Position() - field.Position();
        out += o.Name() + (o.ActiveInHierarchy() ? " on " : " off ") + o.Tag() + " " +
               std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + " [";
        for (const auto& c : o.Components()) out += c->Type()->name + " ";
        out += "]";
        if (const auto* f = o.GetComponent<FarmableCell>())
            out += std::string(" refs ") +
                   (f->bCollider && &f->bCollider->GetObject() == &o ? "own" : "?") +
                   (f->upperObj && f->upperObj->IsChildOf(&o) ? " up" : " ?") +
                   (f->belowObj && f->belowObj->IsChildOf(&o) ? " below" : " ?");
        out += "\n";
        for (std::size_t i = 0; i < o.ChildCount(); ++i) walk(*o.Child(i));
    };
    walk(cell);
    return out;
}

// A level's field is hidden from its start to the hitch; the copies it makes meanwhile are seen
// by nothing, and the frame that shows it places them exactly as it would have built them then,
// whatever changed in between.
TEST(GridGenerator, CopiesMadeWhileTheFieldIsHiddenArePlacedAsIfBuiltWhenShown) {
    struct Case {
        const char* name;
        int width;           // when it is shown (made ahead for 4)
        const char* swapTo;  // another prefab set after the copies were made
    };
    const Case cases[] = {{"as made", 4, nullptr},
                          {"grown", 6, nullptr},
                          {"swapped", 4, "prefabs/flat_cell.prefab.json"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FarmRig rig;
        ASSERT_NE(rig.Load(), nullptr);
        rig.Frames(1);
        auto field = [&](const char* name, glm::vec3 at) {
            Object* f = rig.world.CreateObject(name);
            f->SetPosition(at);
            f->SetActive(false);
            auto* grid = f->AddComponent<GridGenerator>();
            grid->cellTemplate = CellPrefab(rig);
            grid->width = 4;
            grid->depth = 3;
            f->SetActive(true);  // created, as a level's start does to its field
            return grid;
        };
        GridGenerator* hidden = field("Hidden", {40, 0, 0});
        hidden->GetObject().SetActive(false);  // as the level's start hides it
        const std::size_t seen = rig.world.FindAll<FarmableCell>(true).size();
        rig.Frames(30);
        EXPECT_EQ(rig.world.FindAll<FarmableCell>(true).size(), seen) << "made out of the scene";
        EXPECT_EQ(hidden->GetObject().ChildCount(), 0u);

        GridGenerator* direct = field("Direct", {-40, 0, 0});
        direct->GetObject().SetActive(false);
        for (GridGenerator* g : {hidden, direct}) {
            g->width = c.width;
            if (c.swapTo) {
                std::vector<std::string> errors;
                g->cellTemplate.prefab = rig.assets->LoadPrefab(c.swapTo, errors);
            }
        }
        hidden->GetObject().SetActive(true);
        direct->GetObject().SetActive(true);
        rig.Frames(1);
        const Object& a = hidden->GetObject();
        const Object& b = direct->GetObject();
        ASSERT_EQ(a.ChildCount(), static_cast<std::size_t>(c.width * 3));
        ASSERT_EQ(b.ChildCount(), a.ChildCount());
        for (std::size_t i = 0; i < a.ChildCount(); ++i)
            EXPECT_EQ(Describe(*a.Child(i), a), Describe(*b.Child(i), b)) << "cell " << i;
        EXPECT_EQ(a.Child(0)->Name(), "Cell 0");
        EXPECT_EQ(a.Child(0)->Find("Soil") != nullptr, c.swapTo != nullptr);
    }
}

TEST(GridGeneratorEditor, RecreateReplacesTheCellsAndAZeroSpacingOnlyClears) {
    FarmRig rig;
    ASSERT_NE(rig.Load(), nullptr);
    Object* field = rig.world.CreateObject("Layout");
    field->SetActive(false);
    // A child that is not a cell: rebuilding clears all the field's children, not just those the
    // generator made.
    rig.world.CreateObject("Old Marker", field);
    auto* editor = field->AddComponent<GridGeneratorEditor>();
    editor->cellTemplate = CellPrefab(rig);
    editor->width = 2;
    editor->depth = 2;
    field->SetActive(true);
    rig.Frames(1);  // recreated when it first runs
    ASSERT_EQ(field->ChildCount(), 4u);
    EXPECT_EQ(field->Child(3)->Name(), "Cell 3");
    EXPECT_NEAR(field->Child(3)->Position().z - field->Position().z, 2.0f, 1e-5f);
    EXPECT_EQ(field->Find("Old Marker"), nullptr);

    editor->width = 3;
    editor->Recreate();
    EXPECT_EQ(field->ChildCount(), 6u);
    // The old cells are removed before the spacing stops the build, so the field ends up empty and
    // does not keep its six cells.
    editor->depth_Space = 0.0f;
    editor->Recreate();
    EXPECT_EQ(field->ChildCount(), 0u);

    // Removes the component and leaves the field object in place, as the next line still queries
    // it.
    editor->Destroy();
    EXPECT_EQ(field->GetComponent<GridGeneratorEditor>(), nullptr);
}

// A slip of the keyboard in a scene (46340 x 46340 cells: two billion) is refused before the
// first cell, by both builders, and what fits the limits is still built.
TEST(GridGenerator, AGridPastTheLoadLimitsIsRefusedBeforeAnyCellIsBuilt) {
    FarmRig rig;
    ASSERT_NE(rig.Load(), nullptr);
    rig.Frames(1);
    struct Case {
        int width, depth;
        bool built;
    } cases[] = {{46340, 46340, false}, {2147483647, 2, false}, {400, 300, false}, {4, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.depth));
        LogCapture log;
        Object* field = rig.world.CreateObject("Field");
        field->SetActive(false);
        auto* grid = field->AddComponent<GridGenerator>();
        grid->cellTemplate = CellPrefab(rig);
        grid->width = c.width;
        grid->depth = c.depth;
        Object* layout = rig.world.CreateObject("Layout");
        layout->SetActive(false);
        auto* editor = layout->AddComponent<GridGeneratorEditor>();
        editor->cellTemplate = grid->cellTemplate;
        editor->width = c.width;
        editor->depth = c.depth;
        field->SetActive(true);
        layout->SetActive(true);
        rig.Frames(1);
        if (c.built) {
            EXPECT_EQ(field->ChildCount(), 12u);
            EXPECT_EQ(layout->ChildCount(), 12u);
            EXPECT_FALSE(log.Contains("refused") || log.Contains("nothing was built"));
        } else {
            EXPECT_EQ(field->ChildCount(), 0u);
            EXPECT_EQ(layout->ChildCount(), 0u);
            EXPECT_EQ(log.Count("GridGenerator: " + std::to_string(c.width) + " x " +
                                std::to_string(c.depth) + " cells"),
                      1);
            EXPECT_EQ(log.Count("GridGeneratorEditor: "), 1);
            EXPECT_TRUE(log.Contains("objects one build may make; nothing was built"));
        }
        rig.world.DestroyImmediate(field);
        rig.world.DestroyImmediate(layout);
    }
}

// The copies made ahead are among the world's objects already: a field that fits the world
// when shown is not refused for counting them twice.
TEST(GridGenerator, AFieldMadeAheadNearTheWorldsLimitIsStillBuilt) {
    FarmRig rig;
    ASSERT_NE(rig.Load(), nullptr);
    // Work ahead goes a step a frame at least and as far as a millisecond allows: on a busy
    // machine the scene's own fields are still making copies after their first frame. Frames
    // until the count has held for a while, so that only this field's copies are counted.
    const auto settle = [&rig] {
        std::size_t count = rig.world.ObjectCount();
        for (int held = 0, frames = 0; held < 60 && frames < 5000; ++frames) {
            rig.Frames(1);
            const std::size_t now = rig.world.ObjectCount();
            held = now == count ? held + 1 : 0;
            count = now;
        }
    };
    settle();
    const std::size_t before = rig.world.ObjectCount();
    Object* f = rig.world.CreateObject("Hidden");
    f->SetActive(false);
    auto* grid = f->AddComponent<GridGenerator>();
    grid->cellTemplate = CellPrefab(rig);
    grid->width = 4;
    grid->depth = 3;
    f->SetActive(true);
    f->SetActive(false);
    settle();
    // The field, its master copy and twelve made ahead.
    const std::size_t per = (rig.world.ObjectCount() - before - 1) / 13;
    ASSERT_GT(per, 0u);
    ASSERT_EQ(rig.world.ObjectCount() - before - 1, 13 * per) << "every copy made ahead";
    Object* filler = rig.world.CreateObject("Filler");
    filler->SetActive(false);
    while (rig.world.ObjectCount() < World::kMaxLiveObjects - 1)
        rig.world.CreateObject("Stone", filler);
    f->SetActive(true);
    rig.Frames(1);
    EXPECT_EQ(f->ChildCount(), 12u);
}

// Copies made while the game runs (a spawn, a copy of a copy) are held to one load's limit and
// to the world's, with a named refusal instead of running out of memory.
TEST(GridGenerator, CopiesAreHeldToTheLoadLimits) {
    FarmRig rig;
    ASSERT_NE(rig.Load(), nullptr);
    LogCapture log;
    Object* tree = rig.world.CreateObject("Tree");
    for (std::size_t i = 0; i < World::kMaxObjectsPerLoad; ++i)
        rig.world.CreateObject("Leaf", tree);
    const std::size_t count = rig.world.ObjectCount();
    EXPECT_EQ(rig.world.Instantiate(*tree), nullptr);
    EXPECT_EQ(rig.world.ObjectCount(), count);
    EXPECT_EQ(log.Count("Instantiate \"Tree\": refused: it would build 100001 objects; one "
                        "build makes at most 100000"),
              1);
    EXPECT_NE(rig.world.Instantiate(*tree->Child(0)), nullptr);

    const std::size_t room = World::kMaxLiveObjects - rig.world.ObjectCount();
    EXPECT_TRUE(rig.world.MayBuild(std::min(room, World::kMaxObjectsPerLoad), "Spawner"));
    EXPECT_FALSE(rig.world.MayBuild(room + 1, "Spawner"));
    EXPECT_TRUE(log.Contains("Spawner: refused: it would build " + std::to_string(room + 1) +
                             " objects over the"));
    EXPECT_TRUE(log.Contains("the world holds at most 400000"));
}

// ---------------------------------------------------------------- completion

class FieldTest : public ::testing::Test {
protected:
    // Loads the level, mounts its tool and opens the tool's gate. The two-field level uses
    // implement 2, the single field implement 0.
    void Open(int level) {
        ASSERT_NE(rig.Load(level), nullptr);
        plough = rig.Mount(level == FarmRig::kTwoFields ? 2 : 0);
        FarmRig::Working(plough, true);
        // Gathered last, because the tag lookup returns active cells and the field is shown by
        // Mount.
        cells = rig.Cells();
    }
    int TotalCoins() { return rig.world.Prefs().GetInt("TotalCoins", 0); }

    FarmRig rig;
    FarmingTool* plough = nullptr;
    std::vector<FarmableCell*> cells;
};

TEST_F(FieldTest, AFullBarFinishesEveryCellAndWinsOnce) {
    Open(FarmRig::kField);
    ASSERT_EQ(cells.size(), 6u);
    // 0.8 + 0.2 fills the bar with a single reaction, so the other five cells can only have been
    // finished by the field's pass.
    rig.Bar().SetValue(0.8f);
    cells[2]->SimpleFarmCell(plough);
    // Same frame: every cell worked and quiet, the win under way.
    for (FarmableCell* c : cells) {
        EXPECT_FALSE(c->bCollider->Enabled());
        EXPECT_FALSE(c->GetObject().Child(0)->ActiveSelf());
        EXPECT_TRUE(c->GetObject().Child(1)->ActiveSelf());
    }
    EXPECT_TRUE(rig.gm->addCoins);
    // The coins are booked in the same frame as the finish, well before the win screen appears.
    EXPECT_EQ(TotalCoins(), 1000);
    EXPECT_FALSE(rig.gm->selectedVehicleController->canControl);
    EXPECT_EQ(rig.gm->selectedVehicleController->Rigid()->Constraints(),
              RigidbodyConstraints::FreezeAll);

    // Later reactions raise the event again; the win is paid and shown once.
    cells[4]->bCollider->SetEnabled(true);
    // Its collider was turned on again above, so this is a real second reaction on a full bar. The
    // coins have to stay at 1000 and the sound at one play.
    cells[4]->SimpleFarmCell(plough);
    rig.Seconds(2.1);
    EXPECT_EQ(rig.gm->state, GameplayScreens::Win);
    EXPECT_TRUE(rig.Find("UI/WinScreen")->ActiveSelf());
    EXPECT_EQ(TotalCoins(), 1000);
    EXPECT_EQ(rig.Plays("levelwin"), 1);
    // Five more frames at normal speed show that the win state holds and that the unlock count has
    // risen once.
    rig.world.GetTime().SetTimeScale(1.0f);
    rig.Frames(5);
    EXPECT_EQ(rig.gm->state, GameplayScreens::Win);
    EXPECT_TRUE(rig.Find("UI/WinScreen")->ActiveSelf());
    EXPECT_EQ(rig.world.Prefs().GetInt("FarmingLevelsUnlocked", 0), 1);
}

TEST_F(FieldTest, ACollectibleFieldDeactivatesEveryCellAndWins) {
    Open(FarmRig::kField);
    for (FarmableCell* c : cells) {
        c->cellType = FarmCell::Collectible;
        // The first touch already steps the bar, so one trigger entry is enough to fill it from
        // 0.8. This pass switches off whole cells, where the simple one swaps their two looks.
        c->spawnTotal = 1;
    }
    rig.Bar().SetValue(0.8f);
    ComponentEvents::TriggerEnter(*cells[0], plough->GetObject().GetComponent<BoxCollider>());
    for (FarmableCell* c : cells) EXPECT_FALSE(c->GetObject().ActiveSelf());
    EXPECT_TRUE(rig.gm->addCoins);
    rig.Seconds(2.1);
    EXPECT_EQ(rig.gm->state, GameplayScreens::Win);
}

TEST(FieldCompletion, TheSimplePassStopsAtACellWithoutACollider) {
    // With cell 2 incomplete, cells 0 and 1 are finished and 3 and 4 stay as they were, yet the
    // level is won. With cell 0 incomplete the pass finishes none, and there is no win.
    for (int missing : {2, 0}) {
        SCOPED_TRACE("cell " + std::to_string(missing) + " has no collider");
        FarmRig fresh;
        ASSERT_NE(fresh.Load(FarmRig::kField), nullptr);
        FarmingTool* tool = fresh.Mount(0);
        FarmRig::Working(tool, true);
        std::vector<FarmableCell*> all = fresh.Cells();
        fresh.world.DestroyImmediate(all[static_cast<std::size_t>(missing)]->bCollider.Get());
        fresh.Bar().SetValue(0.8f);
        // Cell 5 sets off the pass and is turned over by its own reaction, so the loop below
        // leaves it out.
        all[5]->SimpleFarmCell(tool);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(all[static_cast<std::size_t>(i)]->GetObject().Child(1)->ActiveSelf(),
                      i < missing);
        }
        EXPECT_EQ(fresh.gm->addCoins, missing > 0) << "each finished cell wins";
    }
}

TEST_F(FieldTest, TwoFieldsEachHoldTheCellsOfBothAndFinishTogether) {
    Open(FarmRig::kTwoFields);
    ASSERT_EQ(cells.size(), 12u);
    Object* fields = rig.gm->levelInfo->farmingArea.Get();
    // The search goes by tag through the whole world, so both generators list 6 + 6 cells and
    // either pass can finish both fields.
    for (auto* g : fields->GetComponentsInChildren<GridGenerator>())
        EXPECT_EQ(g->Grids().size(), 12u);
    rig.Bar().SetValue(0.8f);
    cells[0]->SimpleFarmCell(plough);
    for (FarmableCell* c : cells) EXPECT_TRUE(c->GetObject().Child(1)->ActiveSelf());
    // Two fields complete on the same event, but the reward is paid once and not as 2000.
    EXPECT_EQ(TotalCoins(), 1000);
}

// The win waits as long as the state the implement plays there.
TEST(Delivery, ADeliveryPointWinsOnceTheToolsAnimationHasPlayed) {
    for (const auto& [state, length] : {std::pair{"Unload", 1.2}, std::pair{"Load", 0.5}}) {
        SCOPED_TRACE(state);
        FarmRig rig;
        ASSERT_NE(rig.Load(FarmRig::kDelivery), nullptr);
        FarmingTool* trailer = rig.Mount(1);
        trailer->animationName = state;
        auto* point = rig.gm->levelInfo->farmingArea->GetComponent<SimpleLevelWin>();
        ASSERT_NE(point, nullptr);

        // The tractor's own body is not an implement.
        ComponentEvents::TriggerEnter(*point, rig.Tractor()->GetComponent<BoxCollider>());
        rig.Seconds(2.0);
        EXPECT_FALSE(rig.gm->addCoins);
        EXPECT_FALSE(rig.Find("UI/Vintage")->ActiveSelf());

        // The trailer reaches it through the physics.
        FarmRig::Teleport(rig.Tractor(), {14.5f, 0.45f, 24.0f}, 90.0f);
        rig.Frames(2);
        EXPECT_EQ(trailer->Animator()->CurrentStateName(), state);
        EXPECT_TRUE(rig.Find("UI/Vintage")->ActiveSelf());
        EXPECT_EQ(rig.gm->selectedVehicleController->Rigid()->Constraints(),
                  RigidbodyConstraints::FreezeAll);
        rig.Seconds(length - 0.1);
        EXPECT_FALSE(rig.gm->addCoins);
        rig.Seconds(0.12);
        EXPECT_TRUE(rig.gm->addCoins);
        EXPECT_EQ(rig.world.Prefs().GetInt("TotalCoins", 0), 1000);
        rig.Seconds(2.1);
        EXPECT_EQ(rig.gm->state, GameplayScreens::Win);
    }
}

// Once most of the field is done each cell left gets a marker, which goes when the cell is
// worked; the player's setting switches it off.
TEST(FieldHighlight, TheCellsLeftAreMarkedOnceMostAreDoneUnlessSwitchedOff) {
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "switched off" : "on by default");
        FarmRig rig;
        if (off) rig.Prefs().SetInt("FieldHighlight", 0);
        ASSERT_NE(rig.Load(FarmRig::kField), nullptr);
        FarmingTool* plough = rig.Mount(0);
        FarmRig::Working(plough, true);
        Object* field = rig.Find("FarmingLevels/Field Level/Field");
        auto* highlight = field->AddComponent<FieldHighlight>();
        highlight->marker = CellPrefab(rig);  // any look will do
        highlight->fromProgress = 0.55f;
        const std::vector<FarmableCell*> cells = rig.Cells();
        ASSERT_EQ(cells.size(), 6u);
        const std::size_t before = field->ChildCount();
        auto markers = [&] { return static_cast<int>(field->ChildCount() - before); };

        for (int i = 0; i < 2; ++i) cells[static_cast<std::size_t>(i)]->SimpleFarmCell(plough);
        rig.Frames(2);
        EXPECT_EQ(markers(), 0) << "not while most of the field is left";
        cells[2]->SimpleFarmCell(plough);  // the bar at 0.6
        rig.Frames(1);
        EXPECT_EQ(highlight->Marked(), off ? 0 : 3);
        EXPECT_EQ(markers(), off ? 0 : 3);
        if (off) continue;
        const glm::vec3 at = field->Child(before)->Position();
        EXPECT_NEAR(glm::distance(at, cells[3]->GetObject().Position()), 0.0f, 1e-4f);
        cells[3]->SimpleFarmCell(plough);
        rig.Frames(2);
        EXPECT_EQ(highlight->Marked(), 2);
        EXPECT_EQ(markers(), 2) << "the worked cell's marker is gone";
    }
}

}  // namespace
}  // namespace furrow
