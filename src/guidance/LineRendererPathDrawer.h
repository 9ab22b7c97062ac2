#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "core/Gizmos.h"
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"
#include "platform/render/Material.h"

namespace furrow {

class LineRenderer;

// A guidance line drawn a little above its path points, leading the player (the farmer or the
// vehicle) to the next goal. A point the player comes within reach of, and every point before
// it, is pulled onto the player, so the line starts at the player and shows only the way ahead;
// reaching the last point can switch the line off. The colour can pulse white to grey.
class LineRendererPathDrawer : public Component, public IDrawsGizmos {
public:
    FURROW_FIELDS(LineRendererPathDrawer);
    LineRendererPathDrawer();

    FURROW_FIELD(Ref<Object>, player);  // followed; empty: chosen when the line becomes active
    // Choose the vehicle (else the farmer) when empty
    FURROW_FIELD(bool, useVehicleTransform) = false;
    FURROW_FIELD(bool, blinkPath) = false;     // pulse the colour
    FURROW_FIELD(bool, disableOnEnd) = false;  // switch the line's object off at the last point
    FURROW_FIELD(Ref<LineRenderer>, lineRenderer);  // required: the polyline drawn
    FURROW_FIELD(float, PathHeightOffset) = 0.0f;   // metres above each point (world up)
    FURROW_FIELD(float, distance) = 2.0f;           // metres: reach distance
    FURROW_FIELD(glm::vec4, rayColor){1.0f};        // colour of the path in the debug overlay
    // The path points in order, as stored with the scene
    FURROW_FIELD(std::vector<Ref<Object>>, points_objs);
    FURROW_FIELD(std::vector<Ref<Object>>, points);  // scratch of the overlay view
    FURROW_FIELD(float, pingPongDuration) = 1.0f;    // seconds of one half of the pulse
    FURROW_FIELD(Material, material);                // the line's own look, taken on activation
    FURROW_FIELD(float, lerp) = 0.0f;                // current blend of the pulse, 0..1
    FURROW_FIELD(int, updateRate) = 3;  // the line updates on every updateRate-th frame

    // Makes the list the path and sizes the line for it.
    void SetUpLine(std::vector<Ref<Object>> list);

    // The path through its point objects, with a sphere at each point after the first.
    void OnDrawGizmos(GizmoDraw& draw) const override;

protected:
    void OnEnabled() override;
    void OnFrame() override;

private:
    void SetupUpdateRate();
    void ReachPoint(int i);
    Sequence MaterialBlinker();

    std::uint32_t reported_ = 0;
};

// The active descendants of a path object at any depth, in hierarchy order, itself excluded:
// the points of a guidance line or the waypoints of a mover's path.
std::vector<Object*> PathPoints(const Object& path);

// Draws a path the way the overlay shows both kinds: lines between points, a sphere of 0.3 m
// around each point after the first.
void DrawPath(GizmoDraw& draw, const std::vector<Object*>& points, const glm::vec4& color);

}  // namespace furrow
