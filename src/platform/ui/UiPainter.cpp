/*
 * Turns rects, polygons, text and shine bands in an element's local units into vertices of an
 * ImGui draw list. The drawing calls leave early when nothing can be drawn, describe their inputs
 * in a cache key and hand a lambda to Cached, which replays kept geometry or runs the lambda while
 * recording. Shapes go from Outline through clipping to Emit, which maps them to the screen; text
 * takes its own way through LayOutText. An input that changes the geometry must be in the key, or
 * an outdated drawing would be replayed. The steps share the cache's scratch buffers, so a step
 * must not read the buffer it is filling.
 */
#include "platform/ui/UiPainter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "platform/ui/UiDrawCache.h"
#include "platform/ui/UiFonts.h"

namespace furrow {

namespace {

constexpr float kPi = 3.14159265358979f;
using Poly = std::vector<glm::vec2>;

constexpr int kMaxArcSteps = 24;

// Points on the unit circle for each corner of a rounded rect, by steps per quarter: the same
// angles and the same float maths as ever, worked out once instead of on every draw.
struct ArcTable {
    // arcs[steps][corner * (steps + 1) + i]
    std::vector<glm::vec2> arcs[kMaxArcSteps + 1];

    ArcTable() {
        // Entries 0 and 1 stay empty; Outline asks for at least 2 steps.
        for (int steps = 2; steps <= kMaxArcSteps; ++steps) {
            auto& out = arcs[steps];
            out.reserve(static_cast<std::size_t>(4 * (steps + 1)));
            for (int c = 0; c < 4; ++c) {
                const float a0 = -0.5f * kPi + 0.5f * kPi * static_cast<float>(c);
                for (int i = 0; i <= steps; ++i) {
                    const float a =
                        a0 + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(steps);
                    out.emplace_back(std::cos(a), std::sin(a));
                }
            }
        }
    }
};

// Built on first use and only read afterwards.
const ArcTable& Arcs() {
    static const ArcTable table;
    return table;
}

// The outline of a (round-cornered) rect, counter-clockwise.
void Outline(const UiRect& r, float radius, float pixelsPerUnit, Poly& out) {
    out.clear();
    const glm::vec2 size = r.Size();
    // Arcs larger than half the shorter side would cross. The negated test below also sends a NaN
    // radius to the plain rectangle.
    radius = std::min(radius, std::min(size.x, size.y) * 0.5f);
    if (!(radius > 0.0f)) {
        out.insert(out.end(), {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}});
        return;
    }
    // Steps grow with the root of the radius in pixels, so large corners stay smooth without many
    // points: 16 pixels give 4 * 1.5 = 6 steps per quarter, and from 256 pixels on the limit of 24
    // holds.
    const float wanted = std::sqrt(radius * pixelsPerUnit) * 1.5f;
    const int steps =
        wanted < kMaxArcSteps ? std::max(2, static_cast<int>(std::ceil(wanted))) : kMaxArcSteps;
    // The order must match the table: its first quarter runs from -90 to 0 degrees, which is the
    // lower right corner with y up, and the others follow counter-clockwise.
    const glm::vec2 centres[4] = {{r.max.x - radius, r.min.y + radius},
                                  {r.max.x - radius, r.max.y - radius},
                                  {r.min.x + radius, r.max.y - radius},
                                  {r.min.x + radius, r.min.y + radius}};
    // Where the radius is half a side, neighbouring arcs meet in one point: a repeated point
    // would bend the anti-aliased fill's inner edge and overlap its triangles, which shows as a
    // seam through a translucent circle.
    const float same = radius * 1e-4f;
    auto add = [&](glm::vec2 p) {
        if (out.empty() || glm::distance(out.back(), p) > same) out.push_back(p);
    };
    // The pointer walks on through all four quarters, so the loops must nest as they do in
    // ArcTable.
    const glm::vec2* arc = Arcs().arcs[steps].data();
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= steps; ++i) add(centres[c] + radius * *arc++);
    // The last arc can end where the first began, when the width is twice the radius; add compares
    // only neighbours and can't see that.
    if (out.size() > 1 && glm::distance(out.back(), out.front()) <= same) out.pop_back();
}

