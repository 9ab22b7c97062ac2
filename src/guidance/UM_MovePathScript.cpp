/*
 * Steps an object towards one waypoint after another and turns it to face the way it is heading.
 * While enabled, the mover listens to a shared update event, and each tick UpdateMe looks up the
 * current waypoint, moves, turns and only then decides whether to go on to the next. The
 * waypoint's position is read anew on each tick, so a path that moves is followed.
 */
#include "guidance/UM_MovePathScript.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "core/ReportOnce.h"
#include "guidance/LineRendererPathDrawer.h"
#include "platform/engine/Log.h"

namespace furrow {

namespace {

enum Problem { kNoPath, kOutside };

glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    // Lands exactly on the target when the step would reach it, so there is no overshoot: 2 m away
    // with a step of 3 returns the target, 10 m away moves 3 m.
    if (length <= maxStep || length == 0.0f) return to;
    return from + d / length * maxStep;
}

}  // namespace

void UM_EditorPath::OnDrawGizmos(GizmoDraw& draw) const {
    DrawPath(draw, PathPoints(GetObject()), rayColor);
}

void UM_MovePathScript::OnEnabled() {
    // The listener holds a bare pointer to this component, so the subscription must not outlive
    // it; OnDisabled ends it.
    onUpdate_ = MovePathUpdateManager::OnUpdate.Listen([this] { UpdateMe(); });
}

void UM_MovePathScript::OnDisabled() {
    onUpdate_.Reset();
}

// The reach test uses the distance before this tick's move, so the index moves on one tick
// after the object came within reach.
void UM_MovePathScript::UpdateMe() {
    const UM_EditorPath* path = PathFollow.Get();
    if (!path || path->path_objs.empty())
        return ReportOnce(reported_, kNoPath, *this,
                          "UM_MovePathScript: PathFollow is not set or has no waypoints");
    const int count = static_cast<int>(path->path_objs.size());
    const Object* waypoint =
        currentWayPointID >= 0 && currentWayPointID < count
            ? path->path_objs[static_cast<std::size_t>(currentWayPointID)].Get()
            : nullptr;
    if (!waypoint)
        return ReportOnce(reported_, kOutside, *this,
                          "UM_MovePathScript: waypoint " + std::to_string(currentWayPointID) +
                              " of " + std::to_string(count) + " is not there");
    Object& self = GetObject();
    const glm::vec3 target = waypoint->Position();
    const glm::vec3 from = self.Position();
    const float d = glm::distance(from, target);
    const float dt = GetTime().DeltaTime();
    const glm::vec3 to = MoveTowards(from, target, speed * dt);
    self.SetPosition(to);
    // Standing on the waypoint leaves the heading as it is.
    const glm::vec3 look = target - to;
    if (glm::length(look) > 1e-5f) {
        const glm::vec3 dir = glm::normalize(look);
        // A heading that is almost vertical would be parallel to the usual up vector and leave the
        // rotation undefined, so z serves as up there.
        const glm::vec3 up = std::abs(dir.y) > 0.9999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::quat goal = glm::quatLookAtLH(dir, up);
        // The clamp stops a long tick from turning past the goal: 5 * 0.3 = 1.5 becomes 1, which
        // is the goal itself.
        self.SetRotation(
            glm::slerp(self.Rotation(), goal, std::clamp(rotationSpeed * dt, 0.0f, 1.0f)));
    }
    if (d <= reachDisance) ++currentWayPointID;
    // With 3 waypoints, reaching number 2 makes the index 3, which ends the path or wraps it to 0.
    if (currentWayPointID >= count) {
        if (disableOnEnd)
            SetEnabled(false);
        else
            currentWayPointID = 0;
    }
}

}  // namespace furrow
