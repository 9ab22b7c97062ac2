#pragma once

#include "platform/engine/Events.h"
#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

// Something that does its per-tick work on the shared update tick.
class IUpdateable {
public:
    virtual ~IUpdateable() = default;
    virtual void UpdateMe() = 0;
};

// Raises the process-wide OnUpdate on every interval-th frame, so per-tick work runs at a
// fraction of the frame rate.
class MovePathUpdateManager : public Component {
public:
    FURROW_FIELDS(MovePathUpdateManager);
    MovePathUpdateManager() : Component(TickFrame) {}

    FURROW_FIELD(int, interval) = 3;  // frames between two ticks, >= 1

    static inline StaticEvent OnUpdate;

protected:
    void OnFrame() override;
};

void RegisterCoreTypes();

}  // namespace furrow