// The part of a convex polygon where dot(p, n) <= d.
void ClipHalfPlane(const Poly& in, glm::vec2 n, float d, Poly& out) {
    // Cleared before the input is read, so in and out must be different polygons.
    out.clear();
    const std::size_t count = in.size();
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec2 a = in[i];
        const glm::vec2 b = in[(i + 1) % count];
        const float da = glm::dot(a, n) - d;
        const float db = glm::dot(b, n) - d;
        if (da <= 0.0f) out.push_back(a);
        // The strict signs keep a corner lying on the line from being added twice. With da = -1
        // and db = 3 the crossing is at -1 / -4, a quarter of the way from a to b.
        if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f))
            out.push_back(a + (b - a) * (da / (da - db)));
    }
}

// Where a ray from a point inside a convex polygon leaves it.
glm::vec2 RayExit(const Poly& poly, glm::vec2 from, glm::vec2 dir) {
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2 p = poly[i];
        const glm::vec2 e = poly[(i + 1) % poly.size()] - p;
        // Solves from + t * dir = p + u * e with 2D cross products; a denominator near zero means
        // the edge is parallel to the ray. From the origin along (1, 0), the edge (2, -1) to (2,
        // 1) gives t = 2 and u = 0.5, so the exit is (2, 0).
        const float denom = dir.x * e.y - dir.y * e.x;
        if (std::abs(denom) < 1e-12f) continue;
        const glm::vec2 w = p - from;
        const float t = (w.x * e.y - w.y * e.x) / denom;
        const float u = (w.x * dir.y - w.y * dir.x) / denom;
        // A positive t rejects the edge behind the start. The slack on u keeps a ray through a
        // corner from slipping between two edges.
        if (t > 1e-6f && u >= -1e-5f && u <= 1.0f + 1e-5f) return from + dir * t;
    }
    return from;
}

// The centre followed by the outline from angle a0 on, swept by `sweep` radians.
void Wedge(const Poly& outline, glm::vec2 centre, float a0, float sweep, bool clockwise,
           std::vector<std::pair<float, glm::vec2>>& inside, Poly& out) {
    const float sign = clockwise ? -1.0f : 1.0f;
    // The angle turned from a0 in the sweep's direction, from 0 up to a full turn. fmod keeps the
    // sign, hence the correction. Clockwise from the top, a point at 0 degrees gives -(0 - 90) =
    // 90 degrees.
    auto along = [&](glm::vec2 v) {
        float a = sign * (std::atan2(v.y - centre.y, v.x - centre.x) - a0);
        a = std::fmod(a, 2.0f * kPi);
        return a < 0.0f ? a + 2.0f * kPi : a;
    };
    inside.clear();
    // Corners on the two bounding rays are left out, as RayExit supplies those points and doubles
    // would make empty triangles.
    for (const glm::vec2& v : outline)
        if (float t = along(v); t > 1e-5f && t < sweep - 1e-5f) inside.emplace_back(t, v);
    // The outline starts at an arbitrary corner and runs counter-clockwise, so neither the start
    // nor the direction of the sweep matches its order.
    std::sort(inside.begin(), inside.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    const float a1 = a0 + sign * sweep;
    out.clear();
    out.push_back(centre);
    out.push_back(RayExit(outline, centre, {std::cos(a0), std::sin(a0)}));
    for (const auto& [t, v] : inside) out.push_back(v);
    out.push_back(RayExit(outline, centre, {std::cos(a1), std::sin(a1)}));
}

// Angles are in local space with y up, so the top is at +90 degrees.
float StartAngle(UiPainter::Edge origin) {
    switch (origin) {
        case UiPainter::Edge::Right:
            return 0.0f;
        case UiPainter::Edge::Top:
            return 0.5f * kPi;
        case UiPainter::Edge::Left:
            return kPi;
        case UiPainter::Edge::Bottom:
            break;
    }
    return -0.5f * kPi;
}

// The root of the area scale: stretching by 2 and 8 gives 4. Turning has no effect, and the
// absolute value covers mirrored elements.
float PixelsPerUnit(const UiAffine& m) {
    return std::sqrt(std::abs(glm::determinant(m.linear)));
}

// Length in bytes of the UTF-8 character starting at p.
int Utf8Length(const char* p, const char* end) {
    // Starting at 1 guarantees progress even on malformed bytes. Continuation bytes have the form
    // 10xxxxxx, so C3 A9 counts as one character of 2 bytes.
    int n = 1;
    while (p + n < end && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) ++n;
    return n;
}

// Kinds of drawing call, the first byte of a cache key.
enum CallKind : std::uint8_t { kShapeCall = 1, kPolygonCall, kTextCall, kShineCall };

}  // namespace

