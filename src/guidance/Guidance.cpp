/*
 * Binds text names to the members of the guidance line, the waypoint path and the waypoint mover,
 * so that the type registry can reach their fields and operations by name.
 */
#include "guidance/Guidance.h"

#include "guidance/LineRendererPathDrawer.h"
#include "guidance/UM_MovePathScript.h"
#include "platform/engine/Reflection.h"
#include "platform/render/LineRenderer.h"

namespace furrow {

void RegisterGuidanceTypes() {
    using L = LineRendererPathDrawer;
    // The strings are independent of the C++ identifiers: renaming a member leaves its registered
    // name as it was, and changing a string changes the name that data must use.
    RegisterType<L>("LineRendererPathDrawer")
        .Field("player", &L::player)
        .Field("useVehicleTransform", &L::useVehicleTransform)
        .Field("blinkPath", &L::blinkPath)
        .Field("disableOnEnd", &L::disableOnEnd)
        .Field("lineRenderer", &L::lineRenderer)
        .Field("PathHeightOffset", &L::PathHeightOffset)
        .Field("distance", &L::distance)
        .Field("rayColor", &L::rayColor)
        .Field("points_objs", &L::points_objs)
        .Field("points", &L::points)
        .Field("pingPongDuration", &L::pingPongDuration)
        .Field("material", &L::material)
        .Field("lerp", &L::lerp)
        .Field("updateRate", &L::updateRate);
    RegisterType<UM_EditorPath>("UM_EditorPath")
        .Field("rayColor", &UM_EditorPath::rayColor)
        .Field("path_objs", &UM_EditorPath::path_objs)
        .Field("theArray", &UM_EditorPath::theArray);
    using M = UM_MovePathScript;
    // UpdateMe is an operation as well as the handler of the shared update tick, so a call by name
    // moves the object one extra step.
    RegisterType<M>("UM_MovePathScript")
        .Field("PathFollow", &M::PathFollow)
        .Field("currentWayPointID", &M::currentWayPointID)
        .Field("speed", &M::speed)
        .Field("reachDisance", &M::reachDisance)
        .Field("rotationSpeed", &M::rotationSpeed)
        .Field("disableOnEnd", &M::disableOnEnd)
        .Op("UpdateMe", &M::UpdateMe);
}

}  // namespace furrow
