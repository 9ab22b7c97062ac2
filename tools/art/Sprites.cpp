// The interface's pictures: white icons (tinted by the image colour in the scenes, with a soft
// shadow baked under them), a few coloured pictures in the game's palette, the colour splashes
// and the loading screen's farm. Each is a stack of signed-distance shapes.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "art/Art.h"

namespace furrow::art {

// Paints pictures pixel by pixel from signed distances, which are negative inside a shape. A
// painter gets a Pen at one point, measures that point against circles, boxes, segments and
// polygons, joins the results with Union and Cut, and hands them to Pen::Fill, which turns
// distance into coverage and lays a colour over what is already there. The order of the fills is
// therefore the order of the layers. Sprites lists paths, sizes and painters, with Icon wrapping
// the plain white shapes, while PaletteColor supplies the other colours by name from a JSON file
// read once.
const float* PaletteColor(const char* name) {
    // Read on the first call and not changed after, so pointers into it stay valid for the rest of
    // the run. Entries that are not arrays of three are skipped; asking for one then fails as an
    // unknown name.
    static const std::map<std::string, std::array<float, 3>> palette = [] {
        std::ifstream in(FURROW_PALETTE);
        if (!in) throw std::runtime_error(std::string("cannot read ") + FURROW_PALETTE);
        const nlohmann::json j = nlohmann::json::parse(in);
        std::map<std::string, std::array<float, 3>> out;
        for (const auto& [key, value] : j.items())
            if (value.is_array() && value.size() == 3)
                out[key] = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
        return out;
    }();
    // Looked up for every pixel, and names are literals: the pointer finds it again.
    static std::unordered_map<const char*, const float*> seen;
    if (auto hit = seen.find(name); hit != seen.end()) return hit->second;
    auto it = palette.find(name);
    if (it == palette.end())
        throw std::runtime_error(std::string("no colour ") + name + " in the palette");
    // Remembered by the address of the name, not its text. A name built in a temporary buffer must
    // not be passed: a later string at the same address would get the first one's colour.
    return seen[name] = it->second.data();
}

void Pen::Fill(double distance, const float rgb[3], double alpha, double soft) {
    const double edge = std::max(px, soft);
    // Coverage ramps across the outline: 1 at half an edge width inside, 0.5 on the line, 0 at
    // half a width outside. A constant distance of -1.0 therefore covers the whole picture, as
    // long as the edge is no wider than 2.
    const double cover = std::clamp(0.5 - distance / edge, 0.0, 1.0) * alpha;
    const float c = static_cast<float>(cover);
    // Colour is kept already multiplied by alpha: half-covering white over a clear pixel gives 0.5
    // in all four channels, not 1, 1, 1, 0.5. Whatever reads `rgba` has to expect that.
    for (int i = 0; i < 3; ++i) rgba[i] = rgb[i] * c + rgba[i] * (1.0f - c);
    rgba[3] = c + rgba[3] * (1.0f - c);
}

namespace {

struct V {
    double x, y;
};
V operator-(V a, V b) {
    return {a.x - b.x, a.y - b.y};
}
double Dot(V a, V b) {
    return a.x * b.x + a.y * b.y;
}
double Len(V a) {
    return std::sqrt(Dot(a, a));
}
// Applied to the sample point, so the shape itself turns the other way: Tilt passes -22 and its
// phone leans 22 degrees counterclockwise, with y pointing up.
V Rotate(V p, double degrees) {
    const double r = degrees * kTau / 360.0;
    return {p.x * std::cos(r) - p.y * std::sin(r), p.x * std::sin(r) + p.y * std::cos(r)};
}

double Circle(V p, V c, double r) {
    return Len(p - c) - r;
}
double Ring(V p, V c, double r, double half) {
    return std::abs(Len(p - c) - r) - half;
}
// The rounding is taken off the half size first and added back at the end, so the box keeps its
// outer size. A polygon with a constant subtracted, as in Play, instead grows by that amount all
// round.
double Box(V p, V c, V half, double round = 0.0) {
    const V d = {std::abs(p.x - c.x) - half.x + round, std::abs(p.y - c.y) - half.y + round};
    const V outside = {std::max(d.x, 0.0), std::max(d.y, 0.0)};
    return Len(outside) + std::min(std::max(d.x, d.y), 0.0) - round;
}
// Finds the nearest point by projecting onto the line and clamping to its ends, which gives round
// caps. The two ends must differ, or the division is by zero.
double Segment(V p, V a, V b, double half) {
    const V pa = p - a, ba = b - a;
    const double h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0, 1.0);
    return Len({pa.x - ba.x * h, pa.y - ba.y * h}) - half;
}
// Takes the smallest squared distance to the edges, then finds the sign by counting crossings of a
// horizontal line through the point: an odd count means inside, whichever way the outline winds.
// The list must not be empty, and neighbouring points must differ because each edge's squared
// length is a divisor.
double Polygon(V p, const std::vector<V>& v) {
    double d = Dot(p - v[0], p - v[0]);
    double s = 1.0;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const V e = v[j] - v[i], w = p - v[i];
        const double h = std::clamp(Dot(w, e) / Dot(e, e), 0.0, 1.0);
        const V b = {w.x - e.x * h, w.y - e.y * h};
        d = std::min(d, Dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
double Ellipse(V p, V c, V r) {
    // Good enough near the edge, which is all the anti-aliasing needs.
    const V q = {(p.x - c.x) / r.x, (p.y - c.y) / r.y};
    // Zero on the outline and right in sign, but not a true distance elsewhere: with radii 0.24
    // and 0.16, a point 0.12 beyond the long end gets 0.5 * 0.16 = 0.08.
    return (Len(q) - 1.0) * std::min(r.x, r.y);
}
double Star(V p, V c, double outer, double inner, int points, double turn = 90.0) {
    std::vector<V> v;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate every 180 / points degrees, 36 for five points; a turn of 90
        // puts the first tip at the top.
        const double a = (turn + 180.0 * i / points) * kTau / 360.0;
        const double r = i % 2 == 0 ? outer : inner;
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return Polygon(p, v);
}
double Union(double a, double b) {
    return std::min(a, b);
}
// Removes b from a by turning b inside out: a point 0.3 inside a and 0.1 inside b gets max(-0.3,
// 0.1) = 0.1, which is outside. A plain std::max of two distances, used further down, keeps their
// overlap instead.
double Cut(double a, double b) {
    return std::max(a, -b);
}

const float kWhite[3] = {1.0f, 1.0f, 1.0f};
const float kBlack[3] = {0.0f, 0.0f, 0.0f};

// A white icon of one shape, with a soft shadow below it.
template <class Shape>
std::function<void(Pen&)> Icon(Shape shape) {
    return [shape](Pen& pen) {
        const V p{pen.x, pen.y};
        // Sampling at x - 0.03, y + 0.05 moves the shape right and down. The shadow is filled
        // first, so that the white lies over it and leaves just the offset part showing.
        pen.Fill(shape(V{p.x - 0.03, p.y + 0.05}), kBlack, 0.35, 0.08);
        pen.Fill(shape(p), kWhite);
    };
}

// ---- icons

double Pause(V p) {
    return Union(Box(p, {-0.28, 0}, {0.14, 0.55}, 0.07), Box(p, {0.28, 0}, {0.14, 0.55}, 0.07));
}
double Play(V p) {
    return Polygon(p, {{-0.33, 0.47}, {-0.33, -0.47}, {0.48, 0.0}}) - 0.08;
}
double Home(V p) {
    const double roof = Polygon(p, {{-0.72, 0.02}, {0.0, 0.68}, {0.72, 0.02}}) - 0.04;
    const double chimney = Box(p, {0.4, 0.42}, {0.08, 0.2});
    const double body = Box(p, {0, -0.32}, {0.47, 0.38}, 0.05);
    const double door = Box(p, {0, -0.47}, {0.13, 0.24}, 0.04);
    return Cut(Union(Union(roof, chimney), body), door);
}
double Restart(V p) {
    // A ring open at the top, its left end an arrowhead turning clockwise.
    const double ring = Ring(p, {0, 0}, 0.5, 0.085);
    auto at = [](double degrees, double r) {
        const double a = degrees * kTau / 360.0;
        return V{r * std::cos(a), r * std::sin(a)};
    };
    // The wedge opens the ring from 60 to 118 degrees, and the arrowhead sits where it ends. The
    // 118 comes back in `end` and `d`, so moving the opening means changing all of them.
    const double gap = Polygon(p, {{0, 0}, at(60, 1.5), at(90, 1.5), at(118, 1.5)});
    const V end = at(118, 0.5);
    // The tangent at that end, pointing towards the top. `n` is at right angles to it and gives
    // the head its width: the tip lies 0.3 ahead, the two back corners 0.24 to either side.
    const V d = {std::sin(118 * kTau / 360.0), -std::cos(118 * kTau / 360.0)};  // clockwise
    const V n = {-d.y, d.x};
    const double head =
        Polygon(p, {{end.x + d.x * 0.3, end.y + d.y * 0.3},
                    {end.x - d.x * 0.02 + n.x * 0.24, end.y - d.y * 0.02 + n.y * 0.24},
                    {end.x - d.x * 0.02 - n.x * 0.24, end.y - d.y * 0.02 - n.y * 0.24}}) -
        0.02;
    return Union(Cut(ring, gap), head);
}
double Next(V p) {
    const double shaft = Box(p, {-0.18, 0}, {0.38, 0.11}, 0.06);
    const double head = Polygon(p, {{0.08, 0.48}, {0.62, 0.0}, {0.08, -0.48}}) - 0.05;
    return Union(shaft, head);
}
double Gear(V p) {
    const double a = std::atan2(p.y, p.x);
    // Eight teeth. Multiplying by 2.2 before the clamp flattens tops and gaps, so the radius rests
    // at 0.66 and 0.46 with steep flanks between.
    const double teeth = std::clamp(2.2 * std::cos(8.0 * a), -1.0, 1.0);
    const double outer = Len(p) - (0.56 + 0.1 * teeth);
    return Cut(outer * 0.8, Circle(p, {0, 0}, 0.2));
}
double Music(V p) {
    const V q = Rotate(p - V{-0.22, -0.45}, 25);
    const double head = Ellipse(q, {0, 0}, {0.24, 0.16});
    const double stem = Box(p, {-0.02, 0.12}, {0.055, 0.58});
    const double flag = Segment(p, {0.0, 0.66}, {0.38, 0.25}, 0.07);
    return Union(Union(head, stem), flag);
}
double Speaker(V p) {
    const double body = Box(p, {-0.48, 0}, {0.12, 0.2}, 0.04);
    const double cone = Polygon(p, {{-0.4, 0.2}, {0.02, 0.52}, {0.02, -0.52}, {-0.4, -0.2}});
    const double wedge = Polygon(p, {{0.0, 0.0}, {1.0, 0.9}, {1.0, -0.9}});
    // Full rings are trimmed to arcs by keeping their overlap with a wedge that opens to the
    // right. Its far side at x = 1.0 lies beyond the larger ring, so just the slanted sides cut.
    const double waves =
        std::max(Union(Ring(p, {0.02, 0}, 0.32, 0.055), Ring(p, {0.02, 0}, 0.56, 0.055)), wedge);
    return Union(Union(body, cone), waves);
}
double Horn(V p) {
    const double mouthpiece = Box(p, {-0.66, 0}, {0.06, 0.17}, 0.03);
    const double bell = Polygon(
        p, {{-0.62, 0.09}, {0.05, 0.12}, {0.5, 0.5}, {0.5, -0.5}, {0.05, -0.12}, {-0.62, -0.09}});
    const double wave =
        std::max(Ring(p, {0.5, 0}, 0.3, 0.05), Polygon(p, {{0.5, 0}, {1, 0.7}, {1, -0.7}}));
    return Union(Union(mouthpiece, bell), wave);
}
double Close(V p) {
    return Union(Segment(p, {-0.45, -0.45}, {0.45, 0.45}, 0.12),
                 Segment(p, {-0.45, 0.45}, {0.45, -0.45}, 0.12));
}
double Check(V p) {
    return Union(Segment(p, {-0.52, 0.02}, {-0.16, -0.36}, 0.12),
                 Segment(p, {-0.16, -0.36}, {0.55, 0.45}, 0.12));
}
double ChevronLeft(V p) {
    return Union(Segment(p, {0.22, 0.52}, {-0.26, 0.0}, 0.13),
                 Segment(p, {-0.26, 0.0}, {0.22, -0.52}, 0.13));
}
double ChevronRight(V p) {
    return ChevronLeft({-p.x, p.y});
}
double Lock(V p) {
    // The second term keeps the ring above y = 0.05; the legs, with the same 0.085 half width,
    // carry it down into the body.
    const double shackle = std::max(Ring(p, {0, 0.12}, 0.3, 0.085), -(p.y - 0.05));
    const double legs =
        Union(Box(p, {-0.3, 0.02}, {0.085, 0.12}), Box(p, {0.3, 0.02}, {0.085, 0.12}));
    const double body = Box(p, {0, -0.33}, {0.45, 0.33}, 0.08);
    const double hole = Union(Circle(p, {0, -0.26}, 0.09), Box(p, {0, -0.4}, {0.04, 0.12}));
    return Union(Union(shackle, legs), Cut(body, hole));
}
double StarShape(V p) {
    return Star(p, {0, -0.04}, 0.82, 0.36, 5) - 0.03;
}
double Wheel(V p) {
    const double ring = Ring(p, {0, 0}, 0.58, 0.11);
    const double hub = Circle(p, {0, 0}, 0.17);
    const double spokes = Union(
        Union(Segment(p, {-0.58, 0.05}, {0.58, 0.05}, 0.07), Segment(p, {0, 0}, {0, -0.58}, 0.07)),
        hub);
    return Union(ring, spokes);
}
double Arrows(V p) {
    return Union(Polygon(p, {{-0.72, 0.0}, {-0.18, 0.45}, {-0.18, -0.45}}) - 0.04,
                 Polygon(p, {{0.72, 0.0}, {0.18, 0.45}, {0.18, -0.45}}) - 0.04);
}
double Tilt(V p) {
    const V q = Rotate(p, -22);
    const double phone =
        Cut(Box(q, {0, 0}, {0.32, 0.6}, 0.1), Box(q, {0, 0.02}, {0.22, 0.46}, 0.03));
    // Two arcs either side: the phone rocks.
    const double sides = Union(Polygon(p, {{0, 0}, {-1.0, 0.55}, {-1.0, -0.55}}),
                               Polygon(p, {{0, 0}, {1.0, 0.55}, {1.0, -0.55}}));
    const double swing = std::max(Ring(p, {0, 0}, 0.8, 0.05), sides);
    return Union(phone, swing);
}
double JoystickIcon(V p) {
    const double base = Ellipse(p, {0, -0.52}, {0.55, 0.16});
    const double stick = Segment(p, {0, -0.45}, {0, 0.2}, 0.07);
    const double knob = Circle(p, {0, 0.32}, 0.22);
    return Union(Union(base, stick), knob);
}
double Clock(V p) {
    const double ring = Ring(p, {0, 0}, 0.62, 0.09);
    const double hands =
        Union(Segment(p, {0, 0}, {0, 0.4}, 0.07), Segment(p, {0, 0}, {0.3, -0.1}, 0.07));
    return Union(ring, hands);
}
double TractorShape(V p) {
    const double rear = Circle(p, {-0.38, -0.22}, 0.4);
    const double front = Circle(p, {0.5, -0.4}, 0.22);
    const double body = Box(p, {0.18, -0.08}, {0.46, 0.17}, 0.05);
    const double cab =
        Cut(Box(p, {-0.3, 0.34}, {0.3, 0.34}, 0.05), Box(p, {-0.27, 0.4}, {0.2, 0.2}, 0.03));
    const double pipe = Box(p, {0.45, 0.22}, {0.05, 0.2});
    const double hubs = Union(Circle(p, {-0.38, -0.22}, 0.14), Circle(p, {0.5, -0.4}, 0.08));
    return Cut(Union(Union(Union(rear, front), Union(body, cab)), pipe), hubs);
}
double Info(V p) {
    return Cut(Circle(p, {0, 0}, 0.7),
               Union(Box(p, {0, -0.12}, {0.08, 0.3}, 0.04), Circle(p, {0, 0.36}, 0.1)));
}

// ---- pictures in colour

void Coin(Pen& pen) {
    const V p{pen.x, pen.y};
    pen.Fill(Circle({p.x - 0.03, p.y + 0.05}, {0, 0}, 0.88), kBlack, 0.3, 0.08);
    pen.Fill(Circle(p, {0, 0}, 0.88), PaletteColor("goldDark"));
    // Raised by 0.03, the lighter disc leaves 0.11 of dark rim at the bottom and 0.05 at the top,
    // which reads as thickness.
    pen.Fill(Circle(p, {0, 0.03}, 0.8), PaletteColor("gold"));
    pen.Fill(Ring(p, {0, 0.03}, 0.62, 0.035), PaletteColor("goldDark"));
    pen.Fill(Star(p, {0, 0.01}, 0.4, 0.17, 5) - 0.02, PaletteColor("goldLight"));
    pen.Fill(std::max(Circle(p, {-0.28, 0.36}, 0.2), -0.05), kWhite, 0.35, 0.1);
}

// A small tractor facing right at an offset, in a body colour.
void PaintTractor(Pen& pen, V at, double scale, bool flip, const float* body) {
    // Points are taken into the tractor's own units by dividing by the scale, and each distance is
    // multiplied back before filling. Without that, at scale 0.28 the edges would be about 3.6
    // times too sharp and look jagged.
    V p{(pen.x - at.x) / scale, (pen.y - at.y) / scale};
    if (flip) p.x = -p.x;
    const double s = scale;
    pen.Fill(s * (Box(p, {0.0, -0.78}, {0.9, 0.06}, 0.06)), kBlack, 0.2, 0.06);
    pen.Fill(s * Box(p, {0.18, -0.08}, {0.46, 0.17}, 0.05), body);
    pen.Fill(s * Box(p, {0.46, 0.25}, {0.04, 0.18}), PaletteColor("tyre"));
    pen.Fill(s * Box(p, {-0.3, 0.34}, {0.3, 0.34}, 0.05), body);
    pen.Fill(s * Box(p, {-0.27, 0.4}, {0.2, 0.2}, 0.03), PaletteColor("glass"));
    // The wheels come after the body so that they cover it. Both reach down to y = -0.68, so they
    // stand on the same ground.
    pen.Fill(s * Circle(p, {-0.38, -0.26}, 0.42), PaletteColor("tyre"));
    pen.Fill(s * Circle(p, {-0.38, -0.26}, 0.2), PaletteColor("rim"));
    pen.Fill(s * Circle(p, {0.5, -0.44}, 0.24), PaletteColor("tyre"));
    pen.Fill(s * Circle(p, {0.5, -0.44}, 0.11), PaletteColor("rim"));
}

void Landscape(Pen& pen, double horizon) {
    const V p{pen.x, pen.y};
    const float* top = PaletteColor("skyTop");
    const float* low = PaletteColor("sky");
    const double t = std::clamp((p.y - horizon) / (1.0 - horizon), 0.0, 1.0);
    const float sky[3] = {static_cast<float>(low[0] + (top[0] - low[0]) * t),
                          static_cast<float>(low[1] + (top[1] - low[1]) * t),
                          static_cast<float>(low[2] + (top[2] - low[2]) * t)};
    pen.Fill(-1.0, sky);
    pen.Fill(Circle(p, {1.1, 0.62}, 0.32), PaletteColor("sun"), 0.35, 0.3);
    pen.Fill(Circle(p, {1.1, 0.62}, 0.16), PaletteColor("sun"));
    auto cloud = [&](V c, double k) {
        const double d =
            Union(Union(Circle(p, {c.x, c.y}, 0.12 * k),
                        Circle(p, {c.x + 0.13 * k, c.y + 0.05 * k}, 0.15 * k)),
                  Union(Circle(p, {c.x + 0.28 * k, c.y}, 0.11 * k),
                        Box(p, {c.x + 0.14 * k, c.y - 0.06 * k}, {0.2 * k, 0.06 * k}, 0.05 * k)));
        pen.Fill(d, PaletteColor("cloud"), 0.92);
    };
    cloud({-1.3, 0.68}, 1.0);
    cloud({-0.2, 0.8}, 0.8);
    cloud({0.5, 0.55}, 0.6);
    const double far =
        p.y - (horizon + 0.08 + 0.06 * std::sin(p.x * 2.1 + 0.7) + 0.04 * std::sin(p.x * 5.3));
    pen.Fill(far, PaletteColor("grassDark"));
    const double near = p.y - (horizon - 0.06 + 0.05 * std::sin(p.x * 1.3 - 0.4));
    pen.Fill(near, PaletteColor("grass"));
    // The field: furrows converging on the horizon.
    const double fieldTop = horizon - 0.12 + 0.05 * std::sin(p.x * 1.3 - 0.4);
    if (p.y < fieldTop) {
        // Dividing x by the depth makes the stripes converge at x = -0.6 and widen towards the
        // viewer: each is about 0.35 * depth wide, from 0.03 at the top to 0.2 where the depth is
        // 0.58. The added 0.08 keeps the division away from zero.
        const double depth = (fieldTop - p.y) + 0.08;
        const double stripe = std::sin((p.x + 0.6) / depth * 9.0);
        const double inField = std::max(p.x - 0.9 - (fieldTop - p.y) * 1.2, -(p.x + 1.8));
        pen.Fill(std::max(inField, p.y - fieldTop),
                 stripe > 0 ? PaletteColor("soil") : PaletteColor("soilLight"));
    }
}

void Barn(Pen& pen, V at, double k) {
    // `at` is where the barn meets the ground, since its walls start at y = 0. Tree works the same
    // way, whereas PaintTractor's point is near the middle of the vehicle.
    const V p{(pen.x - at.x) / k, (pen.y - at.y) / k};
    pen.Fill(k * Box(p, {0, 0.35}, {0.42, 0.35}), PaletteColor("barnRed"));
    pen.Fill(k * Polygon(p, {{-0.5, 0.66}, {0.0, 1.02}, {0.5, 0.66}}), PaletteColor("roof"));
    pen.Fill(k * Box(p, {0, 0.2}, {0.17, 0.2}), PaletteColor("barnTrim"));
    pen.Fill(k * Box(p, {0, 0.2}, {0.13, 0.16}), PaletteColor("barnRed"));
    pen.Fill(k * Union(Segment(p, {-0.13, 0.04}, {0.13, 0.36}, 0.025),
                       Segment(p, {-0.13, 0.36}, {0.13, 0.04}, 0.025)),
             PaletteColor("barnTrim"));
    pen.Fill(k * Box(p, {0, 0.55}, {0.08, 0.07}), PaletteColor("barnTrim"));
}

void Tree(Pen& pen, V at, double k) {
    const V p{(pen.x - at.x) / k, (pen.y - at.y) / k};
    pen.Fill(k * Box(p, {0, 0.2}, {0.06, 0.2}), PaletteColor("trunk"));
    pen.Fill(k * Union(Circle(p, {0, 0.55}, 0.3),
                       Union(Circle(p, {-0.18, 0.42}, 0.2), Circle(p, {0.2, 0.44}, 0.22))),
             PaletteColor("leaves"));
    pen.Fill(k * Circle(p, {-0.08, 0.62}, 0.14), PaletteColor("leavesLight"), 0.8);
}

void LoadingFarm(Pen& pen) {
    Landscape(pen, -0.05);
    Barn(pen, {1.05, -0.28}, 0.55);
    Tree(pen, {-1.45, -0.2}, 0.5);
    Tree(pen, {1.55, -0.22}, 0.42);
    Tree(pen, {0.55, -0.12}, 0.3);
    // A fence along the front.
    const V p{pen.x, pen.y};
    // Folds x into cells 0.22 wide with a post in the middle of each. Adding 10 keeps the value
    // positive across the picture; without it the abs would mirror the pattern at x = 0.
    const double post = std::fmod(std::abs(p.x + 10.0), 0.22) - 0.11;
    pen.Fill(Union(Box({post, p.y}, {0, -0.82}, {0.018, 0.09}), Box(p, {0, -0.78}, {3.0, 0.012})),
             PaletteColor("wood"));
    PaintTractor(pen, {-0.55, -0.55}, 0.28, false, PaletteColor("tractorRed"));
}

void ModeFarming(Pen& pen) {
    Landscape(pen, 0.05);
    Barn(pen, {1.0, -0.15}, 0.5);
    PaintTractor(pen, {-0.2, -0.5}, 0.45, false, PaletteColor("tractorRed"));
}

void ModeTugOfWar(Pen& pen) {
    Landscape(pen, 0.05);
    const V p{pen.x, pen.y};
    pen.Fill(Segment(p, {-0.55, -0.6}, {0.55, -0.6}, 0.025), PaletteColor("straw"));
    pen.Fill(Box(p, {0, -0.6}, {0.012, 0.12}), PaletteColor("stop"));
    // Back to back: the blue one is flipped to face left, so the two pull away from the marker at
    // x = 0.
    PaintTractor(pen, {-0.95, -0.45}, 0.38, true, PaletteColor("tractorBlue"));
    PaintTractor(pen, {0.95, -0.45}, 0.38, false, PaletteColor("tractorRed"));
}

// The page's app icon: the farm scene full bleed, so a launcher may cut it to any shape, with
// the tractor inside the middle circle that every cut keeps.
void AppIcon(Pen& pen) {
    Landscape(pen, 0.1);
    PaintTractor(pen, {0.0, -0.3}, 0.5, false, PaletteColor("tractorRed"));
}

// A soft coloured edge around the screen, clear in the middle.
std::function<void(Pen&)> Splash(const char* colour) {
    return [colour](Pen& pen) {
        // Dividing x by 16:9 makes r = 1 at the middle of all four sides, so the clear area is an
        // ellipse. The tint starts at r = 0.55, reaches an alpha of about 0.69 at those side
        // middles and 0.85 in the corners.
        const double r = Len({pen.x / 1.7778, pen.y});
        const double edge = std::clamp((r - 0.55) / 0.5, 0.0, 1.0);
        pen.Fill(-1.0, PaletteColor(colour), edge * edge * 0.85);
    };
}

void Sunburst(Pen& pen) {
    const double a = std::atan2(pen.y, pen.x);
    const double r = Len({pen.x, pen.y});
    const double rays = 0.5 + 0.5 * std::cos(12.0 * a);
    // Falls to zero at r = 1, so the rays end in a circle inside the square picture.
    const double fade = std::clamp(1.0 - r * r, 0.0, 1.0);
    pen.Fill(-1.0, kWhite, std::pow(rays, 1.5) * fade * 0.75);
    pen.Fill(Circle({pen.x, pen.y}, {0, 0}, 0.25), kWhite, 0.5, 0.3);
}

}  // namespace

std::vector<SpriteAsset> Sprites() {
    auto icon = [](std::string name, auto shape) {
        return SpriteAsset{"ui/sprites/" + name + ".png", 128, 128, Icon(shape)};
    };
    // Colours are looked up when a painter runs, so a name that the palette lacks throws then and
    // not while this list is built.
    return {
        icon("pause", Pause),
        icon("play", Play),
        icon("home", Home),
        icon("restart", Restart),
        icon("next", Next),
        icon("settings", Gear),
        icon("music", Music),
        icon("sound", Speaker),
        icon("horn", Horn),
        icon("close", Close),
        icon("check", Check),
        icon("arrow_left", ChevronLeft),
        icon("arrow_right", ChevronRight),
        icon("lock", Lock),
        icon("star", StarShape),
        icon("wheel", Wheel),
        icon("arrows", Arrows),
        icon("tilt", Tilt),
        icon("joystick", JoystickIcon),
        icon("clock", Clock),
        icon("tractor", TractorShape),
        icon("info", Info),
        SpriteAsset{"ui/sprites/coin.png", 128, 128, Coin},
        SpriteAsset{"ui/sprites/sunburst.png", 256, 256, Sunburst},
        SpriteAsset{"ui/sprites/splash_green.png", 256, 144, Splash("go")},
        SpriteAsset{"ui/sprites/splash_blue.png", 256, 144, Splash("info")},
        SpriteAsset{"ui/sprites/splash_red.png", 256, 144, Splash("stop")},
        SpriteAsset{"ui/sprites/mode_farming.png", 384, 216, ModeFarming},
        SpriteAsset{"ui/sprites/mode_tugofwar.png", 384, 216, ModeTugOfWar},
        SpriteAsset{"ui/sprites/loading_farm.png", 640, 360, LoadingFarm},
        // The page's own files, outside the game's data: its manifest and tab.
        SpriteAsset{"web/icon-512.png", 512, 512, AppIcon},
        SpriteAsset{"web/icon-192.png", 192, 192, AppIcon},
        SpriteAsset{"web/icon-32.png", 32, 32, AppIcon},
    };
}

}  // namespace furrow::art
