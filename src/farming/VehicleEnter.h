#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"

namespace furrow {

class Animator;

// The vehicle's entry trigger: the farmer walking into it gets in, and the level moves on to
// the tool pick-up (its marker, trigger and first guidance line appear).
class VehicleEnter : public Component {
public:
    FURROW_FIELDS(VehicleEnter);
    FURROW_FIELD(Ref<Object>, driver);  // optional driver figure shown once the farmer is in

protected:
    void OnTriggerEnter(Collider* other) override;

private:
    std::uint32_t reported_ = 0;
};

// Takes animated objects (runaway animals, props) out of the level when they enter it.
class TractorDisabler : public Component {
public:
    FURROW_FIELDS(TractorDisabler);
    FURROW_FIELD(Ref<Animator>, m_Animator);  // the last one taken

protected:
    void OnTriggerEnter(Collider* other) override;
};

// Puts what enters it back at (0, 2, 0), upright. Acts only once the scene has set a target;
// afterwards target holds the last object reset.
class Reseter : public Component {
public:
    FURROW_FIELDS(Reseter);
    FURROW_FIELD(Ref<Object>, target);

protected:
    void OnTriggerEnter(Collider* other) override;
};

}  // namespace furrow
