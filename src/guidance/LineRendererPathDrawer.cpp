/*
 * Keeps a polyline on its path points and drags the points the player has passed along with the
 * player. OnEnabled sets the update rate, picks whom to follow, sizes the line and starts the
 * colour sequence. After that OnFrame, on the frames the rate lets through, tests each point with
 * ReachPoint and copies its position into the line. Progress is held by the point objects
 * themselves, since reaching one moves it. PathPoints and DrawPath also serve the waypoint path's
 * overlay.
 */
#include "guidance/LineRendererPathDrawer.h"

#include <cmath>

#include "core/PrefKeys.h"
#include "core/ReportOnce.h"
#include "gameplay/GameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/render/LineRenderer.h"

namespace furrow {

namespace {

enum Problem { kNoLine, kBadRate };

// The triangle wave that rises from 0 to length and falls back, period 2 x length.
float PingPong(double t, float length) {
    const double period = 2.0 * length;
    // Brings t into one period. With length 1, t = 2.5 gives r = 0.5 and a result of 0.5 on the
    // way up; t = 1.5 also gives 0.5, on the way down. The length must be above 0, which
    // MaterialBlinker checks first.
    const double r = t - std::floor(t / period) * period;
    return static_cast<float>(length - std::abs(r - length));
}

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};

}  // namespace

std::vector<Object*> PathPoints(const Object& path) {
    std::vector<Object*> out;
    std::vector<const Object*> stack;
    // Children are pushed last first, so they are popped in hierarchy order, a parent before its
    // children.
    for (std::size_t i = path.ChildCount(); i-- > 0;) stack.push_back(path.Child(i));
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        // Dropped before its children are pushed, so an inactive object takes its whole subtree
        // out of the path.
        if (!o->ActiveInHierarchy()) continue;
        out.push_back(const_cast<Object*>(o));
        for (std::size_t i = o->ChildCount(); i-- > 0;) stack.push_back(o->Child(i));
    }
    return out;
}

void DrawPath(GizmoDraw& draw, const std::vector<Object*>& points, const glm::vec4& color) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        draw.Line(points[i - 1]->Position(), points[i]->Position(), color);
        draw.WireSphere(points[i]->Position(), 0.3f, color);
    }
}

LineRendererPathDrawer::LineRendererPathDrawer() : Component(TickFrame) {}

void LineRendererPathDrawer::SetUpLine(std::vector<Ref<Object>> list) {
    if (LineRenderer* line = lineRenderer.Get())
        line->SetPositionCount(static_cast<int>(list.size()));
    points_objs = std::move(list);
}

void LineRendererPathDrawer::OnEnabled() {
    SetupUpdateRate();
    if (!player) {
        GameManager* gm = GameManager::GetInstance(GetWorld());
        if (gm) player = useVehicleTransform ? gm->Vehicle() : gm->Character();
    }
    LineRenderer* line = lineRenderer.Get();
    if (!line)
        return ReportOnce(reported_, kNoLine, *this,
                          "LineRendererPathDrawer: lineRenderer is not set");
    // OnFrame writes the positions 0 to size - 1, so the line needs as many as there are points.
    line->SetPositionCount(static_cast<int>(points_objs.size()));
    material = Material{};
    material.color = line->color;
    StartSequence(MaterialBlinker());
}

// Higher quality updates more often; any other stored value keeps the rate there is.
void LineRendererPathDrawer::SetupUpdateRate() {
    const int quality = GetWorld().Prefs().GetInt(PrefKeys::QualitySetting, 0);
    // Quality 0 updates every third frame, 1 every second and 2 every frame.
    if (quality >= 0 && quality <= 2) updateRate = 3 - quality;
}

void LineRendererPathDrawer::OnFrame() {
    int rate = updateRate;
    if (rate <= 0) {
        ReportOnce(reported_, kBadRate, *this,
                   "LineRendererPathDrawer: updateRate " + std::to_string(updateRate) +
                       " is not a frame count; updating every frame");
        rate = 1;
    }
    if (GetTime().FrameCount() % rate != 0) return;
    LineRenderer* line = lineRenderer.Get();
    for (int i = 0; i < static_cast<int>(points_objs.size()); ++i) {
        // Comes before the position is read, so a point reached now is drawn at the player in this
        // same update.
        ReachPoint(i);
        const Object* point = points_objs[static_cast<std::size_t>(i)].Get();
        if (line && point)
            line->SetPosition(i, point->Position() + glm::vec3(0.0f, PathHeightOffset, 0.0f));
    }
}

// Reaching a point pulls it and every point before it onto the player, for good.
void LineRendererPathDrawer::ReachPoint(int i) {
    const Object* who = player.Get();
    Object* point = points_objs[static_cast<std::size_t>(i)].Get();
    if (!who || !point) return;
    const glm::vec3 at = who->Position();
    if (glm::distance(at, point->Position()) > distance) return;
    point->SetPosition(at);
    for (int k = 0; k < i; ++k)
        if (Object* before = points_objs[static_cast<std::size_t>(k)].Get())
            before->SetPosition(at);
    if (disableOnEnd && i == static_cast<int>(points_objs.size()) - 1) GetObject().SetActive(false);
}

Sequence LineRendererPathDrawer::MaterialBlinker() {
    // Ends at once if blinkPath is off; turning it on later has no effect until the next
    // activation starts the sequence again.
    while (blinkPath) {
        const double time = GetTime().TimeSinceStart();
        // A duration of 0 keeps the blend at 0, plain white, and avoids dividing by zero.
        lerp = pingPongDuration > 0.0f ? PingPong(time, pingPongDuration) / pingPongDuration : 0.0f;
        material.color = kWhite + (kGrey - kWhite) * lerp;
        if (LineRenderer* line = lineRenderer.Get()) line->color = material.color;
        co_await NextFrame();
    }
}

void LineRendererPathDrawer::OnDrawGizmos(GizmoDraw& draw) const {
    DrawPath(draw, PathPoints(GetObject()), rayColor);
}

}  // namespace furrow
