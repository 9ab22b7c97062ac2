/*
 * Tracks enabled vehicles and vehicle cameras in two lists ordered by enabling, plus one active
 * reference for either kind. The enable and disable calls keep the lists current and choose the
 * active entry; a vehicle change goes through SetActivePlayerVehicle, which raises the shared
 * event, while a camera change is silent. References can go empty when their object dies, so the
 * lists are pruned as they are updated and readers skip empty entries.
 */
#include "platform/vehicle/VehicleSceneRegistry.h"

#include <algorithm>
#include <memory>

#include "platform/render/Camera.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleInputs.h"

namespace furrow {
namespace {

// The latest live entry, or none.
template <class T>
Ref<T> Latest(std::vector<Ref<T>>& list) {
    // Dead entries go first; otherwise back() could return an empty reference while an older live
    // camera still exists.
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
    return list.empty() ? Ref<T>() : list.back();
}

}  // namespace

VehicleSceneRegistry& VehicleSceneRegistry::Of(World& world) {
    if (auto* r = world.GetSystem<VehicleSceneRegistry>()) return *r;
    auto* r = world.AddSystem(std::make_unique<VehicleSceneRegistry>());
    // ActiveMainCamera is given no world, so the registry remembers it here, before a caller can
    // see the new system.
    r->world_ = &world;
    return *r;
}

StaticEvent& VehicleSceneRegistry::OnVehicleChanged() {
    // One event serves the whole process, so listeners hear changes from every world's registry.
    static StaticEvent event;
    return event;
}

VehicleController* VehicleSceneRegistry::ActivePlayerVehicle() const {
    return activeVehicle_.Get();
}

VehicleCamera* VehicleSceneRegistry::ActivePlayerCamera() const {
    return activeCamera_.Get();
}

Camera* VehicleSceneRegistry::ActiveMainCamera() const {
    if (VehicleCamera* rig = activeCamera_.Get())
        if (Camera* c = rig->GetObject().GetComponentInChildren<Camera>()) return c;
    return world_ ? Camera::Main(*world_) : nullptr;
}

std::vector<VehicleController*> VehicleSceneRegistry::Vehicles() const {
    std::vector<VehicleController*> out;
    for (const auto& v : vehicles_)
        if (VehicleController* c = v.Get()) out.push_back(c);
    return out;
}

void VehicleSceneRegistry::SetActivePlayerVehicle(VehicleController* vehicle) {
    // Setting the same vehicle again returns before the event, so listeners are not told of a
    // change that did not happen.
    if (activeVehicle_ == Ref<VehicleController>(vehicle)) return;
    // The reference is stored before the event, so a listener that asks for the active vehicle
    // gets the new one.
    activeVehicle_ = vehicle;
    OnVehicleChanged().Raise();
}

void VehicleSceneRegistry::SetActivePlayerCamera(VehicleCamera* camera) {
    activeCamera_ = camera;
}

void VehicleSceneRegistry::SceneUnloading(World& world) {
    VehicleInputs::Of(world) = VehicleInputs{};
}

void VehicleSceneRegistry::VehicleEnabled(VehicleController& vehicle) {
    // Removing an earlier entry of the same vehicle avoids duplicates and moves it to the end, so
    // enabling it again makes it the latest.
    std::erase_if(vehicles_, [&](const Ref<VehicleController>& r) { return !r || r == &vehicle; });
    vehicles_.emplace_back(&vehicle);
    if (vehicle.isPlayerVehicle) SetActivePlayerVehicle(&vehicle);
}

void VehicleSceneRegistry::VehicleDisabled(VehicleController& vehicle) {
    // The leaving vehicle must be out of the list before the search below, or it could be chosen
    // as its own successor.
    std::erase_if(vehicles_, [&](const Ref<VehicleController>& r) { return !r || r == &vehicle; });
    if (activeVehicle_.Get() != &vehicle) return;
    VehicleController* next = nullptr;
    // Searches from the latest backwards and skips vehicles that are not the player's. With player
    // vehicles A and B and then a plain vehicle C enabled, disabling B passes over C and picks A;
    // with no match, next stays null and the active vehicle is cleared.
    for (auto it = vehicles_.rbegin(); it != vehicles_.rend() && !next; ++it)
        if (VehicleController* c = it->Get(); c && c->isPlayerVehicle) next = c;
    SetActivePlayerVehicle(next);
}

void VehicleSceneRegistry::CameraEnabled(VehicleCamera& camera) {
    std::erase_if(cameras_, [&](const Ref<VehicleCamera>& r) { return !r || r == &camera; });
    cameras_.emplace_back(&camera);
    activeCamera_ = &camera;
}

void VehicleSceneRegistry::CameraDisabled(VehicleCamera& camera) {
    std::erase_if(cameras_, [&](const Ref<VehicleCamera>& r) { return !r || r == &camera; });
    if (activeCamera_.Get() == &camera) activeCamera_ = Latest(cameras_);
}

}  // namespace furrow
