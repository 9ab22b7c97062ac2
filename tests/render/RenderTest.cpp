// Render components and the frame they build, headless (null device): textures, batching,
// camera orientation and particles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "DrawnScene.h"
#include "platform/backend/headless/NullRenderDevice.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Image.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "support/Registration.h"
#include "support/TempAssets.h"

namespace furrow::test {
namespace {

// Rounds to the nearest byte, so a half gives 0.5 * 255 = 127.5, then 128, where a plain cast
// would give 127. Inputs must lie in 0..1, since the cast to a byte does not clamp.
glm::u8vec4 Bytes(float r, float g, float b, float a = 1.0f) {
    return glm::u8vec4(glm::round(glm::vec4(r, g, b, a) * 255.0f));
}

// Gives each test an empty world over its own temporary asset folder, with Graphics drawing to the
// null device. No camera, light or mesh is there to begin with, so a test that reads cameras[0] of
// the last frame must add a camera and step the world first.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        RegisterOnce({&RegisterRenderTypes});
        RegisterRenderLoaders(*files.Get());
        graphics =
            world.AddSystem(std::make_unique<Graphics>(std::make_unique<NullRenderDevice>()));
    }
    // The camera keeps its default depth, clear mode and viewport; tests change those on the
    // returned pointer before the next step. The pointer stays owned by the camera's object.
    Camera* AddCamera(glm::vec3 at, glm::vec3 eulerDegrees = glm::vec3(0.0f)) {
        Object* o = world.CreateObject("Camera");
        o->SetPosition(at);
        o->SetEulerAngles(eulerDegrees);
        return o->AddComponent<Camera>();
    }
    // Sets no material, so a test that cares about the look sets one on the returned renderer.
    // With a parent given, the object is created under it before it is placed.
    MeshRenderer* AddMesh(const std::string& name, PrimitiveMesh mesh, glm::vec3 at,
                          Object* parent = nullptr) {
        Object* o = world.CreateObject(name, parent);
        o->SetPosition(at);
        auto* r = o->AddComponent<MeshRenderer>();
        r->SetMesh(mesh);
        return r;
    }
    // The front of the error list is read only when the expectation fails, that is when the list
    // has an entry. A failed load is reported but still returned, so a caller that goes on to use
    // the material checks it first.
    Asset<Material> LoadMaterial(const std::string& path) {
        std::vector<std::string> errors;
        auto m = files.Get()->Load<Material>(path, errors);
        EXPECT_TRUE(errors.empty()) << errors.front();
        return m;
    }

    // Must stay declared before the world: members are initialised in this order and the world's
    // initialiser asks for these assets. Destruction runs the other way, so the world goes first.
    TempAssets files;
    World world{files.Get()};
    // Not owned: the world holds the system through the unique_ptr given to AddSystem in SetUp.
    Graphics* graphics = nullptr;
};

// ---------------------------------------------------------------- textures

