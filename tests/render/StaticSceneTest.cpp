// What stands still is kept on the device and sent only where it changes. These tests read back
// what a device would draw (the null device keeps a copy of every kept buffer) and hold it to
// the scene as it is, through the changes a level makes: cells switched off and on, moved,
// recoloured, materials changed under them, things that start and stop moving.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "DrawnScene.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

namespace furrow::test {
namespace {

class StaticSceneTest : public ::testing::Test {
public:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        RegisterRenderTypes();
        auto device = std::make_unique<NullRenderDevice>();
        device->KeepCopies(true);
        this->device = device.get();
        graphics = world.AddSystem(std::make_unique<Graphics>(std::move(device), 1));
        Object* eye = world.CreateObject("Camera");
        eye->SetPosition({14, 14, -10});
        eye->SetEulerAngles({45, 0, 0});
        eye->AddComponent<Camera>();
        world.CreateObject("Sun")->AddComponent<Light>()->GetObject().SetEulerAngles({60, 20, 0});
        soil = Asset<Material>{std::make_shared<Material>(), "soil"};
        soil->color = {0.4f, 0.3f, 0.2f, 1.0f};
        bark = Asset<Material>{std::make_shared<Material>(), "bark"};
        bark->color = {0.3f, 0.2f, 0.1f, 1.0f};
        // 20 x 20 cells across the line between two chunks, and some decoration.
        Object* field = world.CreateObject("Field");
        for (int i = 0; i < 400; ++i) {
            Object* o = world.CreateObject("Cell", field);
            o->SetPosition({8.0f + 0.5f * static_cast<float>(i % 20), 0.0f,
                            2.0f + 0.5f * static_cast<float>(i / 20)});
            o->SetLocalScale({0.4f, 0.1f, 0.4f});
            auto* r = o->AddComponent<MeshRenderer>();
            r->SetMaterial(soil);
            cells.push_back(r);
        }
        const PrimitiveMesh kinds[] = {PrimitiveMesh::Cone, PrimitiveMesh::Cylinder,
                                       PrimitiveMesh::Sphere, PrimitiveMesh::Box};
        for (int i = 0; i < 12; ++i) {
            Object* o = world.CreateObject("Thing");
            o->SetPosition({6.0f + 2.0f * static_cast<float>(i), 1.0f, 10.0f + (i % 3)});
            auto* r = o->AddComponent<MeshRenderer>();
            r->SetMesh(kinds[i % 4]);
            if (i % 2) r->SetMaterial(bark);
            things.push_back(r);
        }
    }

    std::multiset<std::string> Drawn() const { return test::Drawn(*graphics, *device); }
    std::multiset<std::string> Shadows() const { return test::Drawn(*graphics, *device, true); }
    std::multiset<std::string> Expected(bool castersOnly = false) {
        return ThereToDraw(world, castersOnly);
    }
    void Check(const std::string& when) {
        world.Step(0.02f);
        EXPECT_EQ(Difference(Drawn(), Expected()), "") << when;
        if (graphics->LastFrame().cameras[0].shadows) {  // none at quality 0
            EXPECT_EQ(Difference(Shadows(), Expected(true)), "") << "shadows, " << when;
        }
        EXPECT_EQ(device->RejectedWrites(), 0) << when;
    }

