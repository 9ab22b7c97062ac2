/*
 * Switches particle objects on and off as things cross trigger volumes. The ocean trigger passes
 * its events through the IOcean interface to whatever entered, so it needs no knowledge of the
 * concrete type, while a tyre picks its effect from the tag of the volume it touches. Both kinds
 * of effect are hidden on the first run.
 */
#include "farming/WaterEffects.h"

#include "farming/FarmingDetail.h"
#include "platform/physics/Collider.h"
#include "platform/render/Graphics.h"

namespace furrow {

using farming_detail::Show;

void OceanEffector::OnFirstRun() {
    Show(oceanParticles, false);
}

void OceanEffector::OnOceanEnter() {
    Show(oceanParticles, true);
}

void OceanEffector::OnOceanExit() {
    Show(oceanParticles, false);
}

void OceanInteractor::OnTriggerEnter(Collider* other) {
    // A null collider yields a null interface, so one test covers both cases.
    if (auto* ocean = other ? other->GetObject().GetComponent<IOcean>() : nullptr)
        ocean->OnOceanEnter();
}

void OceanInteractor::OnTriggerLeave(Collider* other) {
    if (auto* ocean = other ? other->GetObject().GetComponent<IOcean>() : nullptr)
        ocean->OnOceanExit();
}

void TyreWaterEffect::OnFirstRun() {
    Show(waterParticlesGO, false);
    Show(offroadParticlesGO, false);
}

void TyreWaterEffect::OnTriggerEnter(Collider* other) {
    Switch(other, true);
}

void TyreWaterEffect::OnTriggerLeave(Collider* other) {
    Switch(other, false);
}

// Weak devices skip the spray; without a renderer there is nothing to show it either.
void TyreWaterEffect::Switch(const Collider* other, bool on) {
    const Graphics* graphics = GetWorld().GetSystem<Graphics>();
    // Read at each crossing, so a change of quality counts from the next one.
    if (!graphics || graphics->QualityLevel() == 0 || !other) return;
    if (other->GetObject().CompareTag("Water"))
        Show(waterParticlesGO, on);
    else if (other->GetObject().CompareTag("Offroad"))
        Show(offroadParticlesGO, on);
}

}  // namespace furrow