TEST_F(RenderTest, ProceduralTexturesHoldTheirPattern) {
    // The fields are a piece of JSON without its braces; the loop below joins it with the two
    // colours into a whole texture file. A case lists only the pixels that tell its pattern apart,
    // not the full picture.
    struct Case {
        const char* fields;
        std::vector<std::pair<glm::ivec2, glm::u8vec4>> pixels;  // (x, y from the bottom)
    };
    // Red and blue share no channel, so a blend shows at once: the middle of the gradient's three
    // rows is halfway, which is half red and half blue, 128, 0, 128.
    const glm::u8vec4 a = Bytes(1, 0, 0), b = Bytes(0, 0, 1);
    const char* colors = R"("colorA": [1, 0, 0], "colorB": [0, 0, 1])";
    const Case cases[] = {
        {R"("kind": "Solid", "width": 3, "height": 2)", {{{0, 0}, a}, {{2, 1}, a}}},
        // 4 stripes across 8 pixels: two pixels each, alternating, the same on every row.
        {R"("kind": "Stripes", "width": 8, "height": 2, "scale": 4)",
         {{{0, 0}, a}, {{1, 1}, a}, {{2, 0}, b}, {{3, 1}, b}, {{4, 0}, a}, {{7, 1}, b}}},
        // The first colour on three of each four pixels: a soil with a ridge.
        {R"("kind": "Stripes", "width": 8, "height": 1, "scale": 4, "share": 0.75)",
         {{{0, 0}, a}, {{2, 0}, a}, {{3, 0}, b}, {{4, 0}, a}, {{6, 0}, a}, {{7, 0}, b}}},
        // 2 x 2 squares of 2 pixels.
        {R"("kind": "Checker", "width": 4, "height": 4, "scale": 2)",
         {{{0, 0}, a}, {{1, 1}, a}, {{2, 0}, b}, {{0, 2}, b}, {{3, 3}, a}, {{2, 3}, a}}},
        // From colorA on the bottom row to colorB on the top row.
        {R"("kind": "Gradient", "width": 2, "height": 3)",
         {{{0, 0}, a}, {{1, 0}, a}, {{0, 1}, Bytes(0.5f, 0, 0.5f)}, {{1, 2}, b}}},
    };
    for (const Case& c : cases) {
        files.Write("t.texture.json", std::string(R"({"type": "Texture", "fields": {)") + c.fields +
                                          ", " + colors + "}}");
        // The cases reuse one file name, so the cache has to be emptied or a load could answer
        // with the texture of the case before.
        files.Get()->ClearCache();
        std::vector<std::string> errors;
        auto t = files.Get()->Load<Texture>("t.texture.json", errors);
        // The message guards against an empty error list, because a load that returned nothing
        // without saying why would otherwise read the front of an empty vector.
        ASSERT_TRUE(t) << c.fields << ": " << (errors.empty() ? "" : errors.front());
        // Four bytes to a pixel: the 8 x 2 stripes must hold 64. Checking this first keeps the
        // pixel reads below within the data.
        ASSERT_EQ(t->pixels.size(), static_cast<std::size_t>(t->width * t->height * 4));
        for (const auto& [at, want] : c.pixels)
            EXPECT_EQ(t->Pixel(at.x, at.y), want) << c.fields << " at " << at.x << "," << at.y;
    }
}

TEST_F(RenderTest, NoiseIsSeededVariedAndBetweenItsColours) {
    // Fills in the fields and generates directly, without a file, so that only the seed differs
    // between the textures compared below.
    auto make = [](int seed) {
        Texture t;
        t.kind = Texture::Kind::Noise;
        t.width = t.height = 32;
        t.scale = 4;
        t.seed = seed;
        t.colorA = {0.2f, 0.4f, 0.0f, 1.0f};
        t.colorB = {0.6f, 0.8f, 0.0f, 1.0f};
        std::string error;
        EXPECT_TRUE(t.Generate(&error)) << error;
        return t;
    };
    // Two textures made apart from the same seed must match byte for byte; a neighbouring seed
    // must not.
    const Texture one = make(3), again = make(3), other = make(4);
    EXPECT_EQ(one.pixels, again.pixels);
    EXPECT_NE(one.pixels, other.pixels);
    int low = 255, high = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const glm::u8vec4 p = one.Pixel(x, y);
            // The bounds are the red of the two colours as bytes, 0.2 * 255 = 51 and 0.6 * 255 =
            // 153, both allowed. That is a span of 102, of which the noise must use more than 40
            // below.
            ASSERT_GE(p.r, 51);
            ASSERT_LE(p.r, 153);
            low = std::min(low, static_cast<int>(p.r));
            high = std::max(high, static_cast<int>(p.r));
        }
    EXPECT_GT(high - low, 40) << "noise should spread over most of its range";
    // It tiles: the left column continues from the right one.
    int seam = 0;
    // The bytes are promoted to int before the subtraction, so a negative step is measured
    // rightly. The largest step across the edge must stay under 20 of the span of 102; unrelated
    // columns would be likely to jump further somewhere in 32 rows.
    for (int y = 0; y < 32; ++y)
        seam = std::max(seam, std::abs(one.Pixel(0, y).r - one.Pixel(31, y).r));
    EXPECT_LT(seam, 20);
}

