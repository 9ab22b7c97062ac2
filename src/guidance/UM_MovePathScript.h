#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "core/Gizmos.h"
#include "core/MovePathUpdateManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Events.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"

namespace furrow {

// A path of waypoints: the objects below it, as stored with the scene.
class UM_EditorPath : public Component, public IDrawsGizmos {
public:
    FURROW_FIELDS(UM_EditorPath);
    FURROW_FIELD(glm::vec4, rayColor){1.0f};            // colour of the path in the debug overlay
    FURROW_FIELD(std::vector<Ref<Object>>, path_objs);  // the waypoints in order
    FURROW_FIELD(std::vector<Ref<Object>>, theArray);   // scratch of the overlay view

    void OnDrawGizmos(GizmoDraw& draw) const override;
};

// Moves its object along a path on the shared update tick (every third frame by default), so
// it covers about speed / interval metres a second; loops unless it stops at the end.
class UM_MovePathScript : public Component, public IUpdateable {
public:
    FURROW_FIELDS(UM_MovePathScript);
    FURROW_FIELD(Ref<UM_EditorPath>, PathFollow);  // required: the path followed
    FURROW_FIELD(int, currentWayPointID) = 0;      // the waypoint approached
    FURROW_FIELD(float, speed) = 1.0f;             // metres per second of frame time, per tick
    FURROW_FIELD(float, reachDisance) = 1.0f;   // metres: a waypoint counts as reached within this
    FURROW_FIELD(float, rotationSpeed) = 5.0f;  // turning, as a fraction per second of frame time
    FURROW_FIELD(bool, disableOnEnd) = false;   // stop at the end instead of starting over

    void UpdateMe() override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    Subscription onUpdate_;
    std::uint32_t reported_ = 0;
};

}  // namespace furrow
