// The scene checker's edits: paths refreshed from their objects' descendants and fields laid
// out again by their grid editor, each leaving the rest of the file as it was.
#include <gtest/gtest.h>

#include <sstream>

#include "app/GameTypes.h"
#include "check/SceneEdit.h"
#include "farming/FarmableCell.h"
#include "farming/GridGenerator.h"
#include "guidance/LineRendererPathDrawer.h"
#include "guidance/UM_MovePathScript.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "support/Registration.h"
#include "support/TempAssets.h"

namespace furrow {
namespace {

// Splits at newlines and drops them. A text of two lines gives two entries whether or not a
// newline ends it, so comparing two results by index compares line by line but does not notice a
// missing newline at the very end.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// GoogleTest makes a new fixture, and with it a new TempAssets, for each test. Within one test the
// worlds share those assets, so a file written through files can be loaded by any of them.
class SceneEdit : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        // Types and loaders are registered before a test loads anything, because a scene names its
        // components by type and a grid names its cell by prefab path.
        test::RegisterOnce({&RegisterAllTypes});
        RegisterAllAssetLoaders(*files.Get());
        files.Write("prefabs/cell.prefab.json",
                    R"({"root": {"name": "Cell", "tag": "Grid", "rotation": [0, 10, 0],
                        "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}})");
    }
    // Loads an edited text as a live scene; empty on a load error.
    bool Load(World& world, const std::string& text) {
        files.Write("edited.scene.json", text);
        const bool ok = world.LoadSceneFileNow("edited.scene.json");
        // A failed load only records an error here. The tests wrap Load in ASSERT_TRUE, so they
        // stop before looking for objects in a world that did not load.
        EXPECT_TRUE(ok) << world.LastLoadError();
        return ok;
    }
    test::TempAssets files;
};

// Two objects hold paths: Guide has a list that names only End, Lane has none yet. Hidden is
// inactive, so Under Hidden must be left out too although it is not switched off itself. Only
// Guide, End and Gate have ids; Start, Bend, Kink and Pond need new ones before a list can refer
// to them.
const char* kPaths = R"({
  "objects": [
    {"name": "Guide", "id": "guide",
     "components": [{"type": "LineRenderer", "id": "line"},
                    {"type": "LineRendererPathDrawer", "fields": {"lineRenderer": "line", "player": "guide",
                      "points_objs": ["p2"]}}],
     "children": [
       {"name": "Start"},
       {"name": "Bend", "children": [{"name": "Kink"}]},
       {"name": "Hidden", "active": false, "children": [{"name": "Under Hidden"}]},
       {"name": "End", "id": "p2"}]},
    {"name": "Lane", "components": [{"type": "UM_EditorPath"}],
     "children": [{"name": "Gate", "id": "gate"}, {"name": "Pond"}]}
  ]
})";