UiPainter::UiPainter(const Target& target, const UiPlacement& placement, float alpha)
    : target_(target),
      placement_(placement),
      alpha_(std::clamp(alpha, 0.0f, 1.0f)),
      cache_(target.cache) {
    // The scratch buffers and key functions are needed even when nothing is kept between frames.
    if (!cache_) {
        own_ = std::make_unique<UiDrawCache>();
        cache_ = own_.get();
    }
}

// Defined here because the header only declares UiDrawCache, and unique_ptr needs the full type to
// delete it.
UiPainter::~UiPainter() = default;

// Holds what affects each kind of call, so a moved, turned or faded element gets a new key. The
// callers add their own inputs afterwards.
void UiPainter::StartKey(std::uint8_t kind) {
    cache_->StartKey(kind);
    cache_->Add(placement_.toScreen.linear);
    cache_->Add(placement_.toScreen.offset);
    cache_->Add(alpha_);
    cache_->Add(target_.screenHeight);
}

// The key must be complete before this is called. The test looks at the target's cache, since
// cache_ is never null and a painter's own cache serves only for its buffers.
template <class Draw>
void UiPainter::Cached(Draw&& draw) {
    ImDrawList& list = *target_.list;
    if (!target_.cache) {
        draw();
        return;
    }
    if (cache_->Replay(list)) return;
    cache_->BeginRecord(list);
    draw();
    cache_->EndRecord(list);
}

