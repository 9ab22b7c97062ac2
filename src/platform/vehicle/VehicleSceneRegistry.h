#pragma once

#include <vector>

#include "platform/engine/Events.h"
#include "platform/engine/Ref.h"
#include "platform/engine/World.h"

namespace furrow {

class Camera;
class VehicleCamera;
class VehicleController;

// Which vehicle the player drives and which camera follows it, for one world. Vehicles and
// vehicle cameras announce themselves when enabled; the most recently enabled player vehicle
// (and camera) is the active one, and when it goes the one enabled before it takes over.
class VehicleSceneRegistry final : public WorldSystem {
public:
    // The registry of the world, made on first use.
    static VehicleSceneRegistry& Of(World& world);
    // Raised after the active player vehicle changed (to another one or to none).
    static StaticEvent& OnVehicleChanged();

    VehicleController* ActivePlayerVehicle() const;
    VehicleCamera* ActivePlayerCamera() const;
    // The camera that renders the active player camera (on its object or below it); without
    // one, the world's main camera. Null when there is none.
    Camera* ActiveMainCamera() const;
    // Enabled vehicles, in the order they were enabled.
    std::vector<VehicleController*> Vehicles() const;

    // Makes this vehicle the player's (null: none); raises OnVehicleChanged when it changes.
    void SetActivePlayerVehicle(VehicleController* vehicle);
    void SetActivePlayerCamera(VehicleCamera* camera);

    // The controls go back to rest: what the old scene's widgets held must not drive the next.
    void SceneUnloading(World& world) override;

private:
    friend class VehicleController;
    friend class VehicleCamera;
    void VehicleEnabled(VehicleController& vehicle);
    void VehicleDisabled(VehicleController& vehicle);
    void CameraEnabled(VehicleCamera& camera);
    void CameraDisabled(VehicleCamera& camera);

    World* world_ = nullptr;
    std::vector<Ref<VehicleController>> vehicles_;
    std::vector<Ref<VehicleCamera>> cameras_;
    Ref<VehicleController> activeVehicle_;
    Ref<VehicleCamera> activeCamera_;
};

}  // namespace furrow
