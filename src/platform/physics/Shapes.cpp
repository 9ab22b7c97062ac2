/*
 * Geometry tests on boxes, spheres and capsules in world space. Place turns local dimensions and a
 * pose into a WorldShape with its axes and capsule segment worked out, and the other functions
 * read only that result. Overlap reduces each pair of kinds to a squared distance compared with
 * squared radii, or to a separating-axis test for two boxes. RayCast finds the first entry into a
 * shape and needs a direction of unit length. No state is kept between calls.
 */
#include "platform/physics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace furrow::physics {
namespace {

// Measures the point along each box axis and sums the squares of what sticks out. Half extents (1,
// 1, 1) and a point at (3, 0.5, 2) in box axes give 4 + 0 + 1 = 5; a point inside gives 0.
float SqDistPointBox(const glm::vec3& p, const WorldShape& box) {
    const glm::vec3 d = p - box.center;
    float sq = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float excess = std::abs(glm::dot(d, box.axes[i])) - box.halfExtents[i];
        if (excess > 0.0f) sq += excess * excess;
    }
    return sq;
}

float SqDistPointSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Position of the perpendicular foot as a fraction of the segment, clamped to its ends next. A
    // segment of no length uses a and avoids dividing by zero.
    float t = len2 > 0.0f ? glm::dot(p - a, ab) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const glm::vec3 d = p - (a + t * ab);
    return glm::dot(d, d);
}

// Closest points of two segments (p1q1, p2q2), squared distance between them.
float SqDistSegmentSegment(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2,
                           const glm::vec3& q2) {
    constexpr float kEps = 1e-12f;
    const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= kEps && e <= kEps) {
        // both degenerate: points
    } else if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // Closest point of the first segment to the other's infinite line. Parallel segments
            // have no single answer and a denominator near 0, so s starts at 0 and t is found from
            // it.
            s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t leaves the segment it is pinned to that end, and s must be found again for
            // the pinned point. Segments (0,0,0)-(4,0,0) and (3,1,0)-(3,3,0) give t = -0.5, so t
            // becomes 0, s = 12 / 16 = 0.75 and the squared distance is 1.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const glm::vec3 d = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(d, d);
}

// The squared distance from a point on the segment to the box is convex along the segment, so a
// golden-section search finds its minimum; the best value seen is kept.
float SqDistSegmentBox(const glm::vec3& a, const glm::vec3& b, const WorldShape& box) {
    auto f = [&](float t) { return SqDistPointBox(a + (b - a) * t, box); };
    float best = std::min(f(0.0f), f(1.0f));
    if (best == 0.0f) return 0.0f;
    // With this ratio one of the two inner probes can be reused after each cut, so a pass costs
    // one new evaluation. The first probes are at about 0.382 and 0.618; if the left one is lower,
    // the range becomes 0 to 0.618 and 0.382 serves as its right probe.
    constexpr float kInvPhi = 0.6180339887f;
    float lo = 0.0f, hi = 1.0f;
    float x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
    float f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < 40 && best > 0.0f; ++i) {
        best = std::min({best, f1, f2});
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kInvPhi * (hi - lo);
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kInvPhi * (hi - lo);
            f2 = f(x2);
        }
    }
    // The last pass leaves probes that have not yet been compared with best.
    return std::min({best, f1, f2});
}