TEST_F(RenderTest, TextureAndMaterialFilesLoadOrSayWhatIsWrong) {
    // A PNG is stored top row first; the texture keeps the bottom row first.
    Image png;
    png.width = 2;
    png.height = 2;
    // Two red pixels, then two green ones: the red pair is the file's top row, so it must come
    // back at y = 1 and the green pair at y = 0.
    png.rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    std::string error;
    std::filesystem::create_directories(files.Dir() / "textures");
    ASSERT_TRUE(WritePng(files.Dir() / "textures/top-red.png", png, &error)) << error;
    files.Write(
        "materials/red.material.json",
        R"({"type": "Material", "fields": {"mainTexture": "textures/top-red.png", "tiling": [2, 3]}})");
    Asset<Material> m = LoadMaterial("materials/red.material.json");
    ASSERT_TRUE(m && m->mainTexture);
    EXPECT_EQ(m->mainTexture->kind, Texture::Kind::Image);
    EXPECT_EQ(m->mainTexture->Pixel(0, 1), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(m->mainTexture->Pixel(0, 0), glm::u8vec4(0, 255, 0, 255));
    EXPECT_EQ(m->tiling, glm::vec2(2, 3));

    struct Bad {
        const char* file;
        const char* text;
        const char* expected;
    };
    // Each entry is a file's name, its text and a part of the first error expected. They fail at
    // different points: a size out of range, an unknown kind, an image that is not there, bytes
    // that are no image, and a file whose type is not the one asked for.
    const Bad bad[] = {
        {"zero.texture.json", R"({"type": "Texture", "fields": {"width": 0}})", "outside 1..4096"},
        {"kind.texture.json", R"({"type": "Texture", "fields": {"kind": "Plaid"}})",
         "field \"kind\": expected one of Image Solid Stripes Checker Noise Gradient"},
        {"image.texture.json",
         R"({"type": "Texture", "fields": {"kind": "Image", "image": "nope.png"}})",
         "nope.png: no such file"},
        {"junk.png", "not a png", "junk.png: not a readable image"},
        {"wrong.texture.json", R"({"type": "Material", "fields": {}})",
         "expected an asset of type Texture"},
    };
    for (const Bad& c : bad) {
        files.Write(c.file, c.text);
        std::vector<std::string> errors;
        // A failed load must do both, return nothing and leave a message. The list is new for each
        // file, so the front is this file's own error.
        EXPECT_FALSE(files.Get()->Load<Texture>(c.file, errors)) << c.file;
        ASSERT_FALSE(errors.empty()) << c.file;
        EXPECT_NE(errors.front().find(c.expected), std::string::npos) << errors.front();
    }
}

// ---------------------------------------------------------------- batching

TEST_F(RenderTest, AFieldOfCellsDrawsInAHandfulOfCalls) {
    files.Write("cell.material.json",
                R"({"type": "Material", "fields": {"color": [0.4, 0.3, 0.2]}})");
    Asset<Material> soil = LoadMaterial("cell.material.json");
    // The camera stands over the middle of the field in x and looks down steeply: its centre ray
    // meets the ground 30 / tan 60, about 17.3, further on, near z = 7.3.
    AddCamera({13, 30, -10}, {60, 0, 0})->farClip = 500;
    world.CreateObject("Sun")->AddComponent<Light>()->GetObject().SetEulerAngles({50, 30, 0});
    MeshRenderer* ground = AddMesh("Ground", PrimitiveMesh::Plane, {13, 0, 13});
    ground->GetObject().SetLocalScale({4, 1, 4});

    // 26 x 26 cells copied from one template, as a level builds its field.
    MeshRenderer* cell = AddMesh("Cell", PrimitiveMesh::Box, {0, 0, 0});
    // Set before the copies are made, so that they share one material and can go into one batch.
    cell->SetMaterial(soil);
    Object* field = world.CreateObject("Field");
    for (int z = 0; z < 26; ++z)
        for (int x = 0; x < 26; ++x)
            world.Instantiate(cell->GetObject(), field)->SetPosition({x, 0.05f, z});
    // The template has to go before the first step, or it would be drawn as cell 677 and lie on
    // top of the first copy.
    world.DestroyImmediate(&cell->GetObject());

    // The cast holds because SetUp made the device. Copies are switched on before the first step,
    // so that the comparisons of what was drawn with what is in the world have the device's data
    // to go by.
    auto& device = static_cast<NullRenderDevice&>(graphics->Device());
    device.KeepCopies(true);
    graphics->SetQualityLevel(1);
    world.Step(0.02f);
    const CameraPass& pass = graphics->LastFrame().cameras.at(0);
    // The cells are instances of one kept batch, the ground merged geometry of its own.
    ASSERT_EQ(pass.opaque.size(), 1u);
    EXPECT_EQ(pass.opaque[0].mesh, PrimitiveMesh::Box);
    EXPECT_EQ(pass.opaque[0].count, 676u);
    EXPECT_EQ(pass.merged.size(), 1u);
    ASSERT_TRUE(pass.shadows);
    EXPECT_EQ(graphics->Stats().drawCalls, 4) << "cells and ground, each drawn and shadowed once";
    // The boxes alone are 676 * 12 = 8112 triangles in one pass; the ground and the shadow pass
    // come on top, so the count must be greater, not equal.
    EXPECT_GT(graphics->Stats().triangles, 676LL * 12);
    EXPECT_EQ(Difference(Drawn(*graphics, device), ThereToDraw(world)), "");

    // An own material instance takes one cell out of the cells' batch (it is drawn with the
    // ground, in the same look); a colour override keeps it in.
    auto cellsNow = world.FindAll<MeshRenderer>();
    cellsNow[5]->MaterialInstance()->color = {1, 0, 0, 1};
    cellsNow[6]->SetColor({0, 1, 0, 1});
    EXPECT_EQ(soil->color, glm::vec4(0.4f, 0.3f, 0.2f, 1.0f)) << "the shared material is untouched";
    world.Step(0.02f);
    EXPECT_EQ(Difference(Drawn(*graphics, device), ThereToDraw(world)), "");
    EXPECT_EQ(graphics->Stats().drawCalls, 4);

    // Cells behind the camera are not drawn at all.
    graphics->SetQualityLevel(0);
    // Turned by 180 degrees at z = -100, the camera looks along -Z while the field starts at z =
    // 0. Level 0 also has no shadow map, so no shadow draws are left to count and the total can be
    // zero.
    world.FindObject("Camera")->SetPosition({13, 30, -100});
    world.FindObject("Camera")->SetEulerAngles({0, 180, 0});
    world.Step(0.02f);
    EXPECT_EQ(graphics->Stats().drawCalls, 0);
}

TEST_F(RenderTest, QualityLevelsSwitchAtRunTimeAndRejectUnknownOnes) {
    auto& device = static_cast<NullRenderDevice&>(graphics->Device());
    AddCamera({0, 1, -5});
    world.CreateObject("Sun")->AddComponent<Light>()->GetObject().SetEulerAngles({50, 0, 0});
    AddMesh("Box", PrimitiveMesh::Box, {0, 0, 0});
    struct Case {
        int level, shadowMap, samples;
        glm::ivec2 scene;
    };
    // The order goes down from the highest level and up again, so both switching shadows off and
    // bringing them back are covered. Level 0 draws the scene at 0.75 of the screen: 1280 x 720
    // becomes 960 x 540. Level 1 comes last because the check after the loop expects it.
    for (const Case& c : {Case{2, 2048, 4, {1280, 720}}, Case{0, 0, 0, {960, 540}},
                          Case{1, 1024, 0, {1280, 720}}}) {
        graphics->SetQualityLevel(c.level);
        world.Step(0.02f);
        EXPECT_EQ(graphics->QualityLevel(), c.level);
        EXPECT_EQ(graphics->AntiAliasing(), c.samples);
        EXPECT_EQ(device.State().shadowMapSize, c.shadowMap) << "level " << c.level;
        EXPECT_EQ(device.State().sceneSize, c.scene) << "level " << c.level;
        EXPECT_EQ(graphics->LastFrame().cameras[0].shadows, c.shadowMap > 0);
    }
    LogCapture log;
    // One past the highest level and one below the lowest: both are refused with one log line
    // each, and the level set last, 1, stays.
    graphics->SetQualityLevel(3);
    graphics->SetQualityLevel(-1);
    EXPECT_EQ(graphics->QualityLevel(), 1);
    EXPECT_EQ(log.Count("quality level"), 2);
}

// ---------------------------------------------------------------- meshes

// Every detail of a round mesh is a closed, outward-facing shape of the same size; the coarse
// ones are cheaper. A wrong cut shows as an edge with one face (a hole) or a face turned in
// (culled: a hole too).
TEST(RenderMeshes, RoundMeshesAreClosedOutwardAndTheirSizeAtEveryDetail) {
    const PrimitiveMesh round[] = {PrimitiveMesh::Sphere, PrimitiveMesh::Capsule,
                                   PrimitiveMesh::Cylinder, PrimitiveMesh::Cone};
    for (PrimitiveMesh kind : round) {
        // Triangle count of the detail before. Each step must have strictly more, so detail 0 is
        // the coarsest; starting from 0 also makes an empty mesh fail.
        int coarser = 0;
        for (int d = 0; d < kMeshDetailCount; ++d) {
            SCOPED_TRACE("mesh " + std::to_string(static_cast<int>(kind)) + " detail " +
                         std::to_string(d));
            const MeshData& m = PrimitiveMeshData(kind, d);
            EXPECT_FLOAT_EQ(m.boundingRadius, PrimitiveMeshData(kind).boundingRadius);
            EXPECT_GT(m.TriangleCount(), coarser);
            coarser = m.TriangleCount();
            // Edges by their ends' places (seams repeat a place with other texture coordinates).
            auto key = [](const glm::vec3& p) {
                // Places are rounded to a ten-thousandth, so 0.5 and 0.500001 both give 5000 and
                // count as one place. Without this, tiny float differences along a seam would look
                // like holes.
                const glm::ivec3 q(glm::round(p * 1e4f));
                return std::to_string(q.x) + "," + std::to_string(q.y) + "," + std::to_string(q.z);
            };
            std::map<std::pair<std::string, std::string>, int> edges;
            int inward = 0;
            // Adding 2 to the index, rather than subtracting it from the unsigned size, keeps the
            // test right for an empty mesh.
            for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                const glm::vec3 p[3] = {m.vertices[m.indices[i]].position,
                                        m.vertices[m.indices[i + 1]].position,
                                        m.vertices[m.indices[i + 2]].position};
                const glm::vec3 centre = (p[0] + p[1] + p[2]) / 3.0f;
                // The face's normal must point away from the origin, which works because these
                // shapes are convex around it. For (1,0,0), (0,1,0), (0,0,1) the cross product is
                // (1,1,1) and the centre (1/3,1/3,1/3), so the dot is 1: outward. A triangle
                // without area gives 0 and counts as wrong too.
                if (glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), centre) <= 0.0f) ++inward;
                for (int e = 0; e < 3; ++e) {
                    std::string a = key(p[e]), b = key(p[(e + 1) % 3]);
                    // Neighbouring faces run along their shared edge in opposite directions;
                    // sorting the ends gives both the same key, so a closed edge adds up to two.
                    if (b < a) std::swap(a, b);
                    ++edges[{a, b}];
                }
            }
            EXPECT_EQ(inward, 0);
            int open = 0;
            // Anything but two faces is wrong: one is a hole, three or more means that surfaces
            // overlap or meet at the edge.
            for (const auto& [edge, faces] : edges) open += faces != 2;
            EXPECT_EQ(open, 0);
        }
    }
}

