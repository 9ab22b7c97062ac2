// The GL renderer in a real window, under a virtual X server (see with-xvfb.sh): quality
// levels change what GL has set up, draws are counted as issued and keep their own looks, the
// sandbox screenshot shows the ground, the sky, each side and the interface where they belong,
// and a scripted tap on its button changes the text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "platform/backend/sdl_gl/GlRenderDevice.h"
#include "platform/backend/sdl_gl/SdlWindow.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneFile.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Image.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Ui.h"
#include "support/Registration.h"

namespace furrow::test {
namespace {

bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

class RenderGlTest : public ::testing::Test {
protected:
    void SetUp() override { Open(false); }
    void Open(bool gles) {
        if (!HasDisplay()) GTEST_SKIP() << "needs a display: run through tests/render/with-xvfb.sh";
        Log::SetEchoToStderr(false);
        std::string error;
        WindowOptions options;
        options.hidden = true;
        options.vsync = false;
        options.gles = gles;
        window = SdlWindow::Open(options, &error);
        ASSERT_TRUE(window) << error;
        auto device = GlRenderDevice::Create(*window, &error);
        ASSERT_TRUE(device) << error;
        world = std::make_unique<World>(std::make_shared<Assets>("."));
        test::RegisterOnce({&RegisterRenderTypes});
        RegisterRenderLoaders(world->GetAssets());
        graphics = world->AddSystem(std::make_unique<Graphics>(std::move(device)));

        Object* eye = world->CreateObject("Camera");
        eye->SetPosition({13, 30, -10});
        eye->SetEulerAngles({60, 0, 0});
        eye->AddComponent<Camera>();
        world->CreateObject("Sun")->AddComponent<Light>()->GetObject().SetEulerAngles({50, 30, 0});
        Object* ground = world->CreateObject("Ground");
        ground->SetPosition({13, 0, 13});
        ground->SetLocalScale({4, 1, 4});
        ground->AddComponent<MeshRenderer>()->SetMesh(PrimitiveMesh::Plane);
        for (int z = 0; z < 26; ++z)
            for (int x = 0; x < 26; ++x) {
                Object* cell = world->CreateObject("Cell");
                cell->SetPosition({x, 0.05f, z});
                cell->SetLocalScale({0.9f, 0.1f, 0.9f});
                cell->AddComponent<MeshRenderer>()->SetColor({0.4f, 0.3f, 0.2f, 1.0f});
            }
    }
    void TearDown() override {
        world.reset();  // the device's GL objects go before the context
        window.reset();
    }

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<World> world;
    Graphics* graphics = nullptr;
};

TEST_F(RenderGlTest, QualityLevelsChangeShadowMapAndMultisamplingAtRunTime) {
    struct Case {
        int level;
        int shadowMap;
        int samples;
        float scale;
    };
    const glm::ivec2 drawable = window->DrawableSize();
    for (const Case& c : {Case{0, 0, 0, 0.75f}, Case{2, 2048, 4, 1.0f}, Case{1, 1024, 0, 1.0f},
                          Case{2, 2048, 4, 1.0f}, Case{0, 0, 0, 0.75f}}) {
        graphics->SetQualityLevel(c.level);
        world->Step(0.02f);
        const DeviceState s = graphics->Device().State();
        EXPECT_EQ(s.shadowMapSize, c.shadowMap) << "level " << c.level;
        EXPECT_EQ(s.samples, c.samples) << "level " << c.level;
        EXPECT_EQ(s.sceneSize, glm::ivec2(glm::round(glm::vec2(drawable) * c.scale)))
            << "level " << c.level;
        EXPECT_EQ(s.sceneTarget, c.samples > 0 || c.scale != 1.0f)
            << "level " << c.level << ": no target and blit unless scale or samples ask";
        EXPECT_EQ(graphics->AntiAliasing(), c.samples);
    }
}

TEST_F(RenderGlTest, AFieldOfCellsIsAFewInstancedDraws) {
    graphics->SetQualityLevel(2);
    world->Step(0.02f);
    const FrameStats counted = CountFrame(graphics->LastFrame());
    EXPECT_EQ(graphics->Stats().drawCalls, counted.drawCalls);
    EXPECT_EQ(graphics->Stats().triangles, counted.triangles);
    EXPECT_EQ(graphics->Stats().drawCalls, 4) << "cells and ground, each drawn and shadowed once";
    EXPECT_GE(graphics->Stats().triangles, 676LL * 12 * 2);
}

// The shadows of what stands still, kept in a map of their own with what moves drawn over a copy
// of it, look as they do drawn afresh with everything else.
TEST_F(RenderGlTest, KeptShadowsLookAsShadowsDrawnAfresh) {
    auto picture = [&](int frames) {
        graphics->SetQualityLevel(1);
        Object* tower = world->CreateObject("Tower");
        tower->SetPosition({10, 2, 12});
        tower->SetLocalScale({1, 4, 1});
        tower->AddComponent<MeshRenderer>();
        Object* ball = world->CreateObject("Ball");
        ball->AddComponent<MeshRenderer>()->SetMesh(PrimitiveMesh::Sphere);
        for (int i = 0; i < frames; ++i) {
            ball->SetPosition({15.0f - 0.2f * static_cast<float>(frames - 1 - i), 1.5f, 10.0f});
            world->Step(0.02f);
        }
        return graphics->Device().ReadPixels();
    };
    const auto kept = picture(8);
    ASSERT_EQ(graphics->LastFrame().cameras[0].staticShadows, StaticShadows::Reuse);
    ASSERT_TRUE(kept);
    TearDown();
    Open(false);
    const auto fresh = picture(1);
    ASSERT_EQ(graphics->LastFrame().cameras[0].staticShadows, StaticShadows::Draw);
    ASSERT_TRUE(fresh);
    ASSERT_EQ(kept->rgba.size(), fresh->rgba.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < kept->rgba.size(); ++i)
        differing += kept->rgba[i] != fresh->rgba[i];
    EXPECT_EQ(differing, 0u);
}

// Draws one after another keep their own texture, tiling and lighting, though the renderer sets
// only what differs from the draw before: slabs of striped and checked looks side by side.
TEST_F(RenderGlTest, EachDrawKeepsItsOwnLook) {
    auto texture = [](Texture::Kind kind, float scale, const char* name) {
        auto t = std::make_shared<Texture>();
        t->kind = kind;
        t->scale = scale;
        t->colorA = {0.5f, 0.5f, 0.5f, 1.0f};
        std::string error;
        EXPECT_TRUE(t->Generate(&error)) << error;
        return Asset<Texture>{t, name};
    };
    const Asset<Texture> stripes = texture(Texture::Kind::Stripes, 2, "stripes");
    const Asset<Texture> checker = texture(Texture::Kind::Checker, 4, "checker");
    struct Slab {
        float x;
        Asset<Texture> texture;
        glm::vec2 tiling;
        bool unlit;
    };
    const Slab looks[] = {{4, stripes, {1, 1}, false},
                          {10, stripes, {5, 5}, false},
                          {16, checker, {1, 1}, true},
                          {22, checker, {1, 1}, false}};
    std::vector<Object*> slabs;
    for (const Slab& s : looks) {
        auto m = std::make_shared<Material>();
        m->mainTexture = s.texture;
        m->tiling = s.tiling;
        m->unlit = s.unlit;
        Object* slab = world->CreateObject("Slab");
        slab->SetPosition({s.x, 1, 8});
        slab->SetLocalScale({5, 0.2f, 5});
        slab->AddComponent<MeshRenderer>()->SetMaterial(
            Asset<Material>{m, "slab" + std::to_string(slabs.size())});
        slabs.push_back(slab);
    }
    graphics->SetQualityLevel(0);
    auto picture = [&](int shown) {  // -1: all, -2: none
        for (std::size_t i = 0; i < slabs.size(); ++i)
            slabs[i]->SetActive(shown == -1 || static_cast<int>(i) == shown);
        for (int f = 0; f < 2; ++f) world->Step(0.02f);
        auto image = graphics->Device().ReadPixels();
        EXPECT_TRUE(image);
        return image ? *image : Image{};
    };
    const Image all = picture(-1), none = picture(-2);
    ASSERT_EQ(all.rgba.size(), none.rgba.size());
    struct Seen {
        int covered = 0, edges = 0;
        double light = 0;
    };
    std::vector<Seen> seen;
    for (int i = 0; i < 4; ++i) {
        const Image alone = picture(i);  // where the slab is: what it changes
        ASSERT_EQ(alone.rgba.size(), all.rgba.size());
        auto on = [&](int x, int y) {
            return !std::equal(alone.At(x, y), alone.At(x, y) + 3, none.At(x, y));
        };
        Seen s;
        for (int y = 0; y < all.height; ++y)
            for (int x = 1; x < all.width; ++x) {
                if (!on(x, y)) continue;
                ++s.covered;
                s.light += all.At(x, y)[1];
                s.edges += on(x - 1, y) && std::abs(all.At(x, y)[1] - all.At(x - 1, y)[1]) > 40;
            }
        ASSERT_GT(s.covered, 1000) << "slab " << i << " is in view";
        s.light /= s.covered;
        seen.push_back(s);
    }
    for (int i = 0; i < 4; ++i) EXPECT_GT(seen[i].edges, 20) << "slab " << i << " has its texture";
    EXPECT_GT(seen[1].edges * seen[0].covered, 3 * seen[0].edges * seen[1].covered)
        << "five times the stripes";
    EXPECT_GT(std::abs(seen[2].light - seen[3].light), 5.0) << "unlit beside lit";
}

// The same shaders and targets on a GLES 3.0 context, as a phone has.
TEST_F(RenderGlTest, EveryQualityLevelRendersWithoutErrorsOnGles3) {
    TearDown();
    LogCapture log;
    Open(true);
    ASSERT_TRUE(graphics);
    const auto& gl = static_cast<GlRenderDevice&>(graphics->Device());
    ASSERT_NE(gl.Description().find("OpenGL ES"), std::string::npos) << gl.Description();
    for (int level : {0, 1, 2}) {
        graphics->SetQualityLevel(level);
        world->Step(0.02f);
        EXPECT_EQ(graphics->Device().State().samples, graphics->AntiAliasing());
    }
    EXPECT_EQ(graphics->Stats().drawCalls, 4);
    EXPECT_FALSE(log.Contains("GL error")) << log.Lines().back();
    EXPECT_FALSE(log.Contains("incomplete"));
}

TEST_F(RenderGlTest, ClosingTheWindowQuitsTheWorld) {
    world->AddSystem(std::make_unique<SdlEvents>());
    world->Step(0.02f);
    EXPECT_FALSE(world->QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;  // what SDL sends when the last window's close button is pressed
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    world->Step(0.02f);
    EXPECT_TRUE(world->QuitRequested());
}

// ---------------------------------------------------------------- the sandbox, end to end

struct Counts {
    int total = 0;
    int n = 0;
    glm::dvec3 sum{0.0};
    void Add(const std::uint8_t* p, bool match) {
        ++total;
        if (!match) return;
        ++n;
        sum += glm::dvec3(p[0], p[1], p[2]);
    }
    double Share() const { return total ? static_cast<double>(n) / total : 0.0; }
    glm::dvec3 Mean() const { return n ? sum / static_cast<double>(n) : glm::dvec3(0.0); }
};

// Window pixels, x right and y down, from x0,y0 up to (not including) x1,y1.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Where the sandbox canvas puts its elements in the runner's 1280x720 window, from the layout
// itself rather than numbers copied from it.
std::map<std::string, PixelRect> SandboxCanvasLayout() {
    test::RegisterOnce({&RegisterUiTypes});
    World world(std::make_shared<Assets>(std::string(FURROW_SOURCE_DIR) + "/assets"));
    auto* ui = world.AddSystem(std::make_unique<UiSystem>(world.GetAssets().Root()));
    ui->SetScreenSize({1280, 720});
    std::vector<std::string> errors;
    const Prefab prefab = world.GetAssets().LoadPrefab("ui/sandbox-canvas.prefab.json", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    if (!errors.empty() || !Instantiate(world, prefab)) return {};
    world.Step(1.0f / 60.0f);
    std::map<std::string, PixelRect> rects;
    for (const char* name : {"Button", "Status"}) {
        const Object* o = world.FindObject(name);
        if (!o) continue;
        const UiRect r = o->GetComponent<RectTransform>()->ScreenRect();
        rects[name] = {
            static_cast<int>(std::ceil(r.min.x)), static_cast<int>(std::ceil(720 - r.max.y)),
            static_cast<int>(std::floor(r.max.x)), static_cast<int>(std::floor(720 - r.min.y))};
    }
    return rects;
}

// Runs the sandbox in a window for a dozen frames of fixed length and reads the last one.
std::optional<Image> RunSandbox(const std::filesystem::path& dir, const std::string& name,
                                int quality, const std::string& extra = "") {
    const auto png = dir / (name + ".png");
    const std::string command =
        std::string("'") + FURROW_EXE + "' --frames 12 --fixed-dt 0.0166 --quality " +
        std::to_string(quality) + " --scene-file scenes/sandbox.scene.json --assets '" +
        FURROW_SOURCE_DIR + "/assets' --data-dir '" + dir.string() + "' --screenshot '" +
        png.string() + "' " + extra;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string error;
    auto image = ReadImageFile(png, &error);
    EXPECT_TRUE(image) << error;
    if (image) {
        EXPECT_EQ(image->width, 1280);
        EXPECT_EQ(image->height, 720);
        if (image->width != 1280 || image->height != 720) return std::nullopt;
    }
    return image;
}

class RenderScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "needs a display: run through tests/render/with-xvfb.sh";
        Log::SetEchoToStderr(false);
        dir = std::filesystem::temp_directory_path() /
              ("furrow-screenshot-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        layout = SandboxCanvasLayout();
        ASSERT_EQ(layout.size(), 2u);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::map<std::string, PixelRect> layout;
};

TEST_F(RenderScreenshot, SandboxShowsGroundSkyBothSidesAndTheButtonAtQualityLowAndHigh) {
    for (int quality : {0, 2}) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        auto image = RunSandbox(dir, "sandbox-q" + std::to_string(quality), quality);
        ASSERT_TRUE(image);

        // The lower half is mostly lit grass, around the tractor and the driving controls: its
        // texture (0.30..0.40, 0.52..0.63, 0.18..0.24) times ambient plus sun, about 1.1 here.
        Counts grass;
        for (int y = 360; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                const std::uint8_t* p = image->At(x, y);
                grass.Add(p, p[1] > p[0] + 30 && p[1] > p[2] + 60);
            }
        EXPECT_GT(grass.Share(), 0.6);
        const glm::dvec3 mean = grass.Mean();
        EXPECT_NEAR(mean.r, 98, 20);
        EXPECT_NEAR(mean.g, 161, 20);
        EXPECT_NEAR(mean.b, 58, 20);

        // The top rows are the camera's clear colour (0.55, 0.72, 0.90).
        Counts sky;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 1280; ++x) {
                const std::uint8_t* p = image->At(x, y);
                sky.Add(p, std::abs(p[0] - 140) <= 3 && std::abs(p[1] - 184) <= 3 &&
                               std::abs(p[2] - 230) <= 3);
            }
        EXPECT_GT(sky.Share(), 0.99);

        // The red barn stands at +X, the blue silo at -X: right and left of the tractor, in a
        // band clear of the interface.
        int redLeft = 0, redRight = 0, blueLeft = 0, blueRight = 0;
        for (int y = 150; y < 250; ++y)
            for (int x = 330; x < 1280; ++x) {
                const std::uint8_t* p = image->At(x, y);
                const bool right = x >= 640;
                if (p[0] > 110 && p[1] < 70 && p[2] < 70) ++(right ? redRight : redLeft);
                const bool sky =
                    std::abs(p[0] - 140) + std::abs(p[1] - 184) + std::abs(p[2] - 230) < 40;
                if (!sky && p[2] > p[0] + 80 && p[2] > p[1] + 40) ++(right ? blueRight : blueLeft);
            }
        EXPECT_GT(redRight, 2000);
        EXPECT_LT(redLeft, 20);
        EXPECT_GT(blueLeft, 2000);
        EXPECT_LT(blueRight, 20);

        // The button is drawn over the scene in its colour (0.16, 0.42, 0.86), round corners and
        // its white label aside.
        const PixelRect b = layout["Button"];
        Counts button;
        for (int y = b.y0 + 16; y < b.y1 - 16; ++y)
            for (int x = b.x0 + 16; x < b.x1 - 16; ++x) {
                const std::uint8_t* p = image->At(x, y);
                button.Add(p, std::abs(p[0] - 41) <= 3 && std::abs(p[1] - 107) <= 3 &&
                                  std::abs(p[2] - 219) <= 3);
            }
        EXPECT_GT(button.Share(), 0.7);
    }
}

// A tap scripted on the button's centre goes through the window's input path to the button,
// whose click changes the status text; the rest of the picture is the same frame.
TEST_F(RenderScreenshot, ATapOnTheSandboxButtonChangesTheStatusText) {
    const PixelRect b = layout["Button"];
    const std::string at =
        std::to_string((b.x0 + b.x1) / 2) + "," + std::to_string((b.y0 + b.y1) / 2);
    auto before = RunSandbox(dir, "untapped", 0);
    // A shot along the way is of its own frame, before the tap.
    const auto early = dir / "early.png";
    auto after =
        RunSandbox(dir, "tapped", 0, "--tap 4:" + at + " --shot '2:" + early.string() + "'");
    ASSERT_TRUE(before && after);
    std::string error;
    auto beforeTap = ReadImageFile(early, &error);
    ASSERT_TRUE(beforeTap) << error;
    auto differing = [&](const Image& one, const PixelRect& r) {
        int n = 0;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) {
                const std::uint8_t* p = one.At(x, y);
                const std::uint8_t* q = after->At(x, y);
                if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60) ++n;
            }
        return n;
    };
    EXPECT_GT(differing(*before, layout["Status"]), 300)
        << "\"Tap the button\" became \"Button pressed\"";
    EXPECT_EQ(differing(*before, {0, 360, 1280, 720}), 0) << "nothing else changed: the lower half";
    EXPECT_GT(differing(*beforeTap, layout["Status"]), 300) << "the shot is of frame 2";
}

}  // namespace
}  // namespace furrow::test
