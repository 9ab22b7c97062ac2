#include "app/GameSystems.h"

#include "app/GameWindow.h"
#include "app/GizmoOverlay.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backend/openal/OpenALBackend.h"
#include "platform/backend/sdl_gl/GlRenderDevice.h"
#include "platform/backend/sdl_gl/ImGuiLayer.h"
#ifdef __EMSCRIPTEN__
#include "platform/backend/web/WebInputBridge.h"
#else
#include "platform/backend/sdl_input/SdlInputBridge.h"
#endif
#include "platform/device/DeviceInfo.h"
#include "platform/device/Network.h"
#include "platform/device/Screen.h"
#include "platform/engine/Assets.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Graphics.h"
#include "platform/render/Texture.h"
#include "platform/services/Advertising.h"
#include "platform/services/Services.h"
#include "platform/ui/NoticeOverlay.h"
#include "platform/ui/UiSystem.h"

namespace furrow {
namespace {

// The house advertising's placeholders: banners at the top that carry the game's own news and
// a full-screen card while an interstitial is up. They only show; they never take a touch.
void DrawHouseAds(const Advertising& ads, const std::shared_ptr<const Texture>& tractor,
                  UiPainter& p) {
    const glm::vec2 screen = p.Rect().max;
    const float u = screen.y / 1080.0f;  // reference pixels to screen pixels
    const glm::vec4 panel{0.96f, 0.93f, 0.82f, 0.96f};
    const glm::vec4 ink{0.36f, 0.22f, 0.12f, 1.0f};
    TextStyle label;
    label.fontSize = 32.0f * u;
    label.fontStyle = FontStyle::Bold;
    label.alignment = TextAnchor::MiddleLeft;
    label.wrap = false;
    const glm::vec2 small{640.0f * u, 100.0f * u};
    auto banner = [&](UiRect r) {
        p.FillRect(r, panel, 8.0f * u);
        const float pad = 14.0f * u, side = r.max.y - r.min.y - 2.0f * pad;
        UiRect icon{{r.min.x + pad * 2.0f, r.min.y + pad},
                    {r.min.x + pad * 2.0f + side, r.max.y - pad}};
        if (tractor) p.FillTexture(icon, tractor, {0.0f, 0.0f, 1.0f, 1.0f}, ink);
        p.DrawText({{icon.max.x + pad * 1.5f, r.min.y}, r.max}, "New tractors in the garage!",
                   label, ink);
    };
    if (ads.IsBannerShowing(Banner::AdaptiveTop)) banner({{0.0f, screen.y - small.y}, screen});
    if (ads.IsBannerShowing(Banner::SmallTop))
        banner({{(screen.x - small.x) * 0.5f, screen.y - small.y},
                {(screen.x + small.x) * 0.5f, screen.y}});
    if (ads.IsBannerShowing(Banner::SmallTopLeft))
        banner({{0.0f, screen.y - small.y}, {small.x, screen.y}});
    if (ads.IsInterstitialShowing()) {
        p.FillRect({{0.0f, 0.0f}, screen}, {0.08f, 0.09f, 0.1f, 0.94f});
        TextStyle big = label;
        big.fontSize = 72.0f * u;
        big.alignment = TextAnchor::MiddleCenter;
        p.DrawText({{0.0f, 0.0f}, screen}, "Advertisement", big, {0.9f, 0.9f, 0.9f, 1.0f});
    }
}

}  // namespace

GameSystems::GameSystems(World& world, const std::filesystem::path& dataDir, GameWindow* window,
                         std::unique_ptr<RenderDevice> device, int quality, bool gizmos) {
    auto* gl = dynamic_cast<GlRenderDevice*>(device.get());
#ifdef __EMSCRIPTEN__
    if (window) {
        bridge_ =
            std::make_unique<WebInputBridge>(world, *window);  // adds Input, Screen, DeviceInfo
        if (gl) world.GetSystem<DeviceInfo>()->SetGraphicsDevice(gl->Description(), 0);
    } else {
#else
    if (window) {
        SdlEvents* events = world.AddSystem(std::make_unique<SdlEvents>());
        bridge_ = std::make_unique<SdlInputBridge>(world);  // adds Input, Screen, DeviceInfo
        bridge_->AttachWindow(window->Handle());
        events->AddListener(
            [bridge = bridge_.get()](const SDL_Event& e) { bridge->HandleEvent(e); });
        if (gl) world.GetSystem<DeviceInfo>()->SetGraphicsDevice(gl->Description(), 0);
    } else {
#endif
        world.AddSystem(std::make_unique<Input>());
        world.AddSystem(std::make_unique<Screen>());
        world.AddSystem(std::make_unique<DeviceInfo>());
    }
    ui_ = world.AddSystem(std::make_unique<UiSystem>(world.GetAssets().Root()));
    // Touches (y down) become interface pointers (y up), before the interface's own hook.
    Screen* screen = world.GetSystem<Screen>();
    UiSystem* ui = ui_;
    world.GetSystem<Input>()->AddLatchListener([ui, screen](const Input& input) {
        for (const Touch& t : input.Touches()) {
            PointerSample s;
            s.id = t.fingerId;
            s.position = {t.position.x, static_cast<float>(screen->Height()) - t.position.y};
            switch (t.phase) {
                case TouchPhase::Began:
                    s.phase = PointerSample::Phase::Down;
                    break;
                case TouchPhase::Moved:
                    s.phase = PointerSample::Phase::Move;
                    break;
                case TouchPhase::Ended:
                    s.phase = PointerSample::Phase::Up;
                    break;
                case TouchPhase::Cancelled:
                    s.phase = PointerSample::Phase::Cancel;
                    break;
                default:
                    continue;
            }
            ui->InjectPointer(s);
        }
        // The wheel over a list scrolls it; Tab, the arrows and Enter work the keyboard focus
        // where a screen allows it (the interface ignores them elsewhere).
        if (const float notches = input.MouseScrollNotches(); notches != 0.0f) {
            const glm::vec2 at = input.MousePosition();
            ui->InjectScroll({at.x, static_cast<float>(screen->Height()) - at.y}, notches);
        }
        using Nav = UiSystem::NavCommand;
        const bool shift = input.GetKey(Key::LeftShift) || input.GetKey(Key::RightShift);
        const std::pair<Key, Nav> keys[] = {{Key::Tab, shift ? Nav::Previous : Nav::Next},
                                            {Key::Left, Nav::Left},
                                            {Key::Right, Nav::Right},
                                            {Key::Up, Nav::Up},
                                            {Key::Down, Nav::Down},
                                            {Key::Enter, Nav::Submit}};
        for (const auto& [key, command] : keys)
            if (input.GetKeyDown(key)) ui->Navigate(command);
    });
    world.AddSystem(std::make_unique<PhysicsWorld>());
    world.AddSystem(std::make_unique<AnimationSystem>());
    AddDefaultServices(world, dataDir, window != nullptr);
#ifdef __EMSCRIPTEN__
    if (Network* network = world.GetSystem<Network>())
        network->SetProbe(WebInputBridge::BrowserReachability);
#endif
    if (Advertising* ads = world.GetSystem<Advertising>()) {
        std::vector<std::string> errors;  // no picture: the news goes without it
        std::shared_ptr<const Texture> tractor =
            world.GetAssets().Load<Texture>("ui/sprites/tractor.png", errors).ptr;
        ui_->AddOverlay([ads, tractor](UiPainter& p) { DrawHouseAds(*ads, tractor, p); });
    }
    AddNoticeOverlay(*ui_, world);
    world.AddSystem(OpenDeviceAudioSystem());
    graphics_ = world.AddSystem(std::make_unique<Graphics>(std::move(device), quality));
    if (gizmos) world.AddSystem(std::make_unique<GizmoOverlay>(*graphics_));
    if (window && gl) imgui_ = std::make_unique<ImGuiLayer>(*ui_, *gl);
}

GameSystems::~GameSystems() = default;

FrameStats GameSystems::DrawInterface() {
    if (!imgui_ || graphics_->Covered()) return {};
    if (!graphics_->KeepsUnchanged()) return imgui_->Draw();
    // Over a kept 3D picture, the interface is drawn only when it changed, and then the 3D
    // scene with it (the browser shows a frame whole or keeps the last one).
    const std::uint64_t digest = imgui_->Digest();
    if (!graphics_->Drew()) {
        if (digest == interfaceDrawn_) return {};
        graphics_->DrawKept();
    }
    const FrameStats drawn = imgui_->Draw();
    interfaceDrawn_ = digest;
    return drawn;
}

}  // namespace furrow