// ---------------------------------------------------------------- cameras

TEST_F(RenderTest, CameraKeepsRightOnTheRightAndUpOnTop) {
    struct Case {
        const char* name;
        glm::vec3 euler;   // camera rotation, degrees
        glm::vec3 target;  // world point that must land...
        int side;          // ...on the right (+1) or left (-1) of the picture
        int height;        // ...above (+1) or below (-1) its middle, or 0: don't care
    };
    const Case cases[] = {
        {"looking along +Z, +X is right", {0, 0, 0}, {3, 0, 10}, +1, 0},
        {"looking along +Z, -X is left", {0, 0, 0}, {-3, 0, 10}, -1, 0},
        {"looking along +Z, +Y is up", {0, 0, 0}, {0, 3, 10}, 0, +1},
        {"turned right to +X, -Z is right", {0, 90, 0}, {10, 0, -3}, +1, 0},
        {"turned around to -Z, -X is right", {0, 180, 0}, {-3, 0, -10}, +1, 0},
        {"pitched down, the ground ahead is low", {30, 0, 0}, {0, -5, 5}, 0, -1},
    };
    Camera* camera = AddCamera({0, 0, 0});
    for (const Case& c : cases) {
        camera->GetObject().SetEulerAngles(c.euler);
        // Screen points are in pixels with y upwards, so the middle of the 1280 x 720 picture is
        // 640, 360, and z is positive in front of the camera. Turned by 90 degrees, the camera
        // looks along +X with -Z on its right, so (10, 0, -3) is 10 ahead and 3 to the right.
        const glm::vec3 p = camera->WorldToScreenPoint(c.target);
        EXPECT_GT(p.z, 0.0f) << c.name;
        // A side of 0 has to be skipped: such a point lies on the middle line, where the
        // comparison would count it as left.
        if (c.side) {
            EXPECT_EQ(p.x > 640.0f ? 1 : -1, c.side) << c.name << ": x " << p.x;
        }
        if (c.height) {
            EXPECT_EQ(p.y > 360.0f ? 1 : -1, c.height) << c.name << ": y " << p.y;
        }
        // The ray through that pixel passes through the point.
        const Ray ray = camera->ScreenPointToRay(glm::vec2(p));
        const glm::vec3 toTarget = glm::normalize(c.target - ray.origin);
        // A dot of 0.9999 between unit vectors allows about 0.8 degrees, enough for rounding but
        // not for a flipped axis.
        EXPECT_GT(glm::dot(ray.direction, toTarget), 0.9999f) << c.name;
    }
}

