#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace furrow {

class World;
class RenderDevice;
struct FrameStats;
class GlRenderDevice;
class Graphics;
class UiSystem;
class ImGuiLayer;
class SdlInputBridge;
class WebInputBridge;
#ifdef __EMSCRIPTEN__
class WebCanvas;
using GameWindow = WebCanvas;
#else
class SdlWindow;
using GameWindow = SdlWindow;
#endif

// Everything the game's frame needs, added to a world in the order their hooks must run:
// window events, input, interface, physics, animation, camera effects and services, audio,
// rendering. Headless when window is null.
class GameSystems {
public:
    // gizmos: the designers' overlay (paths, field layouts, markers) is drawn into each frame.
    GameSystems(World& world, const std::filesystem::path& dataDir, GameWindow* window,
                std::unique_ptr<RenderDevice> device, int quality, bool gizmos = false);
    ~GameSystems();
    GameSystems(const GameSystems&) = delete;
    GameSystems& operator=(const GameSystems&) = delete;

    Graphics& GetGraphics() const { return *graphics_; }
    UiSystem& Ui() const { return *ui_; }
    // Draws the interface over the frame (windowed only); call after World::Step. What it cost.
    FrameStats DrawInterface();

private:
    Graphics* graphics_ = nullptr;
    UiSystem* ui_ = nullptr;
#ifdef __EMSCRIPTEN__
    std::unique_ptr<WebInputBridge> bridge_;
#else
    std::unique_ptr<SdlInputBridge> bridge_;
#endif
    std::unique_ptr<ImGuiLayer> imgui_;
    std::uint64_t interfaceDrawn_ = 0;  // the fingerprint of the interface last drawn
};

}  // namespace furrow