// Separating-axis test of two oriented boxes: 3 + 3 face axes and 9 edge cross products.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
    constexpr float kEps = 1e-6f;  // keeps near-parallel edge axes from reading as separating
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Axes of b expressed in a's frame; the tests below work in that frame.
            R[i][j] = glm::dot(a.axes[i], b.axes[j]);
            AbsR[i][j] = std::abs(R[i][j]) + kEps;
        }
    const glm::vec3 d = b.center - a.center;
    const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const glm::vec3& ea = a.halfExtents;
    const glm::vec3& eb = b.halfExtents;
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        // Face axes of a: the boxes are apart if the centre offset exceeds both reaches. Aligned
        // boxes with half extents of 1 and centres 2.5 apart have 2.5 > 1 + 1. Equality is not a
        // gap, so touching boxes overlap.
        if (std::abs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        // The offset is in a's frame, so R turns it onto b's axis.
        if (std::abs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        // The axis is the cross product of a's edge i and b's edge j. Those two edges have no
        // extent along it, so only the other two of each box count. It is not normalised, which is
        // harmless as both sides of the comparison scale alike.
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            const float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            if (std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool RaySphere(const glm::vec3& c, float r, const glm::vec3& o, const glm::vec3& d, float& t) {
    const glm::vec3 m = o - c;
    const float cc = glm::dot(m, m) - r * r;
    // Without this the nearer root would lie behind the origin. An origin exactly on the surface
    // passes and can hit at 0.
    if (cc < 0.0f) return false;  // starts inside
    const float b = glm::dot(m, d);
    if (b > 0.0f) return false;
    // The direction has unit length, so the quadratic's leading term is 1 and drops out. Radius 1
    // at the origin and a ray from (-3, 0, 0) along +x give cc = 8, b = -3, disc = 1 and t = 3 - 1
    // = 2.
    const float disc = b * b - cc;
    if (disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    return t >= 0.0f;
}

}  // namespace

WorldShape Place(const ShapeDims& dims, const glm::vec3& center, const glm::quat& rotation) {
    WorldShape s;
    s.kind = dims.kind;
    s.center = center;
    // The rotation must be of unit length, or the axes would not be and distances measured along
    // them would be wrong.
    s.axes = glm::mat3_cast(rotation);
    s.halfExtents = dims.halfExtents;
    s.radius = dims.radius;
    if (dims.kind == ShapeKind::Capsule) {
        const glm::vec3 axis = s.axes[std::clamp(dims.axis, 0, 2)] * dims.halfSegment;
        s.segA = center - axis;
        s.segB = center + axis;
    } else {
        s.segA = s.segB = center;
    }
    return s;
}

Aabb BoundsOf(const WorldShape& s) {
    glm::vec3 e(0.0f);
    switch (s.kind) {
        case ShapeKind::Box:
            // Adds up how far each box axis reaches along world axis i. Half extents of 1 turned
            // 45 degrees about z reach about 1.414 in x and y and 1 in z.
            for (int i = 0; i < 3; ++i)
                e[i] = std::abs(s.axes[0][i]) * s.halfExtents[0] +
                       std::abs(s.axes[1][i]) * s.halfExtents[1] +
                       std::abs(s.axes[2][i]) * s.halfExtents[2];
            return {s.center - e, s.center + e};
        case ShapeKind::Sphere:
            return {s.center - glm::vec3(s.radius), s.center + glm::vec3(s.radius)};
        case ShapeKind::Capsule:
            return {glm::min(s.segA, s.segB) - glm::vec3(s.radius),
                    glm::max(s.segA, s.segB) + glm::vec3(s.radius)};
    }
    return {};
}

bool IsFinite(const Aabb& box) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(box.min[i]) || !std::isfinite(box.max[i])) return false;
    return true;
}

bool Overlap(const WorldShape& a, const WorldShape& b) {
    // Swapping leaves only half the pairs to handle. The cases below rely on ShapeKind ordering
    // Box before Sphere before Capsule.
    if (a.kind > b.kind) return Overlap(b, a);
    const float rr = a.radius + b.radius;
    switch (a.kind) {
        case ShapeKind::Box:
            switch (b.kind) {
                case ShapeKind::Box:
                    return BoxBox(a, b);
                case ShapeKind::Sphere:
                    return SqDistPointBox(b.center, a) <= b.radius * b.radius;
                case ShapeKind::Capsule:
                    return SqDistSegmentBox(b.segA, b.segB, a) <= b.radius * b.radius;
            }
            break;
        case ShapeKind::Sphere:
            if (b.kind == ShapeKind::Sphere) {
                const glm::vec3 d = a.center - b.center;
                return glm::dot(d, d) <= rr * rr;
            }
            return SqDistPointSegment(a.center, b.segA, b.segB) <= rr * rr;
        case ShapeKind::Capsule:
            return SqDistSegmentSegment(a.segA, a.segB, b.segA, b.segB) <= rr * rr;
    }
    return false;
}

// tOut and normal are written only on a hit. A ray that starts inside the shape is a miss,
// whichever kind it is.
bool RayCast(const WorldShape& s, const glm::vec3& origin, const glm::vec3& dir, float maxT,
             float& tOut, glm::vec3& normal) {
    switch (s.kind) {
        case ShapeKind::Box: {
            const glm::vec3 rel = origin - s.center;
            // Clips the ray against the three pairs of faces; it is in the box from the latest
            // entry to the earliest exit. Half extents of 1 and a ray from (-3, 0, 0) along +x
            // enter at 2 and leave at 4, so tOut is 2 and the normal is -x.
            float tEnter = -INFINITY, tExit = INFINITY;
            int enterAxis = -1;
            bool inside = true;
            float enterSign = 1.0f;
            for (int i = 0; i < 3; ++i) {
                const float o = glm::dot(rel, s.axes[i]);
                const float d = glm::dot(dir, s.axes[i]);
                const float h = s.halfExtents[i];
                if (std::abs(o) > h) inside = false;
                // Parallel to these faces, the ray never crosses them: it misses if it runs
                // outside them, otherwise they set no limit. This also avoids dividing by zero.
                if (std::abs(d) < 1e-12f) {
                    if (std::abs(o) > h) return false;
                    continue;
                }
                float t1 = (-h - o) / d, t2 = (h - o) / d;
                if (t1 > t2) std::swap(t1, t2);
                if (t1 > tEnter) {
                    tEnter = t1;
                    enterAxis = i;
                    // The entered face looks against the ray, so moving along +axis means entering
                    // through the negative face.
                    enterSign = d > 0.0f ? -1.0f : 1.0f;
                }
                tExit = std::min(tExit, t2);
                if (tEnter > tExit) return false;
            }
            // enterAxis stays -1 for a zero direction, and a negative tEnter means that the box is
            // behind the origin.
            if (inside || enterAxis < 0 || tEnter < 0.0f || tEnter > maxT) return false;
            tOut = tEnter;
            normal = s.axes[enterAxis] * enterSign;
            return true;
        }
        case ShapeKind::Sphere: {
            float t = 0.0f;
            if (!RaySphere(s.center, s.radius, origin, dir, t) || t > maxT) return false;
            tOut = t;
            normal = glm::normalize(origin + dir * t - s.center);
            return true;
        }
        case ShapeKind::Capsule: {
            const float r = s.radius;
            // Needed before the parts are tested: from inside the middle section, a ray could
            // otherwise hit an end sphere from within the capsule.
            if (SqDistPointSegment(origin, s.segA, s.segB) < r * r) return false;
            float best = INFINITY;
            glm::vec3 bestNormal(0.0f);
            const glm::vec3 ba = s.segB - s.segA, oa = origin - s.segA;
            const float baba = glm::dot(ba, ba);
            if (baba > 1e-12f) {
                const float bard = glm::dot(ba, dir), baoa = glm::dot(ba, oa);
                // Falls to 0 as the ray becomes parallel to the axis; then only the end spheres
                // can be entered first.
                const float a = baba - bard * bard;
                if (a > 1e-9f) {
                    const float b = baba * glm::dot(dir, oa) - baoa * bard;
                    const float c = baba * glm::dot(oa, oa) - baoa * baoa - r * r * baba;
                    // The quadratic for the side wall, scaled by baba so that the axis need not be
                    // normalised. Segment (0,0,0)-(0,4,0), radius 1 and a ray from (-3, 1, 0)
                    // along +x give a = 16, b = -48, c = 128, h = 256 and t = 2.
                    const float h = b * b - a * c;
                    if (h >= 0.0f) {
                        const float t = (-b - std::sqrt(h)) / a;
                        const float y = baoa + t * bard;
                        // y is the place along the axis times its length, so it runs from 0 to
                        // baba. Outside that, the hit is on the endless cylinder beyond the
                        // capsule's ends.
                        if (t >= 0.0f && y >= 0.0f && y <= baba) {
                            best = t;
                            bestNormal = oa + dir * t - ba * (y / baba);
                        }
                    }
                }
            }
            // Whole spheres are tested, also the halves buried in the cylinder. The smallest t
            // wins, and a buried surface is reached after the outer one. A capsule without length
            // is handled here alone.
            for (const glm::vec3& cap : {s.segA, s.segB}) {
                float t = 0.0f;
                if (RaySphere(cap, r, origin, dir, t) && t < best) {
                    best = t;
                    bestNormal = origin + dir * t - cap;
                }
            }
            // best is still infinite if nothing was hit, which fails against a finite maxT.
            if (!(best <= maxT)) return false;
            tOut = best;
            normal = glm::normalize(bestNormal);
            return true;
        }
    }
    return false;
}

}  // namespace furrow::physics