TEST_F(RenderTest, EnabledCamerasRenderInDepthOrder) {
    // Created first but given the highest depth, so the order of creation cannot pass for the
    // order of depth. The cameras' different heights tell below which one is which.
    Camera* overlay = AddCamera({0, 0, 0});
    overlay->depth = 5;
    overlay->clearMode = ClearMode::DepthOnly;
    Camera* main = AddCamera({0, 10, 0});
    main->depth = -1;
    Camera* off = AddCamera({0, 20, 0});
    off->SetEnabled(false);
    world.Step(0.02f);
    const RenderFrame& f = graphics->LastFrame();
    ASSERT_EQ(f.cameraCount, 2u);
    EXPECT_EQ(f.cameras[0].position.y, 10.0f);
    EXPECT_EQ(f.cameras[1].clear, ClearMode::DepthOnly);
    EXPECT_EQ(Camera::Main(world), main);
    main->GetObject().SetTag("MainCamera");

    // A later camera that covers the screen and clears it hides the earlier ones: they are not
    // drawn. One that covers a part of it, or clears only depth, hides nothing.
    off->SetEnabled(true);
    world.Step(0.02f);
    ASSERT_EQ(graphics->LastFrame().cameraCount, 2u);
    // Height 20 is the third camera, still at its default depth, which sorts between -1 and 5. It
    // covers and clears the whole screen, so the main camera before it drops out, while the
    // overlay after it stays.
    EXPECT_EQ(graphics->LastFrame().cameras[0].position.y, 20.0f);
    EXPECT_EQ(graphics->LastFrame().cameras[1].clear, ClearMode::DepthOnly);
    off->viewport = {0.0f, 0.0f, 0.5f, 1.0f};  // the left half
    world.Step(0.02f);
    ASSERT_EQ(graphics->LastFrame().cameraCount, 3u);
    EXPECT_EQ(graphics->LastFrame().cameras[0].position.y, 10.0f);
    off->viewport = {0.0f, 0.0f, 1.0f, 1.0f};
    off->clearMode = ClearMode::DepthOnly;
    world.Step(0.02f);
    EXPECT_EQ(graphics->LastFrame().cameraCount, 3u);
}

