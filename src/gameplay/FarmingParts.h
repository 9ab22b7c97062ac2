#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace furrow {

// The farming pieces a level holds, as the level session sees them. Farming builds on the
// session, so the session names only these bases; farming's ToolActivator and FarmInteraction
// derive from them.

// The level's implement pick-up point: the marker and trigger a farming level's start hides.
class ToolActivatorBase : public Component {
public:
    virtual Object* ParticleObj() const = 0;  // optional marker effect around the point
    virtual Object* Trigger() const = 0;      // optional; carries the pick-up trigger volume

protected:
    using Component::Component;
};

// The vehicle's side of farming, found on the vehicle at set-up; farming reads its implements
// through the session.
class FarmInteractionBase : public Component {
public:
    std::vector<Ref<Object>> farmingTools;  // implements mounted on this vehicle, inactive at first
    bool hasShown = false;                  // the field-entrance message has been shown

protected:
    using Component::Component;
};

}  // namespace furrow
