/*
 * Checks physics objects that reach the world as data, either read from scene text or copied from
 * a template. The scene tests write a file into temporary assets, hand those assets to the rig as
 * it is built, load the file by name and then look up objects and components. The template test
 * builds its objects in code instead. Trigger counts are read after fixed steps have run, since
 * that is when overlaps are found.
 */
#include <gtest/gtest.h>

#include "PhysicsRig.h"
#include "support/TempAssets.h"

namespace furrow::test {
namespace {

TEST(PhysicsScene, FieldsComeFromSceneFiles) {
    TempAssets files;
    // The ground is 1 m thick and centred at -0.5, so its top lies at 0. A capsule of radius 0.3
    // lying along Z comes to rest with its centre at 0.3, within the pond's 0.5 m sphere.
    files.Write("yard.scene.json", R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [100, 1, 100]}}]},
        {"name": "Log", "position": [0, 3, 0], "rotation": [0, 30, 0],
         "components": [
            {"type": "RigidBody", "fields": {"mass": 40, "constraints": "FreezeRotation",
                                             "linearDamping": 0.1}},
            {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 2,
                                                   "direction": "Z"}}]},
        {"name": "Pond", "position": [0, 0.3, 0],
         "components": [{"type": "SphereCollider",
                         "fields": {"isTrigger": true, "radius": 0.5, "center": [0, 0, 0.4]}},
                        {"type": "TriggerListener", "fields": {"label": "pond"}}]}]})");
    PhysicsRig r(files.Get());
    ASSERT_TRUE(r.world.LoadSceneFileNow("yard.scene.json")) << r.world.LastLoadError();
    Object* log = r.world.FindObject("Log");
    auto* body = log->GetComponent<RigidBody>();
    auto* capsule = log->GetComponent<CapsuleCollider>();
    EXPECT_EQ(body->Mass(), 40.0f);
    EXPECT_EQ(body->Constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(capsule->Direction(), CapsuleDirection::Z);
    EXPECT_EQ(capsule->AttachedRigidBody(), body);
    r.Steps(100);
    EXPECT_NEAR(log->Position().y, 0.3f, 0.02f) << "a capsule lying on its side";
    EXPECT_NEAR(log->EulerAngles().y, 30.0f, 1e-3f) << "rotation frozen";
    auto* pond = r.world.FindObject("Pond")->GetComponent<TriggerListener>();
    EXPECT_EQ(pond->enters, 1) << "the log fell through the pond's trigger and rests in it";
    EXPECT_EQ(pond->leaves, 0);
}

TEST(PhysicsScene, ABadFieldValueIsALoadError) {
    TempAssets files;
    files.Write("bad.scene.json", R"({"objects": [{"name": "Cart", "components": [
        {"type": "RigidBody", "fields": {"constraints": "FreezeSideways"}}]}]})");
    PhysicsRig r(files.Get());
    EXPECT_FALSE(r.world.LoadSceneFileNow("bad.scene.json"));
    // The load has to fail with a message that names the field, so that whoever wrote the scene
    // can find the bad value.
    EXPECT_NE(r.world.LastLoadError().find("constraints"), std::string::npos)
        << r.world.LastLoadError();
    EXPECT_NE(r.world.LastLoadError().find("FreezeAll"), std::string::npos)
        << "the message lists the names it takes";
}

// Fields are built by copying an inactive cell template and placing each copy.
TEST(PhysicsScene, CellsCopiedFromATemplateTakeTheirPlaces) {
    PhysicsRig r;
    Object* field = r.Make("Field", {100, 0, 0});
    Object* cellTemplate = r.Make("Template", {0, 0, 0});
    r.Box(cellTemplate, {0.8f, 0.8f, 0.8f}, true);
    cellTemplate->AddComponent<TriggerListener>();
    cellTemplate->SetActive(false);
    std::vector<TriggerListener*> cells;
    for (int i = 0; i < 10; ++i) {
        Object* cell = r.world.Instantiate(*cellTemplate, field);
        ASSERT_NE(cell, nullptr);
        // The copy is placed while still switched off, so its collider is not active at the
        // template's place before it takes its own.
        cell->SetLocalPosition({static_cast<float>(i), 0, 0});
        cell->SetActive(true);
        cells.push_back(cell->GetComponent<TriggerListener>());
    }
    Object* tool = r.Make("Tool", {103, 0, 0});
    r.Body(tool, true);
    r.Box(tool, {0.5f, 0.5f, 0.5f}, false);
    r.Steps(1);
    // Cell 3 spans 102.6 to 103.4 and the tool 102.75 to 103.25. Cell 2 ends at 102.4 and cell 4
    // starts at 103.6, so neither is touched.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(cells[static_cast<std::size_t>(i)]->enters, i == 3);
    EXPECT_EQ(r.physics->GetCounts().staticColliders, 10u) << "the inactive template takes none";
}

}  // namespace
}  // namespace furrow::test