// The page keeps its last picture while a frame would draw the same: anything that changes the
// picture (a moving object, the camera, a look, the light, the covered canvas uncovered) draws.
TEST_F(RenderTest, AKeptPictureIsDrawnAgainOnlyWhenSomethingChanged) {
    graphics->SetKeepUnchanged(true);
    Camera* camera = AddCamera({0, 2, -10});
    MeshRenderer* box = AddMesh("Box", PrimitiveMesh::Box, {0, 0, 0});
    Object* lamp = world.CreateObject("Sun");
    lamp->AddComponent<Light>();
    // Steps one frame and tells whether that frame was drawn, so each call uses up a frame.
    auto drawsNext = [&] {
        world.Step(0.02f);
        return graphics->Drew();
    };
    // The first frame must draw, as there is no picture to keep yet.
    EXPECT_TRUE(drawsNext());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(drawsNext()) << "still frame " << i;
    // The changes run in this order on one scene and are not undone: the ball joins the box
    // already moved and coloured, and then the box goes. Each must cause exactly one drawn frame,
    // followed by a still one.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a moved object",
         [&] {
             box->GetObject().SetPosition({1, 0, 0});
         }},
        {"a turned camera",
         [&] {
             camera->GetObject().SetEulerAngles({5, 0, 0});
         }},
        {"a new colour",
         [&] {
             box->SetColor({1, 0, 0, 1});
         }},
        {"a turned light",
         [&] {
             lamp->SetEulerAngles({40, 10, 0});
         }},
        {"a new object",
         [&] {
             AddMesh("Ball", PrimitiveMesh::Sphere, {2, 0, 0});
         }},
        {"an object gone", [&] { box->GetObject().SetActive(false); }},
        {"the canvas uncovered",
         [&] {
             graphics->SetCovered(true);
             // A covered frame is not drawn. Uncovering is then the only change before the loop's
             // own check, so it alone must bring a draw.
             EXPECT_FALSE(drawsNext()) << "covered";
             graphics->SetCovered(false);
         }},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_TRUE(drawsNext()) << c.what;
        EXPECT_FALSE(drawsNext()) << "still after " << c.what;
    }
    const long long drawn = graphics->FramesDrawn();
    // Counts as a drawn frame at once, without a step of the world.
    graphics->DrawKept();  // what goes over it changed
    EXPECT_EQ(graphics->FramesDrawn(), drawn + 1);
    // Without keeping (the desktop's window), every frame draws.
    graphics->SetKeepUnchanged(false);
    EXPECT_TRUE(drawsNext());
    EXPECT_TRUE(drawsNext());
}

