#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"

namespace furrow {

// Something that reacts to entering and leaving a body of water.
class IOcean {
public:
    virtual ~IOcean() = default;
    virtual void OnOceanEnter() = 0;
    virtual void OnOceanExit() = 0;
};

// Runs its particles while its object is in the water.
class OceanEffector : public Component, public IOcean {
public:
    FURROW_FIELDS(OceanEffector);
    FURROW_FIELD(Ref<Object>, oceanParticles);  // optional

    void OnOceanEnter() override;
    void OnOceanExit() override;

protected:
    void OnFirstRun() override;
};

// The trigger of a body of water: tells what enters and leaves it, when that implements IOcean.
class OceanInteractor : public Component {
protected:
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerLeave(Collider* other) override;
};

// Spray on a tyre in volumes tagged "Water", dust in volumes tagged "Offroad"; none at the
// lowest graphics quality.
class TyreWaterEffect : public Component {
public:
    FURROW_FIELDS(TyreWaterEffect);
    FURROW_FIELD(Ref<Object>, waterParticlesGO);    // optional
    FURROW_FIELD(Ref<Object>, offroadParticlesGO);  // optional

protected:
    void OnFirstRun() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerLeave(Collider* other) override;

private:
    void Switch(const Collider* other, bool on);
};

}  // namespace furrow