    World world;
    NullRenderDevice* device = nullptr;
    Graphics* graphics = nullptr;
    Asset<Material> soil, bark;
    std::vector<MeshRenderer*> cells;
    std::vector<MeshRenderer*> things;
};

TEST_F(StaticSceneTest, WhatADeviceDrawsIsTheSceneThroughItsChanges) {
    struct Step {
        const char* name;
        std::function<void(StaticSceneTest&)> change;
        int frames = 1;
    };
    const Step steps[] = {
        {"as built", [](StaticSceneTest&) {}},
        {"cells switched off",
         [](StaticSceneTest& t) {
             for (int i = 0; i < 400; i += 7) t.cells[i]->SetEnabled(false);
         }},
        {"some back on",
         [](StaticSceneTest& t) {
             for (int i = 0; i < 400; i += 14) t.cells[i]->SetEnabled(true);
         }},
        {"a cell moved within its chunk, one into the next",
         [](StaticSceneTest& t) {
             t.cells[3]->GetObject().SetPosition({9.7f, 0.2f, 3.0f});
             t.cells[5]->GetObject().SetPosition({30.0f, 0.0f, 3.0f});
         }},
        {"a cell recoloured, a thing's shadow off",
         [](StaticSceneTest& t) {
             t.cells[10]->SetColor({1, 0, 0, 1});
             t.things[2]->SetCastShadows(false);
         }},
        {"the shared material's colour changed",
         [](StaticSceneTest& t) {
             t.soil->color = {0.5f, 0.4f, 0.1f, 1.0f};
         }},
        {"an own material, another mesh",
         [](StaticSceneTest& t) {
             t.cells[20]->MaterialInstance()->color = {0, 0, 1, 1};
             t.things[0]->SetMesh(PrimitiveMesh::Capsule);
         }},
        {"a thing turned see-through, a material unlit",
         [](StaticSceneTest& t) {
             t.things[4]->SetColor({1, 1, 1, 0.5f});
             t.bark->unlit = true;
         }},
        {"a thing that keeps moving",
         [](StaticSceneTest& t) {
             Object& o = t.things[6]->GetObject();
             o.SetPosition(o.Position() + glm::vec3(0.1f, 0, 0));
         },
         8},
        {"which stands still again", [](StaticSceneTest&) {}, 70},
        {"most of the field switched off",
         [](StaticSceneTest& t) {
             for (int i = 0; i < 400; ++i)
                 if (i % 5) t.cells[i]->SetEnabled(false);
         }},
        {"every cell off",
         [](StaticSceneTest& t) {
             for (MeshRenderer* c : t.cells) c->SetEnabled(false);
         }},
        {"the field moved as one",
         [](StaticSceneTest& t) {
             t.world.FindObject("Field")->SetPosition({0.5f, 0, 0});
         }},
        {"quality 0: round meshes cut coarser",
         [](StaticSceneTest& t) { t.graphics->SetQualityLevel(0); }},
        {"quality 2", [](StaticSceneTest& t) { t.graphics->SetQualityLevel(2); }},
        {"all of it back, the see-through one opaque",
         [](StaticSceneTest& t) {
             for (MeshRenderer* c : t.cells) c->SetEnabled(true);
             t.things[4]->SetColor({1, 1, 1, 1});
             t.bark->unlit = false;
         }},
    };
    for (const Step& s : steps)
        for (int f = 0; f < s.frames; ++f) {
            s.change(*this);
            if (f + 1 < s.frames && f > 0)
                world.Step(0.02f);  // the first and the last frame of a long step are checked
            else
                Check(s.name);
        }
}

// The reason for keeping: a frame where nothing moved sends nothing, and the whole field is a
// draw or two however many cells it has.
TEST_F(StaticSceneTest, AStillFrameSendsNothing) {
    world.Step(0.02f);
    EXPECT_GT(graphics->Stats().bytesSent, 400 * static_cast<long long>(sizeof(InstanceData)));
    world.Step(0.02f);
    EXPECT_EQ(graphics->Stats().bytesSent, 0);
    std::uint32_t cellDraws = 0, cellsDrawn = 0;
    for (const DrawBatch& b : graphics->LastFrame().cameras[0].opaque)
        if (b.mesh == PrimitiveMesh::Box && b.buffer && b.count > 12) {
            ++cellDraws;
            cellsDrawn += b.count;
        }
    EXPECT_EQ(cellsDrawn, 400u);
    EXPECT_EQ(cellDraws, 1u) << "both chunks, one after the other in one buffer";

    // One cell recoloured: its own instance goes, nothing else.
    cells[7]->SetColor({1, 0, 0, 1});
    world.Step(0.02f);
    EXPECT_EQ(graphics->Stats().bytesSent, static_cast<long long>(sizeof(InstanceData)));
    world.Step(0.02f);
    EXPECT_EQ(graphics->Stats().bytesSent, 0);

    // Code that puts a cell where it is every frame moves nothing.
    for (int i = 0; i < 5; ++i) {
        Object& o = cells[8]->GetObject();
        o.SetPosition(o.Position());
        world.Step(0.02f);
        EXPECT_EQ(graphics->Stats().bytesSent, 0) << "frame " << i;
    }
}

// The shadows of what stands still are drawn once into a map of their own and kept while
// neither they nor the light (nor the part of the world the map covers) change: a frame after
// a change draws them with the rest, the next keeps them, those after reuse them.
TEST_F(StaticSceneTest, TheShadowsOfWhatStandsStillAreKeptUntilTheyOrTheLightChange) {
    // Something that moves every frame: once it is seen to keep moving it is drawn as it is,
    // not kept.
    Object* tractor = world.CreateObject("Tractor");
    tractor->AddComponent<MeshRenderer>();
    for (int i = 0; i < 5; ++i) {
        tractor->SetPosition(tractor->Position() + glm::vec3(0.1f, 0, 0));
        world.Step(0.02f);
    }
    using S = StaticShadows;
    struct Step {
        const char* name;
        std::function<void(StaticSceneTest&)> change;
        S expected;
    };
    auto nothing = [](StaticSceneTest&) {};
    const Step steps[] = {
        {"the first frames", nothing, S::Reuse},
        {"still as it was", nothing, S::Reuse},
        {"a cell recoloured",
         [](StaticSceneTest& t) {
             t.cells[3]->SetColor({1, 0, 0, 1});
         },
         S::Reuse},
        {"the shared colour changed",
         [](StaticSceneTest& t) {
             t.soil->color = {0.5f, 0.4f, 0.1f, 1.0f};
         },
         S::Reuse},
        {"the camera a hand's width along",
         [](StaticSceneTest& t) {
             Object* eye = t.world.FindObject("Camera");
             eye->SetPosition(eye->Position() + glm::vec3(0.05f, 0, 0));
         },
         S::Reuse},
        {"a cell moved",
         [](StaticSceneTest& t) {
             t.cells[5]->GetObject().SetPosition({9.2f, 0.3f, 2.5f});
         },
         S::Draw},
        {"after it", nothing, S::Keep},
        {"a cell switched off", [](StaticSceneTest& t) { t.cells[6]->SetEnabled(false); }, S::Draw},
        {"after it", nothing, S::Keep},
        {"and again", nothing, S::Reuse},
        {"the sun turned",
         [](StaticSceneTest& t) {
             t.world.FindObject("Sun")->SetEulerAngles({55, 20, 0});
         },
         S::Draw},
        {"after it", nothing, S::Keep},
        {"the camera far along",
         [](StaticSceneTest& t) {
             Object* eye = t.world.FindObject("Camera");
             eye->SetPosition(eye->Position() + glm::vec3(30, 0, 0));
         },
         S::Draw},
        {"after it", nothing, S::Keep},
        {"and again", nothing, S::Reuse},
        {"the sharper level", [](StaticSceneTest& t) { t.graphics->SetQualityLevel(2); }, S::Draw},
    };
    for (const Step& step : steps) {
        tractor->SetPosition(tractor->Position() + glm::vec3(0.1f, 0, 0));
        step.change(*this);
        world.Step(0.02f);
        const CameraPass& pass = graphics->LastFrame().cameras[0];
        ASSERT_TRUE(pass.shadows) << step.name;
        EXPECT_EQ(static_cast<int>(pass.staticShadows), static_cast<int>(step.expected))
            << step.name;
        EXPECT_EQ(Difference(Shadows(), Expected(true)), "") << step.name;
        // The kept shadows cost nothing while they are reused; the tractor's always does.
        int staticDraws = 0, movingDraws = 0;
        for (const ShadowBatch& b : pass.shadowBatches) ++(b.buffer ? staticDraws : movingDraws);
        staticDraws += static_cast<int>(pass.shadowMerged.size());
        ASSERT_GT(staticDraws, 0);
        EXPECT_EQ(movingDraws, 1) << step.name;
        FrameStats drawn = CountFrame(graphics->LastFrame());
        CameraPass copy = pass;
        copy.staticShadows = S::Draw;
        RenderFrame all;
        all.meshDetail = graphics->LastFrame().meshDetail;
        all.cameras = {copy};
        all.cameraCount = 1;
        const int reused = step.expected == S::Reuse ? staticDraws : 0;
        EXPECT_EQ(drawn.drawCalls, CountFrame(all).drawCalls - reused) << step.name;
    }
}

// Chunks are culled as one: a renderer is drawn with the chunk it stands in now.
TEST_F(StaticSceneTest, ChunksOutOfViewAreNotDrawnAndFollowWhatMoves) {
    world.Step(0.02f);
    auto drawn = [&](const MeshRenderer* r) {
        return Drawn().count(Describe(r->GetObject().LocalToWorld(), r->SharedMaterial()->color));
    };
    MeshRenderer* cell = cells[0];
    cell->GetObject().SetPosition({200, 0, 200});  // far behind the field, out of view
    world.Step(0.02f);
    EXPECT_EQ(drawn(cell), 0u);
    EXPECT_EQ(Drawn().size(), Expected().size() - 1);
    cell->GetObject().SetPosition({9.2f, 0, 3.1f});  // back among the others
    world.Step(0.02f);
    EXPECT_EQ(drawn(cell), 1u);
    // The camera turned away: the kept scene costs no draws.
    world.FindObject("Camera")->SetEulerAngles({-45, 180, 0});
    world.Step(0.02f);
    EXPECT_TRUE(graphics->LastFrame().cameras[0].merged.empty());
    EXPECT_TRUE(graphics->LastFrame().cameras[0].opaque.empty());
}

// A world with the renderer (quality 0, copies kept) and a camera at a place, looking down.
struct KeptWorld {
    KeptWorld(glm::vec3 eye, float pitch) {
        Log::SetEchoToStderr(false);
        auto owned = std::make_unique<NullRenderDevice>();
        owned->KeepCopies(true);
        device = owned.get();
        graphics = world.AddSystem(std::make_unique<Graphics>(std::move(owned), 0));
        Object* camera = world.CreateObject("Camera");
        camera->SetPosition(eye);
        camera->SetEulerAngles({pitch, 0, 0});
        camera->AddComponent<Camera>();
    }
    std::string Difference() {
        return test::Difference(Drawn(*graphics, *device), ThereToDraw(world));
    }