// On a dense phone screen the 3D scene is drawn at no more pixels than the budget, however the
// screen turns; the level's own smaller scale stands.
TEST_F(RenderTest, APixelBudgetCapsTheRenderScale) {
    auto& device = static_cast<NullRenderDevice&>(graphics->Device());
    graphics->SetQualityLevel(1);
    EXPECT_EQ(graphics->RenderScale(), 1.0f) << "no budget";
    graphics->SetPixelBudget(1280 * 720);
    // The scale follows the square root of budget over pixels: 1920 x 1080 is 2.25 times 1280 x
    // 720, giving 1 / 1.5 = 0.667. At level 0 the smaller of 0.75 and the budget's scale is used,
    // not their product, hence 0.5 at 2560 x 1440. For 8000 x 8000 the root is 0.12, but the scale
    // stops at 0.25.
    const struct {
        glm::ivec2 screen;
        int level;
        float scale;
    } cases[] = {
        {{1280, 720}, 1, 1.0f},    {{2560, 1440}, 1, 0.5f}, {{1440, 2560}, 1, 0.5f},
        {{1920, 1080}, 1, 0.667f}, {{2560, 1440}, 0, 0.5f}, {{1280, 720}, 0, 0.75f},
        {{8000, 8000}, 1, 0.25f},
    };
    for (const auto& c : cases) {
        // The size is set before the level, and the scale is read without stepping a frame.
        device.SetDrawableSize(c.screen);
        graphics->SetQualityLevel(c.level);
        EXPECT_NEAR(graphics->RenderScale(), c.scale, 0.001f)
            << c.screen.x << "x" << c.screen.y << " at level " << c.level;
    }
}

// Builds its own world instead of using the fixture, because there Graphics is added before
// anything else. Here the camera and the box are enabled first, and both must still reach the
// frame; destroying the box later must take it out again.
TEST(RenderLateGraphics, PicksUpWhatWasEnabledBeforeIt) {
    World world;
    world.CreateObject("Camera")->AddComponent<Camera>();
    Object* box = world.CreateObject("Box");
    box->SetPosition({0, 0, 5});
    box->AddComponent<MeshRenderer>();
    auto* graphics =
        world.AddSystem(std::make_unique<Graphics>(std::make_unique<NullRenderDevice>()));
    world.Step(0.02f);
    ASSERT_EQ(graphics->LastFrame().cameraCount, 1u);
    EXPECT_EQ(graphics->LastFrame().cameras[0].opaque.size(), 1u);
    world.DestroyImmediate(box);
    world.Step(0.02f);
    EXPECT_TRUE(graphics->LastFrame().cameras[0].opaque.empty());
}

