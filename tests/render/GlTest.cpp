// The GL renderer in a real window, under a virtual X server (see with-xvfb.sh): quality
// levels change what GL has set up, draws are counted as issued, and the sandbox screenshot
// shows the ground, the sky and each side where it belongs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/backend/sdl_gl/GlRenderDevice.h"
#include "platform/backend/sdl_gl/SdlWindow.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Image.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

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
        RegisterRenderTypes(world->GetAssets());
        graphics = world->AddSystem(std::make_unique<Graphics>(std::move(device)));

        Object* eye = world->CreateObject("Camera");
        eye->SetPosition({13, 30, -10});
        eye->SetEulerAngles({60, 0, 0});
        eye->AddComponent<Camera>();
        world->CreateObject("Sun")->AddComponent<Light>()->GetObject().SetEulerAngles({50, 30, 0});
        Object* ground = world->CreateObject("Ground");
        ground->SetPosition({13, 0, 13});
        ground->SetLocalScale({4, 1, 4});
        ground->AddComponent<MeshRenderer>()->mesh = PrimitiveMesh::Plane;
        for (int z = 0; z < 26; ++z)
            for (int x = 0; x < 26; ++x) {
                Object* cell = world->CreateObject("Cell");
                cell->SetPosition({x, 0.05f, z});
                cell->SetLocalScale({0.9f, 0.1f, 0.9f});
                cell->AddComponent<MeshRenderer>()->color = {0.4f, 0.3f, 0.2f, 1.0f};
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

TEST(RenderScreenshot, SandboxShowsGroundSkyAndBothSidesAtQualityLowAndHigh) {
    if (!HasDisplay()) GTEST_SKIP() << "needs a display: run through tests/render/with-xvfb.sh";
    const auto dir = std::filesystem::temp_directory_path() /
                     ("furrow-screenshot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (int quality : {0, 2}) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        const auto png = dir / ("sandbox-q" + std::to_string(quality) + ".png");
        const std::string command =
            std::string("'") + FURROW_EXE + "' --frames 20 --quality " + std::to_string(quality) +
            " --scene-file scenes/sandbox.scene.json" + " --assets '" + FURROW_SOURCE_DIR +
            "/assets' --data-dir '" + dir.string() + "' --screenshot '" + png.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::string error;
        auto image = ReadImageFile(png, &error);
        ASSERT_TRUE(image) << error;
        ASSERT_EQ(image->width, 1280);
        ASSERT_EQ(image->height, 720);

        // The lower half is mostly lit grass: its texture (0.30..0.40, 0.52..0.63, 0.18..0.24)
        // times ambient plus sun, about 1.1 here.
        Counts grass;
        for (int y = 360; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                const std::uint8_t* p = image->At(x, y);
                grass.Add(p, p[1] > p[0] + 30 && p[1] > p[2] + 60);
            }
        EXPECT_GT(grass.Share(), 0.9);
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

        // The red barn stands at +X, the blue silo at -X: right and left of the picture.
        int redLeft = 0, redRight = 0, blueLeft = 0, blueRight = 0;
        for (int y = 230; y < 360; ++y)
            for (int x = 0; x < 1280; ++x) {
                const std::uint8_t* p = image->At(x, y);
                const bool right = x >= 640;
                if (p[0] > 110 && p[1] < 70 && p[2] < 70) ++(right ? redRight : redLeft);
                if (p[2] > p[0] + 80 && p[2] > p[1] + 40) ++(right ? blueRight : blueLeft);
            }
        EXPECT_GT(redRight, 2000);
        EXPECT_LT(redLeft, 20);
        EXPECT_GT(blueLeft, 2000);
        EXPECT_LT(blueRight, 20);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace furrow::test