TEST_F(SceneEdit, PathsTakeTheActiveDescendantsInOrderAndKeepTheRestOfTheFile) {
    std::string error;
    auto edited = scene_edit::RefreshPaths(kPaths, &error);
    ASSERT_TRUE(edited) << error;
    EXPECT_EQ(edited->notes.size(), 2u);

    // Loaded, each list is what the overlay finds below its object.
    World world(files.Get());
    ASSERT_TRUE(Load(world, edited->text));
    auto* drawer = world.FindFirst<LineRendererPathDrawer>();
    auto* lane = world.FindFirst<UM_EditorPath>();
    ASSERT_TRUE(drawer && lane);
    std::vector<std::string> names;
    for (const Ref<Object>& p : drawer->points_objs) names.push_back(p->Name());
    // Depth first: Kink comes straight after its parent Bend and before Bend's next sibling.
    EXPECT_EQ(names, (std::vector<std::string>{"Start", "Bend", "Kink", "End"}));
    std::vector<Object*> expected = PathPoints(drawer->GetObject());
    // The sizes are asserted before the loop indexes both lists. The loop then compares pointers,
    // so an id that led to another object of the same name would fail.
    ASSERT_EQ(expected.size(), drawer->points_objs.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(drawer->points_objs[i].Get(), expected[i]);
    ASSERT_EQ(lane->path_objs.size(), 2u);
    EXPECT_EQ(lane->path_objs[0]->Name(), "Gate");
    EXPECT_EQ(lane->path_objs[1]->Name(), "Pond");

    // Only the lines that hold an edit differ; ids given once stay.
    const auto before = Lines(kPaths), after = Lines(edited->text);
    ASSERT_EQ(before.size(), after.size());
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
    // Bend and Kink share one line, while Lane takes two: its component gains a list, and on the
    // line below Pond gains an id. Gate keeps the id it had.
    EXPECT_EQ(changed, 5);  // the list, Start, Bend and Kink, and Lane's line
    // A second run over the result finds nothing to do: the ids given by the first run are used
    // again, so the text stays identical and no note is made.
    auto again = scene_edit::RefreshPaths(edited->text, &error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text, edited->text);
    EXPECT_TRUE(again->notes.empty());
}

TEST_F(SceneEdit, AFileThatIsNotASceneIsRefusedWithItsReason) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {{"{\"objects\": [", "not JSON"},
                 {"[1, 2]", "expected a scene"},
                 {"{\"things\": []}", "expected a scene"}};
    for (const Case& c : cases) {
        // The error is new for each case, so a message left by an earlier one cannot satisfy the
        // search. The first text breaks off and does not parse; the other two parse but are no
        // object with an "objects" list.
        std::string error;
        EXPECT_FALSE(scene_edit::RefreshPaths(c.text, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        World world(files.Get());
        files.Write("bad.scene.json", c.text);
        EXPECT_FALSE(scene_edit::RecreateGrids(world, "bad.scene.json", c.text, &error));
    }
}

// Layout lies below a moved, turned and scaled parent, so its cells come out right only if the
// whole chain of transforms is respected. Copies uses a scene object as its template instead of a
// prefab, which tests how ids and references are copied.
TEST_F(SceneEdit, GridsAreLaidOutAgainAsTheEditorBuildsThem) {
    const std::string scene = R"({
  "objects": [
    {"name": "Farm", "position": [10, 0, 5], "rotation": [0, 40, 0], "scale": [2, 1, 2], "children": [
      {"name": "Layout", "position": [1, 0, 1],
       "components": [{"type": "GridGeneratorEditor", "fields": {
         "cellTemplate": "prefabs/cell.prefab.json", "width": 3, "depth": 2, "width_Space": 0.83,
         "depth_Space": 0.9}}],
       "children": [{"name": "Stale cell"}, {"name": "Marker"}]}]},
    {"name": "Template", "id": "tpl", "active": false,
     "components": [{"type": "BoxCollider", "id": "tplBox", "fields": {"isTrigger": true}},
                    {"type": "FarmableCell", "fields": {"bCollider": "tplBox", "upperObj": "tplUpper"}}],
     "children": [{"name": "Upper", "id": "tplUpper"}]},
    {"name": "Copies", "position": [-5, 0, 0],
     "components": [{"type": "GridGeneratorEditor", "fields": {"cellTemplate": "tpl", "width": 2, "depth": 1}}]}
  ]
})";
    files.Write("grid.scene.json", scene);
    World builder(files.Get());
    std::string error;
    auto edited = scene_edit::RecreateGrids(builder, "grid.scene.json", scene, &error);
    ASSERT_TRUE(edited) << error;
    EXPECT_EQ(edited->notes.size(), 2u);

    // The file loads, and its cells stand where the game's Recreate puts them.
    World world(files.Get());
    ASSERT_TRUE(Load(world, edited->text));
    Object* layout = world.FindObject("Layout");
    ASSERT_NE(layout, nullptr);
    // 3 by 2 cells and nothing else, so Marker has gone along with the stale cell.
    ASSERT_EQ(layout->ChildCount(), 6u);
    EXPECT_EQ(layout->Find("Stale cell"), nullptr);
    // The reference has no parent and takes Layout's world position, rotation and scale, (2, 1, 2)
    // from Farm, as its own. Cells that Recreate puts below it therefore have the world placement
    // Layout's cells must have.
    Object* reference = world.CreateObject("Reference");
    reference->SetPositionAndRotation(layout->Position(), layout->Rotation());
    reference->SetLocalScale(layout->LossyScale());
    auto* editor = reference->AddComponent<GridGeneratorEditor>();
    editor->cellTemplate.prefab = layout->GetComponent<GridGeneratorEditor>()->cellTemplate.prefab;
    editor->width = 3;
    editor->depth = 2;
    editor->width_Space = 0.83f;
    editor->depth_Space = 0.9f;
    editor->Recreate();
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Object* cell = layout->Child(i);
        const Object* expected = reference->Child(i);
        EXPECT_EQ(cell->Name(), "Cell " + std::to_string(i));
        EXPECT_LT(glm::distance(cell->Position(), expected->Position()), 1e-4f);
        // A quaternion and its negative are the same rotation, hence the absolute value. A dot
        // product above 1 - 1e-6 allows a difference of about 0.16 degrees.
        EXPECT_GT(std::abs(glm::dot(cell->Rotation(), expected->Rotation())), 1.0f - 1e-6f);
        EXPECT_LT(glm::distance(cell->LossyScale(), expected->LossyScale()), 1e-4f);
    }

    // Copies of a scene object get ids of their own; their references point inside each copy.
    Object* copies = world.FindObject("Copies");
    ASSERT_EQ(copies->ChildCount(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Object* cell = copies->Child(i);
        auto* farmable = cell->GetComponent<FarmableCell>();
        ASSERT_NE(farmable, nullptr);
        // Had a copy kept the template's ids in its references, these pointers would lead to the
        // template's box and Upper instead of the cell's own.
        EXPECT_EQ(farmable->bCollider.Get(), cell->GetComponent<BoxCollider>());
        EXPECT_EQ(farmable->upperObj.Get(), cell->Find("Upper"));
        EXPECT_FALSE(cell->ActiveSelf()) << "active as the template is";
    }
}

}  // namespace
}  // namespace furrow