// Switching off only marks a renderer's place; the lists are compacted before the next frame
// and keep their order, so the first enabled light is still the one that lights the scene.
TEST_F(RenderTest, SwitchingThingsOffAndOnKeepsTheirOrder) {
    auto& device = static_cast<NullRenderDevice&>(graphics->Device());
    device.KeepCopies(true);
    AddCamera({0, 1, -5});
    Light* lights[3];
    for (int i = 0; i < 3; ++i) {
        lights[i] = world.CreateObject("Sun " + std::to_string(i))->AddComponent<Light>();
        // The red channel names the light: 0.1, 0.2 or 0.3 in the frame tells which of the three
        // was picked.
        lights[i]->color = glm::vec4(0.1f * static_cast<float>(i + 1), 0, 0, 1);
    }
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 300; ++i)
        boxes.push_back(AddMesh("Box", PrimitiveMesh::Box, {0, 0, 0.05f * static_cast<float>(i)}));
    world.Step(0.02f);
    EXPECT_FLOAT_EQ(graphics->LastFrame().lighting.lightColor.r, 0.1f);

    // Many switches between two frames, more than the list lets pile up.
    lights[0]->SetEnabled(false);
    // The first two rounds switch off every third box and the last switches all back on, so the
    // rounds leave nothing changed but many marked places. The loop after them takes out the even
    // ones, leaving 150 of 300.
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->SetEnabled(i % 3 != 0 || round == 2);
    for (std::size_t i = 0; i < boxes.size(); i += 2) boxes[i]->SetEnabled(false);
    world.Step(0.02f);
    EXPECT_FLOAT_EQ(graphics->LastFrame().lighting.lightColor.r, 0.2f) << "the second light";
    EXPECT_EQ(Drawn(*graphics, device).size(), 150u);
    EXPECT_EQ(Difference(Drawn(*graphics, device), ThereToDraw(world)), "");

    // The enabled lights are now the second, the third and then this one. With the second switched
    // off the third leads, giving 0.3; had the first light got its old place back, the frame would
    // show 0.1.
    lights[0]->SetEnabled(true);  // back at the end of the list
    lights[1]->SetEnabled(false);
    world.Step(0.02f);
    EXPECT_FLOAT_EQ(graphics->LastFrame().lighting.lightColor.r, 0.3f) << "the third light";
}

// ---------------------------------------------------------------- particles and lines

TEST_F(RenderTest, ParticlesEmitAtTheirRateLiveTheirLifeAndStop) {
    Object* o = world.CreateObject("Smoke");
    // Kept inactive while its fields are set, so that playing starts with these values when the
    // object is switched on.
    o->SetActive(false);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->rate = 10;
    ps->lifetime = 1.0f;
    ps->speed = 2.0f;
    ps->spread = 0.0f;
    ps->maxParticles = 8;
    o->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying());
    for (int i = 0; i < 5; ++i) world.Step(0.1f);  // half a second: 5 out
    EXPECT_EQ(ps->ParticleCount(), 5);
    // The oldest particle came out in the first step and moved in the four after it: 0.4 seconds
    // at speed 2 is 0.8 up. No spread means no sideways part.
    EXPECT_NEAR(ps->Particles().front().position.y, 2.0f * 0.4f, 1e-3f) << "straight up";
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    // At 10 a second and a life of one second about 10 would be alive, so the cap of 8 is what
    // holds the count here.
    EXPECT_EQ(ps->ParticleCount(), 8) << "capped at maxParticles";
    // Stopping ends the emission only; particles already out live on. That is why 11 steps follow,
    // 1.1 seconds, just over the lifetime.
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    for (int i = 0; i < 11; ++i) world.Step(0.1f);
    EXPECT_EQ(ps->ParticleCount(), 0) << "all lived out their lifetime";
    ps->Play();
    world.Step(0.1f);
    EXPECT_EQ(ps->ParticleCount(), 1);
    // Drawn as camera-facing quads: two triangles each.
    AddCamera({0, 0, -5});
    world.Step(0.1f);
    // Sprites are counted in vertices: the step after Play gave one particle and this one a
    // second, so two quads of six vertices each.
    EXPECT_EQ(graphics->LastFrame().cameras[0].sprites.size(), 6u * 2u);
}

TEST_F(RenderTest, LineIndicesAreChecked) {
    auto* line = world.CreateObject("Line")->AddComponent<LineRenderer>();
    line->SetPositions({{0, 0, 0}, {0, 0, 1}});
    LogCapture log;
    // The line has two points, so 2 is one past the end. This call and the two after it must each
    // log once and leave the points as they were.
    line->SetPosition(2, {1, 1, 1});
    line->SetPosition(-1, {1, 1, 1});
    line->SetPositionCount(-3);
    EXPECT_EQ(log.Count("LineRenderer"), 3);
    EXPECT_EQ(line->PositionCount(), 2);
    line->useWorldSpace = false;
    line->GetObject().SetPosition({5, 0, 0});
    // With world space off, the object's position is added to the stored point: (0, 0, 1) becomes
    // (5, 0, 1).
    EXPECT_EQ(line->WorldPosition(1), glm::vec3(5, 0, 1));
    AddCamera({0, 3, -5});
    world.Step(0.02f);
    // Two points make one segment, drawn as one quad: two triangles, six vertices.
    EXPECT_EQ(graphics->LastFrame().cameras[0].sprites.size(), 6u);
}

}  // namespace
}  // namespace furrow::test