    World world;
    NullRenderDevice* device = nullptr;
    Graphics* graphics = nullptr;
};

// A renderer that changes its mesh leaves the geometry it was merged into as it was there, not
// as its new mesh would be: its neighbours stay drawn.
TEST(StaticSceneMerged, AMeshChangedInPlaceLeavesItsNeighboursAlone) {
    KeptWorld k({25, 20, -30}, 30);
    World& world = k.world;
    // Few enough to be merged, many enough that one more fits without laying out again.
    std::vector<MeshRenderer*> cones;
    for (int i = 0; i < 20; ++i) {
        Object* o = world.CreateObject("Cone");
        o->SetPosition({0.5f * static_cast<float>(i), 0, 0});
        cones.push_back(o->AddComponent<MeshRenderer>());
        cones.back()->SetMesh(PrimitiveMesh::Cone);
    }
    world.Step(0.02f);
    ASSERT_FALSE(k.graphics->LastFrame().cameras[0].merged.empty());
    cones[0]->SetMesh(PrimitiveMesh::Sphere);
    world.Step(0.02f);
    EXPECT_EQ(k.Difference(), "");
    EXPECT_EQ(k.device->RejectedWrites(), 0);
}

// Merged geometry is made of the meshes at the quality's detail, and made again when the
// quality changes: what is drawn is each renderer's whole mesh at the detail the frame names.
TEST(StaticSceneMerged, TheQualityChoosesHowFinelyRoundMeshesAreCut) {
    KeptWorld k({10, 8, -12}, 30);
    World& world = k.world;
    for (int i = 0; i < 4; ++i) {  // few enough to be merged at every detail
        Object* o = world.CreateObject("Bush");
        o->SetPosition({static_cast<float>(i), 0, static_cast<float>(i % 3)});
        o->AddComponent<MeshRenderer>()->SetMesh(PrimitiveMesh::Sphere);
    }
    for (int level : {0, 2, 1, 0}) {
        SCOPED_TRACE("quality " + std::to_string(level));
        k.graphics->SetQualityLevel(level);
        world.Step(0.02f);
        const RenderFrame& frame = k.graphics->LastFrame();
        EXPECT_EQ(frame.meshDetail, Graphics::QualityLevelSettings(level).meshDetail);
        const MeshData& mesh = PrimitiveMeshData(PrimitiveMesh::Sphere, frame.meshDetail);
        std::uint32_t indices = 0;
        for (const MergedDraw& d : frame.cameras[0].merged) {
            indices += d.count;
            const auto* v = KeptElements<MergedVertex>(*k.device, d.vertices);
            const auto* i = KeptElements<std::uint16_t>(*k.device, d.indices);
            ASSERT_TRUE(v && i);
            for (std::uint32_t n = d.first; n < d.first + d.count; ++n) {
                const glm::vec3 p = v[i[n]].vertex.position;
                const bool onMesh =
                    std::any_of(mesh.vertices.begin(), mesh.vertices.end(),
                                [&](const MeshVertex& m) { return m.position == p; });
                ASSERT_TRUE(onMesh) << "index " << n << " reaches a vertex of another detail";
            }
        }
        EXPECT_EQ(indices, 4u * mesh.indices.size());
        EXPECT_EQ(k.Difference(), "");
        EXPECT_EQ(k.device->RejectedWrites(), 0);
        EXPECT_EQ(k.graphics->Stats().triangles, 4LL * mesh.TriangleCount());
    }
}

// Round meshes kept in chunks far from the eye are drawn coarser than those near it.
TEST(StaticSceneMerged, FarRoundMeshesAreCutCoarser) {
    KeptWorld k({0, 5, -5}, 5);
    World& world = k.world;
    for (int i = 0; i < 120; ++i) {  // enough to be instanced; half near, half 100 m off
        Object* o = world.CreateObject("Tree");
        const float z = i < 60 ? 10.0f : 110.0f;
        o->SetPosition({static_cast<float>(i % 60) * 0.5f - 15.0f, 0, z});
        o->AddComponent<MeshRenderer>()->SetMesh(PrimitiveMesh::Sphere);
    }
    for (int level : {0, 2}) {
        SCOPED_TRACE("quality " + std::to_string(level));
        k.graphics->SetQualityLevel(level);
        world.Step(0.02f);
        const RenderFrame& frame = k.graphics->LastFrame();
        const int far = std::max(frame.meshDetail - kFarMeshDetailStep, 0);
        std::map<int, std::uint32_t> byDetail;
        for (const DrawBatch& b : frame.cameras[0].opaque) byDetail[b.detail] += b.count;
        EXPECT_EQ(byDetail[-1], 60u) << "near, at the quality's detail";
        EXPECT_EQ(byDetail[far], 60u) << "far, coarser";
        EXPECT_EQ(k.Difference(), "");
        EXPECT_EQ(
            k.graphics->Stats().triangles,
            60LL * PrimitiveMeshData(PrimitiveMesh::Sphere, frame.meshDetail).TriangleCount() +
                60LL * PrimitiveMeshData(PrimitiveMesh::Sphere, far).TriangleCount());
    }
}

// A field worked cell by cell, each cell trading one look for another as a level's cells do:
// what is drawn stays the field as it is, hardly more instances than it has cells are drawn
// (the places of those that left are soon taken or laid out away), and a worked cell costs a
// few instances' bytes.
TEST(StaticSceneRuns, AWorkedFieldDrawsNoMoreThanItsCells) {
    KeptWorld k({20, 40, -16}, 55);
    World& world = k.world;
    auto look = [](const char* name, glm::vec4 color) {
        auto m = std::make_shared<Material>();
        m->color = color;
        return Asset<Material>{m, name};
    };
    const Asset<Material> stubble = look("stubble", {0.5f, 0.6f, 0.2f, 1});
    const Asset<Material> furrows = look("furrows", {0.4f, 0.3f, 0.2f, 1});
    constexpr int kSide = 40;  // across three chunks each way
    std::vector<std::pair<Object*, Object*>> cells;
    for (int i = 0; i < kSide * kSide; ++i) {
        Object* cell = world.CreateObject("Cell");
        cell->SetPosition({static_cast<float>(i % kSide), 0, static_cast<float>(i / kSide)});
        Object* upper = world.CreateObject("Stubble", cell);
        upper->AddComponent<MeshRenderer>()->SetMaterial(stubble);
        Object* below = world.CreateObject("Furrows", cell);
        below->AddComponent<MeshRenderer>()->SetMaterial(furrows);
        below->SetActive(false);
        cells.emplace_back(upper, below);
    }
    world.Step(0.02f);
    // The order a tractor takes: row after row, some rows back and forth.
    std::vector<int> order;
    for (int row = 0; row < kSide; ++row)
        for (int col = 0; col < kSide; ++col)
            order.push_back(row * kSide + (row % 3 == 1 ? kSide - 1 - col : col));
    long long bytes = 0;
    for (std::size_t n = 0; n < order.size(); ++n) {
        auto [upper, below] = cells[static_cast<std::size_t>(order[n])];
        upper->SetActive(false);
        below->SetActive(true);
        world.Step(0.02f);
        bytes += k.graphics->Stats().bytesSent;
        std::uint32_t drawn = 0;
        for (const DrawBatch& b : k.graphics->LastFrame().cameras[0].opaque) drawn += b.count;
        ASSERT_LE(drawn, cells.size() + cells.size() / 4 + 8) << "after " << n + 1 << " cells";
        if (n % 97 == 0 || n + 1 == order.size()) {
            ASSERT_EQ(k.Difference(), "") << "after " << n + 1 << " cells";
        }
    }
    EXPECT_EQ(k.device->RejectedWrites(), 0);
    // Each cell: its old look's place given to another, its new look placed; and the buffers
    // laid out again now and then, not for every cell.
    EXPECT_LT(bytes / static_cast<long long>(order.size()),
              static_cast<long long>(20 * sizeof(InstanceData)));
}

// A chunk whose cells have all gone leaves nothing drawn in the middle of the field's buffer:
// the draw of the chunks on either side goes through it rather than splitting in two.
TEST(StaticSceneRuns, AChunkEmptiedInTheMiddleDoesNotSplitTheDraw) {
    KeptWorld k({24, 40, -20}, 55);
    World& world = k.world;
    std::vector<MeshRenderer*> cells;  // 48 x 10, across three chunks
    for (int i = 0; i < 480; ++i) {
        Object* o = world.CreateObject("Cell");
        o->SetPosition({static_cast<float>(i % 48), 0, static_cast<float>(i / 48)});
        cells.push_back(o->AddComponent<MeshRenderer>());
    }
    world.Step(0.02f);
    for (MeshRenderer* c : cells)
        if (c->GetObject().Position().x >= StaticScene::kChunkSize &&
            c->GetObject().Position().x < 2 * StaticScene::kChunkSize)
            c->SetEnabled(false);
    world.Step(0.02f);
    EXPECT_EQ(k.Difference(), "");
    EXPECT_EQ(k.graphics->LastFrame().cameras[0].opaque.size(), 1u);
}

}  // namespace
}  // namespace furrow::test
