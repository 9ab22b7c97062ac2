/*
 * Makes the service components known to the type registry and fills a world with default services.
 * Each default is added only where the lookup finds none, so a service put in earlier stays in
 * place.
 */
#include "platform/services/Services.h"

#include <memory>

#include "platform/device/Network.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/World.h"
#include "platform/services/Advertising.h"
#include "platform/services/Analytics.h"
#include "platform/services/ButtonShine.h"
#include "platform/services/CameraBlendRig.h"
#include "platform/services/CameraEffects.h"
#include "platform/services/CameraShaker.h"

namespace furrow {
namespace {
constexpr float kHouseInterstitialSeconds = 2.0f;  // long enough to be seen, short enough to skip
}

void RegisterServiceTypes() {
    RegisterType<CameraShaker>("CameraShaker").Op("StopShaking", &CameraShaker::StopShaking);
    RegisterType<VirtualCamera>("VirtualCamera");
    RegisterType<CameraBlendRig>("CameraBlendRig")
        .Op("SetDefaultBlend", &CameraBlendRig::SetDefaultBlend);
    RegisterType<ButtonShine>("ButtonShine")
        .Op("Play", &ButtonShine::Play)
        .Op("Stop", &ButtonShine::Stop);
}

void AddDefaultServices(World& world, const std::filesystem::path& dataDir, bool uiPresent) {
    if (!world.GetSystem<Network>()) world.AddSystem(std::make_unique<Network>());
    // Looked up and added as the Advertising interface, not as HouseAdvertising, since the game
    // asks for it by that type.
    if (!world.GetSystem<Advertising>())
        world.AddSystem<Advertising>(
            std::make_unique<HouseAdvertising>(uiPresent ? kHouseInterstitialSeconds : 0.0f));
    if (!world.GetSystem<Analytics>())
        world.AddSystem<Analytics>(std::make_unique<FileAnalytics>(dataDir / "analytics.jsonl"));
    // Needs no check, as In adds the system only when absent; doing it here also keeps that out of
    // another system's hook.
    CameraEffects::In(world);
}

}  // namespace furrow