// Clamping comes before the element's alpha and the conversion, which would be undefined for
// negative values. Adding 0.5 rounds: an alpha of 1 faded by 0.5 gives 127.5 + 0.5 = 128.
unsigned UiPainter::PackColor(glm::vec4 c) const {
    c = glm::clamp(c, glm::vec4(0.0f), glm::vec4(1.0f));
    c.a *= alpha_;
    auto byte = [](float v) { return static_cast<unsigned>(v * 255.0f + 0.5f); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

void UiPainter::FillRect(const UiRect& local, glm::vec4 color, float cornerRadius) {
    FillShape({local, cornerRadius}, color, nullptr, {0, 0, 1, 1});
}

void UiPainter::FillTexture(const UiRect& local, const std::shared_ptr<const Texture>& texture,
                            glm::vec4 uvRect, glm::vec4 color, float cornerRadius) {
    FillShape({local, cornerRadius}, color, texture, uvRect);
}

void UiPainter::FillPolygon(std::span<const glm::vec2> points, std::span<const glm::vec4> colors) {
    if (!target_.list || colors.empty()) return;
    StartKey(kPolygonCall);
    // Each length goes in ahead of its bytes, so that points and colours can't run into each other
    // and form the same key for different input.
    cache_->Add(points.size());
    cache_->AddBytes(points.data(), points.size_bytes());
    cache_->Add(colors.size());
    cache_->AddBytes(colors.data(), colors.size_bytes());
    Cached([&] { Emit(points, colors, true, {}, {0, 0, 1, 1}, nullptr); });
}

void UiPainter::FillShape(const Shape& shape, glm::vec4 color,
                          const std::shared_ptr<const Texture>& texture, glm::vec4 uvRect) {
    if (!target_.list || color.a * alpha_ <= 0.0f) return;
    const glm::vec2 size = shape.rect.Size();
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    // Whole ignores the amount. The clamped value goes into the key, so 1.0 and 1.2 share one
    // drawing.
    const float amount = shape.fill == Fill::Whole ? 1.0f : std::clamp(shape.amount, 0.0f, 1.0f);
    if (amount <= 0.0f) return;
    UiTextureId id = nullptr;
    if (texture && target_.resolve && *target_.resolve) id = (*target_.resolve)(texture);

    StartKey(kShapeCall);
    cache_->Add(shape.rect.min);
    cache_->Add(shape.rect.max);
    cache_->Add(shape.cornerRadius);
    cache_->Add(static_cast<std::uint8_t>(shape.fill));
    cache_->Add(static_cast<std::uint8_t>(shape.origin));
    cache_->Add(static_cast<std::uint8_t>(shape.clockwise));
    cache_->Add(amount);
    cache_->Add(color);
    cache_->Add(id);
    // Without an id the texture coordinates have no effect, so plain draws that differ only in
    // them can share an entry.
    if (id) cache_->Add(uvRect);
    // A texture is a draw command of its own, set around the cached vertices.
    if (id) target_.list->PushTextureID(id);
    Cached([&] {
        UiDrawCache& c = *cache_;
        Poly* poly = &c.outline;
        Outline(shape.rect, shape.cornerRadius, PixelsPerUnit(placement_.toScreen), *poly);
        bool convex = true;
        const UiRect& r = shape.rect;
        // For a bar the kept side is written as dot(p, n) <= d, so growing from the right or top
        // needs negated normals. With x from 0 to 200 and an amount of 0.25, Left keeps x <= 50
        // and Right keeps -x <= -150, that is 150 to 200.
        if (amount < 1.0f) {
            switch (shape.fill) {
                case Fill::Horizontal:
                    if (shape.origin == Edge::Right)
                        ClipHalfPlane(*poly, {-1, 0}, -(r.max.x - size.x * amount), c.clipped);
                    else
                        ClipHalfPlane(*poly, {1, 0}, r.min.x + size.x * amount, c.clipped);
                    poly = &c.clipped;
                    break;
                case Fill::Vertical:
                    if (shape.origin == Edge::Top)
                        ClipHalfPlane(*poly, {0, -1}, -(r.max.y - size.y * amount), c.clipped);
                    else
                        ClipHalfPlane(*poly, {0, 1}, r.min.y + size.y * amount, c.clipped);
                    poly = &c.clipped;
                    break;
                case Fill::Radial360:
                    Wedge(*poly, r.Center(), StartAngle(shape.origin), amount * 2.0f * kPi,
                          shape.clockwise, c.around, c.clipped);
                    poly = &c.clipped;
                    // Past half a turn the centre becomes an inward corner, which the convex fill
                    // can't draw. The plain fan still can, because Wedge puts the centre first and
                    // it sees the whole outline.
                    convex = amount <= 0.5f;
                    break;
                case Fill::Whole:
                    break;
            }
        }
        const glm::vec4 one[1] = {color};
        Emit(*poly, one, convex, r, uvRect, id);
    });
    // Outside the lambda, so the push is matched after a replay too.
    if (id) target_.list->PopTextureID();
}

void UiPainter::Emit(std::span<const glm::vec2> points, std::span<const glm::vec4> colors,
                     bool convex, const UiRect& uvFrame, glm::vec4 uvRect, UiTextureId texture) {
    ImDrawList* dl = target_.list;
    const std::size_t n = points.size();
    // Clipping can leave fewer than three points, which have no area.
    if (!dl || n < 3 || colors.empty()) return;
    const float h = target_.screenHeight;
    std::vector<ImVec2>& pts = cache_->screen;
    pts.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 s = placement_.toScreen.Apply(points[i]);
        pts[i] = ImVec2(s.x, h - s.y);
    }
    const bool oneColor = colors.size() == 1;
    if (!texture && oneColor && convex) {
        // The anti-aliased fill wants the points clockwise on the (y down) screen.
        float area = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            const ImVec2& a = pts[i];
            const ImVec2& b = pts[(i + 1) % n];
            area += a.x * b.y - b.x * a.y;
        }
        // With y down, a positive sum means clockwise: (0,0), (1,0), (1,1) gives 1. The direction
        // is measured because a mirrored element reverses it.
        if (area < 0.0f) std::reverse(pts.begin(), pts.end());
        dl->AddConvexPolyFilled(pts.data(), static_cast<int>(n), PackColor(colors[0]));
        return;
    }
    // The lower limit avoids dividing by zero for a frame without size.
    const glm::vec2 frameSize = glm::max(uvFrame.Size(), glm::vec2(1e-6f));
    // Untextured vertices sample the atlas's white texel, so the vertex colour comes out
    // unchanged.
    const ImVec2 white = dl->_Data->TexUvWhitePixel;
    const int count = static_cast<int>(n);
    dl->PrimReserve((count - 2) * 3, count);
    // Read after PrimReserve, which may start a new index range, and before PrimWriteVtx, which
    // advances the counter.
    const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    for (std::size_t i = 0; i < n; ++i) {
        ImVec2 uv = white;
        if (texture) {
            // Measured against the full frame, so a partly filled bar reveals the image instead of
            // squeezing it. A quarter across the frame, a uvRect with u = 0.5 and width 0.5 gives
            // 0.5 + 0.25 * 0.5 = 0.625.
            const glm::vec2 t = (points[i] - uvFrame.min) / frameSize;
            uv = ImVec2(uvRect.x + t.x * uvRect.z, uvRect.y + t.y * uvRect.w);
        }
        dl->PrimWriteVtx(pts[i], uv, PackColor(colors[oneColor ? 0 : i]));
    }
    for (int i = 1; i + 1 < count; ++i) {
        dl->PrimWriteIdx(base);
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
}

void UiPainter::DrawText(const UiRect& local, std::string_view text, const TextStyle& style,
                         glm::vec4 color) {
    ImDrawList* dl = target_.list;
    if (!dl || !target_.fonts || text.empty() || color.a * alpha_ <= 0.0f) return;
    const float s = PixelsPerUnit(placement_.toScreen);
    const float px = style.fontSize * s;
    // The negated comparisons reject NaN as well, and the limit on s protects the later divisions
    // by it.
    if (!(s >= 1e-4f) || !(px >= 0.5f) || !std::isfinite(px)) return;
    const ImFont* font = target_.fonts->Pick(style.fontStyle == FontStyle::Bold, px);
    // Lay out in "text space": screen pixels from the rect's top left, y down.
    const float width = local.Size().x * s;
    const float height = local.Size().y * s;

    StartKey(kTextCall);
    cache_->Add(local.min);
    cache_->Add(local.max);
    cache_->Add(style.fontSize);
    cache_->Add(font);
    cache_->Add(static_cast<std::uint8_t>(style.alignment));
    cache_->Add(static_cast<std::uint8_t>(style.wrap));
    cache_->Add(style.lineSpacing);
    cache_->Add(PackColor(color));
    cache_->Add(text.size());
    cache_->AddBytes(text.data(), text.size());
    Cached([&] { LayOutText(local, text, style, color, font, px, width, height); });
}

void UiPainter::LayOutText(const UiRect& local, std::string_view text, const TextStyle& style,
                           glm::vec4 color, const ImFont* font, float px, float width,
                           float height) {
    ImDrawList* dl = target_.list;
    const float s = PixelsPerUnit(placement_.toScreen);
    const float scale = px / font->FontSize;
    auto& lines = cache_->lines;
    lines.clear();
    const char* p = text.data();
    const char* const end = p + text.size();
    while (true) {
        // Empty lines are kept: "a\n" ends in a second, empty line, which counts towards the
        // height.
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (!nl) nl = end;
        if (style.wrap && width > 0.0f) {
            const char* q = p;
            bool first = true;
            while (true) {
                // Blanks at a wrap point are dropped, while those opening a paragraph stay as
                // indentation.
                if (!first)
                    while (q < nl && (*q == ' ' || *q == '\t')) ++q;
                if (q >= nl && !first) break;
                const char* eol = q >= nl ? nl : font->CalcWordWrapPositionA(scale, q, nl, width);
                // When not even one character fits, one is taken anyway; otherwise the loop would
                // never end.
                if (eol <= q && q < nl) eol = q + Utf8Length(q, nl);
                // Trailing blanks would push centred and right-aligned lines to the left. Only the
                // stored line is shortened; the search goes on from eol.
                const char* trimmed = eol;
                while (trimmed > q && (trimmed[-1] == ' ' || trimmed[-1] == '\t')) --trimmed;
                lines.emplace_back(q, trimmed);
                q = eol;
                first = false;
                if (q >= nl) break;
            }
        } else {
            lines.emplace_back(p, nl);
        }
        if (nl == end) break;
        p = nl + 1;
    }

    // Relies on the order of TextAnchor: LowerCenter is 7, so column 7 % 3 = 1 and row 7 / 3 = 2.
    const int column = static_cast<int>(style.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(style.alignment) / 3;     // 0 upper, 1 middle, 2 lower
    const float lineHeight = px * style.lineSpacing;
    // Spacing applies between lines only: three lines of 20 pixels at 1.5 take 30 * 2 + 20 = 80.
    // There is at least one line here, so the subtraction can't wrap. Text taller than the rect
    // starts above it when centred: in a height of 60, y is -10.
    const float total = lineHeight * static_cast<float>(lines.size() - 1) + px;
    float y = row == 0 ? 0.0f : row == 1 ? (height - total) * 0.5f : height - total;

    // Marks where this text's vertices begin, so the transform below leaves earlier drawings
    // alone.
    const int first = dl->VtxBuffer.Size;
    const ImVec4 noCull(-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX);  // the GPU clips
    const ImU32 col = PackColor(color);
    for (const auto& [b, e] : lines) {
        if (b != e) {
            const float w = font->CalcTextSizeA(px, FLT_MAX, 0.0f, b, e).x;
            const float x = column == 0 ? 0.0f : column == 1 ? (width - w) * 0.5f : width - w;
            font->RenderText(dl, px, ImVec2(x, y), col, noCull, b, e, 0.0f, false);
        }
        y += lineHeight;
    }

    // Text space to the (y down) screen: through the rect's top left and the element's turn.
    const glm::mat2 toLocal(1.0f / s, 0.0f, 0.0f, -1.0f / s);
    const glm::mat2 flip(1.0f, 0.0f, 0.0f, -1.0f);
    // Applied right to left. For an unturned element with even scale s the factors cancel to the
    // identity, which is what the upright test looks for.
    const glm::mat2 m = flip * placement_.toScreen.linear * toLocal;
    glm::vec2 t = flip * placement_.toScreen.Apply({local.min.x, local.max.y}) +
                  glm::vec2(0.0f, target_.screenHeight);
    const bool upright = std::abs(m[0][0] - 1.0f) < 1e-4f && std::abs(m[1][1] - 1.0f) < 1e-4f &&
                         std::abs(m[0][1]) < 1e-4f && std::abs(m[1][0]) < 1e-4f;
    if (upright) t = glm::round(t);  // whole pixels keep glyphs sharp
    // Runs inside the recorded part, so a replay needs no further transform.
    for (int i = first; i < dl->VtxBuffer.Size; ++i) {
        ImDrawVert& v = dl->VtxBuffer[i];
        const glm::vec2 q = m * glm::vec2(v.pos.x, v.pos.y) + t;
        v.pos = ImVec2(q.x, q.y);
    }
}

void UiPainter::FillShine(const UiRect& local, float cornerRadius, float position, float widthShare,
                          float angle, glm::vec4 color) {
    const glm::vec2 size = local.Size();
    const float half = 0.5f * std::clamp(widthShare, 0.0f, 1.0f) * size.x;
    if (!target_.list || half <= 0.0f || size.y <= 0.0f || color.a * alpha_ <= 0.0f) return;
    StartKey(kShineCall);
    cache_->Add(local.min);
    cache_->Add(local.max);
    cache_->Add(cornerRadius);
    cache_->Add(position);
    cache_->Add(widthShare);
    cache_->Add(angle);
    cache_->Add(color);
    Cached([&] {
        UiDrawCache& c = *cache_;
        const Poly& outline = c.outline;
        Outline(local, cornerRadius, PixelsPerUnit(placement_.toScreen), c.outline);
        // The limit keeps the tangent finite, at most about 5.7.
        const float lean = std::tan(std::clamp(angle, -80.0f, 80.0f) * kPi / 180.0f);
        const float cy = local.Center().y;
        const float cx = local.min.x + std::clamp(position, 0.0f, 1.0f) * size.x;
        // The position holds at mid height; at 45 degrees the middle line is 10 units further
        // right 10 units higher up.
        auto centreAt = [&](float y) { return cx + lean * (y - cy); };
        const float bottom = local.min.y - 1.0f;
        const float top = local.max.y + 1.0f;
        // Two halves share the middle line, because colour is interpolated between vertices and a
        // single quad would have none at the brightest place.
        for (float side : {-1.0f, 1.0f}) {
            Poly& band = c.band;
            band.assign({{centreAt(bottom), bottom},
                         {centreAt(bottom) + side * half, bottom},
                         {centreAt(top) + side * half, top},
                         {centreAt(top), top}});
            // The left half comes out clockwise; reversing it gives both the same winding.
            if (side < 0.0f) std::reverse(band.begin(), band.end());
            // Clipping by one outline edge after another works because the outline is convex. The
            // normals needn't have unit length, as both sides of the comparison scale alike.
            for (std::size_t i = 0; i < outline.size() && band.size() >= 3; ++i) {
                const glm::vec2 a = outline[i];
                const glm::vec2 e = outline[(i + 1) % outline.size()] - a;
                const glm::vec2 n(e.y, -e.x);  // outward for a counter-clockwise outline
                ClipHalfPlane(band, n, glm::dot(a, n), c.clipped);
                band.swap(c.clipped);
            }
            if (band.size() < 3) continue;
            c.colors.clear();
            for (const glm::vec2& p : band) {
                // Measured along the point's own height, so corners made by clipping get the right
                // share: with half = 30, a point 10 away keeps two thirds of the alpha.
                const float fade = 1.0f - std::min(1.0f, std::abs(p.x - centreAt(p.y)) / half);
                c.colors.emplace_back(color.r, color.g, color.b, color.a * fade);
            }
            Emit(band, c.colors, true, {}, {0, 0, 1, 1}, nullptr);
        }
    });
}

}  // namespace furrow
