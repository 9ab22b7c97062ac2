/*
 * Builds small interfaces in a UiRig without a graphics context and checks the ImGui geometry they
 * produce. A test sets up components, calls Step() to run a frame, then asks CanvasDrawLists() or
 * DrawData() for the result; asking is what makes the frame get drawn, so a change shows after
 * another Step(). The first tests measure vertices, indices and commands against positions worked
 * out on a 1920x1080 screen whose centre is (960, 540). The later ones compare whole frames as
 * bytes, once between a reused and a fresh interface, and once between a frame and a simulated
 * device fed by UiUploads.
 */
#include <cfloat>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <imgui.h>

#include "UiRig.h"
#include "platform/services/ButtonShine.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/UiUploads.h"

namespace furrow::test {
namespace {

// Bounds of a draw list's vertices, on ImGui's screen (y down).
struct Extent {
    // The bounds start inside out, so the first vertex replaces both corners. For an empty list
    // they stay that way and count is 0.
    ImVec2 min{FLT_MAX, FLT_MAX};
    ImVec2 max{-FLT_MAX, -FLT_MAX};
    int count = 0;
};
// Looks at vertex positions alone and ignores the clip rectangles of the commands, so geometry
// that clipping would hide still widens the result.
Extent ExtentOf(const ImDrawList& list) {
    Extent e;
    for (const ImDrawVert& v : list.VtxBuffer) {
        e.min = ImVec2(std::min(e.min.x, v.pos.x), std::min(e.min.y, v.pos.y));
        e.max = ImVec2(std::max(e.max.x, v.pos.x), std::max(e.max.y, v.pos.y));
        ++e.count;
    }
    return e;
}

// Adds up the lists of every canvas, so 0 means that no canvas has any geometry. The call also
// draws the current frame if nothing has asked for it yet.
int VertexCount(UiRig& r) {
    int n = 0;
    for (ImDrawList* l : r.ui->CanvasDrawLists()) n += l->VtxBuffer.Size;
    return n;
}

TEST(UiDraw, TextLayoutProducesVerticesHeadless) {
    // A 600x200 rect at the centre of 1920x1080: x 660..1260, y 440..640 on the y-down screen.
    struct Case {
        TextAnchor anchor;
        float x;  // expected left, centre or right of the ink, by column
        float y;  // expected top, middle or bottom of the ink, by row
    } cases[] = {
        {TextAnchor::UpperLeft, 660, 440},
        {TextAnchor::MiddleCenter, 960, 540},
        {TextAnchor::LowerRight, 1260, 640},
    };
    // Each case gets its own rig, so the one list holds this label and nothing left from an
    // earlier case.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        UiRig r;
        auto* text = r.Element("Label", nullptr, {0, 0}, {600, 200})->AddComponent<Text>();
        text->text = "Furrow";
        text->fontSize = 40;
        text->alignment = c.anchor;
        r.Step();
        ASSERT_EQ(r.ui->CanvasDrawLists().size(), 1u);
        const Extent e = ExtentOf(*r.ui->CanvasDrawLists()[0]);
        // "Furrow" has six letters and no space, one quad each: 24 vertices.
        EXPECT_EQ(e.count, 6 * 4) << "four vertices a glyph";
        // This relies on TextAnchor being numbered row by row, three to a row: a value of 4 gives
        // column 1 and row 1, the middle centre.
        const int column = static_cast<int>(c.anchor) % 3;
        const int row = static_cast<int>(c.anchor) / 3;
        // Picks the side of the ink that the alignment pins: the left edge for column 0, the
        // midpoint for column 1, the right edge for column 2. The row does the same from top to
        // bottom.
        const float x = column == 0 ? e.min.x : column == 1 ? (e.min.x + e.max.x) / 2 : e.max.x;
        const float y = row == 0 ? e.min.y : row == 1 ? (e.min.y + e.max.y) / 2 : e.max.y;
        // The ink need not touch the rect, as glyphs have bearings and room above and below them.
        // For the lower right case a right edge of 1254..1266 and a bottom of 628..652 pass.
        EXPECT_NEAR(x, c.x, 6.0f);
        EXPECT_NEAR(y, c.y, 12.0f);
        // Between 20 and 45 px is one line at font size 40; a label that wrapped would be taller.
        EXPECT_GT(e.max.y - e.min.y, 20.0f);
        EXPECT_LT(e.max.y - e.min.y, 45.0f);

        // The frame's combined data must agree with the single canvas list measured above, in its
        // number of lists and its vertex total.
        ImDrawData* data = r.ui->DrawData();
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->Valid);
        EXPECT_EQ(data->CmdListsCount, 1);
        EXPECT_EQ(data->TotalVtxCount, e.count);
        EXPECT_EQ(data->DisplaySize.x, 1920.0f);
        EXPECT_EQ(data->DisplaySize.y, 1080.0f);
    }
}

TEST(UiDraw, TheFontAtlasIsBuiltWithoutAGraphicsContext) {
    UiRig r;
    ImFontAtlas* atlas = r.ui->FontAtlas();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // ImGui rasterises the atlas in main memory, so this works with no texture upload. The pixels
    // stay the atlas's own and are not freed here.
    atlas->GetTexDataAsAlpha8(&pixels, &w, &h);
    EXPECT_NE(pixels, nullptr);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    const std::filesystem::path system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The file name is checked just on machines that have this font; elsewhere the rest of the
    // test still runs.
    if (std::filesystem::exists(system)) {
        EXPECT_EQ(r.ui->Fonts().RegularFile().filename(), "DejaVuSans.ttf");
    }
    // Without any font files the built-in font stands in, and the fonts say why.
    UiFonts none({std::filesystem::temp_directory_path() / "furrow-no-fonts-here"});
    EXPECT_TRUE(none.RegularFile().empty());
    // Pick() must return a font even though no file was found, so text can still be laid out.
    EXPECT_NE(none.Pick(true, 30.0f), nullptr);
    EXPECT_NE(none.Problem().find("no DejaVu fonts in "), std::string::npos) << none.Problem();
}

TEST(UiDraw, LongTextWrapsAtTheRectWidth) {
    UiRig r;
    auto* text = r.Element("Label", nullptr, {0, 0}, {300, 400})->AddComponent<Text>();
    text->text = "Drive the tractor over every cell of the field";
    r.Step();
    Extent e = ExtentOf(*r.ui->CanvasDrawLists()[0]);
    EXPECT_GT(e.max.y - e.min.y, 2 * 40.0f) << "three lines";
    // The extent ignores clipping, so a line that ran past the rect and was merely cut off would
    // fail here.
    EXPECT_LE(e.max.x - e.min.x, 300.0f);
    // With wrapping off, the newline in the string is what breaks the text: a height of 60 to 90
    // px means two lines, not one and not three.
    text->wrap = false;
    text->text = "Drive the tractor\nover the field";
    r.Step();
    e = ExtentOf(*r.ui->CanvasDrawLists()[0]);
    EXPECT_GT(e.max.y - e.min.y, 60.0f);
    EXPECT_LT(e.max.y - e.min.y, 2 * 40.0f + 10.0f);
}

TEST(UiDraw, ImageFillsAndShapes) {
    // A 400x200 image at the centre: x 760..1160, y 440..640 on the y-down screen.
    struct Case {
        const char* name;
        // Runs after the image is added and before the first frame, so the expected corners are
        // those of a first drawing.
        std::function<void(UiImage&, Object&)> setup;
        ImVec2 min, max;
    } cases[] = {
        {"whole", [](UiImage&, Object&) {}, {760, 440}, {1160, 640}},
        {"a quarter from the left",
         [](UiImage& i, Object&) {
             // A quarter of 400 px is 100 px, so the image ends at x = 860 with its full height.
             i.fillMethod = UiImage::FillMethod::Horizontal;
             i.SetFillAmount(0.25f);
         },
         {760, 440},
         {860, 640}},
        {"half from the right",
         [](UiImage& i, Object&) {
             // Half of 400 px measured back from the right edge at 1160 starts at x = 960.
             i.fillMethod = UiImage::FillMethod::Horizontal;
             i.fillOrigin = UiImage::FillOrigin::Right;
             i.SetFillAmount(0.5f);
         },
         {960, 440},
         {1160, 640}},
        {"a quarter from the top",
         [](UiImage& i, Object&) {
             // A quarter of the 200 px height is 50 px, so y runs from 440 to 490.
             i.fillMethod = UiImage::FillMethod::Vertical;
             i.fillOrigin = UiImage::FillOrigin::Top;
             i.SetFillAmount(0.25f);
         },
         {760, 440},
         {1160, 490}},
        {"a clock quarter from the top, clockwise",
         [](UiImage& i, Object&) {
             // The sweep goes from twelve to three o'clock and fills the upper right quadrant, out
             // to the corner of the rect and not just to a circle.
             i.fillMethod = UiImage::FillMethod::Radial360;
             i.fillOrigin = UiImage::FillOrigin::Top;
             i.SetFillAmount(0.25f);
         },
         {960, 440},
         {1160, 540}},
        {"a clock quarter from the bottom, clockwise",
         [](UiImage& i, Object&) {
             // From six o'clock, clockwise leads to nine o'clock, which is the lower left
             // quadrant.
             i.fillMethod = UiImage::FillMethod::Radial360;
             i.fillOrigin = UiImage::FillOrigin::Bottom;
             i.SetFillAmount(0.25f);
         },
         {760, 540},
         {960, 640}},
        {"a clock half from the right, counter-clockwise",
         [](UiImage& i, Object&) {
             // From three o'clock, counter-clockwise passes twelve and ends at nine, so the upper
             // half is filled. Clockwise would give the lower half.
             i.fillMethod = UiImage::FillMethod::Radial360;
             i.fillOrigin = UiImage::FillOrigin::Right;
             i.fillClockwise = false;
             i.SetFillAmount(0.5f);
         },
         {760, 440},
         {1160, 540}},
        {"fill amounts stay in 0..1",
         [](UiImage& i, Object&) {
             i.fillMethod = UiImage::FillMethod::Horizontal;
             // The stored amount is clamped to 1, so the image is drawn whole and not three times
             // as wide.
             i.SetFillAmount(3.0f);
             EXPECT_FLOAT_EQ(i.FillAmount(), 1.0f);
         },
         {760, 440},
         {1160, 640}},
        {"a turned steering wheel",
         [](UiImage& i, Object& o) {
             // A quarter turn about the centre swaps the sides: 400x200 becomes 200x400, so x
             // spans 860..1060 and y 340..740. The rounded ends still reach those bounds.
             i.cornerRadius = 1000;  // as round as its size allows
             o.GetComponent<RectTransform>()->SetRotation(90);
         },
         {860, 340},
         {1060, 740}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiRig r;
        Object* o = r.Element("Image", nullptr, {0, 0}, {400, 200});
        auto* image = o->AddComponent<UiImage>();
        c.setup(*image, *o);
        r.Step();
        const Extent e = ExtentOf(*r.ui->CanvasDrawLists()[0]);
        EXPECT_NEAR(e.min.x, c.min.x, 1.0f);
        EXPECT_NEAR(e.min.y, c.min.y, 1.0f);
        EXPECT_NEAR(e.max.x, c.max.x, 1.0f);
        EXPECT_NEAR(e.max.y, c.max.y, 1.0f);
    }
}

// Each point well inside a round shape is covered by exactly one triangle: a point covered
// twice shows as a seam through a translucent shape, one covered by none as a hole.
TEST(UiDraw, RoundShapesCoverTheirInsideOnce) {
    // The circle and the pill have a radius of half their shorter side, so whole ends are arcs;
    // the rounded rect keeps straight sides between its corners.
    struct Case {
        const char* name;
        glm::vec2 size;
        float radius;
    } cases[] = {
        {"circle", {340, 340}, 170},
        {"pill", {300, 34}, 17},
        {"rounded rect", {400, 200}, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiRig r;
        Object* o = r.Element("Shape", nullptr, {0, 0}, c.size);
        auto* image = o->AddComponent<UiImage>();
        image->color = {0.1f, 0.1f, 0.1f, 0.5f};
        image->cornerRadius = c.radius;
        r.Step();
        const ImDrawList& list = *r.ui->CanvasDrawLists()[0];
        ASSERT_GT(list.IdxBuffer.Size, 0);
        // Inside by more than 2 px: the signed distance of a rounded box.
        const glm::vec2 half = c.size * 0.5f;
        // In the 400x200 case with radius 40, a point 197 px right of the centre has q.x = 197 -
        // 160 = 37, so 37 - 40 = -3 and it is sampled. At 199 px the result is -1 and it is
        // skipped, which leaves the rim out of the count.
        auto inside = [&](glm::vec2 p) {
            const glm::vec2 q = glm::abs(p - glm::vec2(960, 540)) - (half - c.radius);
            const float d = glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f);
            return d - c.radius < -2.0f;
        };
        // Twice the signed area of a, b and p: its sign tells on which side of the edge from a to
        // b the point lies.
        auto cross = [](ImVec2 a, ImVec2 b, glm::vec2 p) {
            return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        };
        int twice = 0, never = 0, points = 0;
        // Odd offsets keep the samples off the triangles' shared edges.
        for (float y = 540 - half.y + 0.31f; y < 540 + half.y; y += 2.0f)
            for (float x = 960 - half.x + 0.67f; x < 960 + half.x; x += 2.0f) {
                const glm::vec2 p(x, y);
                if (!inside(p)) continue;
                ++points;
                int covered = 0;
                // Reads the whole index buffer as triangles and adds no command's vertex offset,
                // so it suits lists small enough for every offset to be zero.
                for (int i = 0; i + 2 < list.IdxBuffer.Size; i += 3) {
                    const ImVec2 a = list.VtxBuffer[list.IdxBuffer[i]].pos;
                    const ImVec2 b = list.VtxBuffer[list.IdxBuffer[i + 1]].pos;
                    const ImVec2 d = list.VtxBuffer[list.IdxBuffer[i + 2]].pos;
                    const float e0 = cross(a, b, p), e1 = cross(b, d, p), e2 = cross(d, a, p);
                    // Either winding counts, since the three signs need only agree. The strict
                    // comparisons leave out points exactly on an edge, and a triangle without area
                    // can cover nothing.
                    if ((e0 > 0 && e1 > 0 && e2 > 0) || (e0 < 0 && e1 < 0 && e2 < 0)) ++covered;
                }
                twice += covered > 1;
                never += covered == 0;
            }
        // Without this the two checks below would pass when no point was sampled at all.
        EXPECT_GT(points, 0);
        EXPECT_EQ(twice, 0);
        EXPECT_EQ(never, 0);
    }
}

TEST(UiDraw, HiddenThingsDrawNothing) {
    struct Case {
        const char* name;
        // Called after the label has been drawn once, so each case tests that existing geometry
        // goes away and not just that it is never made.
        std::function<void(UiRig&, Object&)> hide;
    } cases[] = {
        {"text disabled", [](UiRig&, Object& o) { o.GetComponent<Text>()->SetEnabled(false); }},
        {"object inactive", [](UiRig&, Object& o) { o.SetActive(false); }},
        {"canvas disabled",
         [](UiRig& r, Object&) { r.canvas->GetComponent<Canvas>()->SetEnabled(false); }},
        {"group faded out",
         [](UiRig& r, Object&) { r.canvas->AddComponent<CanvasGroup>()->alpha = 0; }},
        {"fill amount zero",
         [](UiRig&, Object& o) {
             // The text has to go too, or its glyphs would keep the count above zero and hide what
             // the empty image does.
             o.GetComponent<Text>()->SetEnabled(false);
             auto* i = o.AddComponent<UiImage>();
             i->fillMethod = UiImage::FillMethod::Radial360;
             i->SetFillAmount(0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiRig r;
        Object* o = r.Element("Label");
        o->AddComponent<Text>()->text = "Pause";
        r.Step();
        EXPECT_GT(VertexCount(r), 0);
        c.hide(r, *o);
        r.Step();
        EXPECT_EQ(VertexCount(r), 0);
        EXPECT_EQ(r.ui->DrawData()->TotalVtxCount, 0);
    }
}

TEST(UiDraw, GroupAlphaFadesEverythingBelowIt) {
    UiRig r;
    Object* panel = r.Element("Panel");
    // Group alphas multiply down the tree: 0.5 here, 0.5 on the inner group and 1 for the colour
    // give 0.25, and 0.25 * 255 = 63.75.
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Object* inner = r.Box("Inner", panel);
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    inner->GetComponent<UiImage>()->color = {1, 0, 0, 1};
    r.Step();
    const ImDrawList& list = *r.ui->CanvasDrawLists()[0];
    ASSERT_GT(list.VtxBuffer.Size, 0);
    ImU32 inside = 0;
    // Alpha is the top byte of a packed colour, so the shift alone isolates it. The maximum finds
    // the body of the shape even if vertices at a smoothed edge are fainter.
    for (const ImDrawVert& v : list.VtxBuffer) inside = std::max(inside, v.col >> IM_COL32_A_SHIFT);
    EXPECT_EQ(inside, 64u);  // a quarter of 255, rounded
}

TEST(UiDraw, CanvasesDrawInSortOrderAndListsClipToTheirViewport) {
    UiRig r;
    // The canvas made first gets the higher order and the one made second the lower, so drawing in
    // order of creation would fail the test.
    r.canvas->GetComponent<Canvas>()->sortOrder = 3;
    r.Box("Red")->GetComponent<UiImage>()->color = {1, 0, 0, 1};
    Object* low = r.NewCanvas("Low", -2);
    r.Box("Green", low)->GetComponent<UiImage>()->color = {0, 1, 0, 1};
    Object* view = r.Box("View", low, {0, 0}, {400, 200});
    // The content is 1200 px wide in a 400 px view and sticks out by 400 px on both sides, so it
    // needs clipping.
    Object* content = r.Box("Content", view, {0, 0}, {1200, 200});
    view->AddComponent<ScrollView>()->content = content->GetComponent<RectTransform>();
    r.Step();
    ASSERT_EQ(r.ui->CanvasDrawLists().size(), 2u);
    const ImDrawList& first = *r.ui->CanvasDrawLists()[0];
    ASSERT_GT(first.VtxBuffer.Size, 0);
    EXPECT_EQ(first.VtxBuffer[0].col, IM_COL32(0, 255, 0, 255));
    // The frame's data points at the same list objects that the canvases hand out, in the same
    // order.
    EXPECT_EQ(r.ui->DrawData()->CmdLists[0], &first);
    bool clipped = false;
    // ClipRect holds two corners, not a size: z is the right edge and w the bottom. Commands
    // without elements draw nothing and do not count.
    for (const ImDrawCmd& cmd : first.CmdBuffer)
        if (cmd.ElemCount > 0 && cmd.ClipRect.x == 760 && cmd.ClipRect.y == 440 &&
            cmd.ClipRect.z == 1160 && cmd.ClipRect.w == 640)
            clipped = true;
    EXPECT_TRUE(clipped) << "the content is drawn clipped to the viewport";
}

TEST(UiDraw, TexturesUseTheResolvedIdOrPlainColour) {
    UiRig r;
    Object* o = r.Element("Picture", nullptr, {0, 0}, {400, 200});
    auto* image = o->AddComponent<UiImage>();
    image->sprite = Asset<Texture>{std::make_shared<Texture>(), "textures/splash.texture.json"};
    r.Step();
    for (const ImDrawCmd& cmd : r.ui->CanvasDrawLists()[0]->CmdBuffer)
        EXPECT_EQ(cmd.TextureId, r.ui->FontAtlas()->TexID) << "no texture headless: plain colour";

    // A made-up handle that is compared and never dereferenced.
    void* const name = reinterpret_cast<void*>(static_cast<std::uintptr_t>(42));
    const Texture* asked = nullptr;
    r.ui->SetTextureResolver([&](const std::shared_ptr<const Texture>& t) {
        asked = t.get();
        return name;
    });
    // The previous frame has already been drawn without the resolver; a new frame is needed for it
    // to be asked.
    r.Step();
    const ImDrawList& list = *r.ui->CanvasDrawLists()[0];  // drawn when asked for
    EXPECT_EQ(asked, image->sprite.Get());
    int textured = 0;
    // ElemCount counts indices, so the 6 expected below are two triangles: the picture is one quad
    // and nothing else carries the handle.
    for (const ImDrawCmd& cmd : list.CmdBuffer)
        if (cmd.TextureId == name) textured += static_cast<int>(cmd.ElemCount);
    EXPECT_EQ(textured, 6);
    // Texture rows run from the bottom: the top-left corner samples v = 1.
    for (const ImDrawVert& v : list.VtxBuffer)
        if (std::abs(v.pos.x - 760) < 0.01f && std::abs(v.pos.y - 440) < 0.01f) {
            EXPECT_FLOAT_EQ(v.uv.x, 0.0f);
            EXPECT_FLOAT_EQ(v.uv.y, 1.0f);
        }
}

TEST(UiDraw, AShineSweepsOverItsButton) {
    UiRig r;
    Object* o = r.Box("Buy", nullptr, {0, 0}, {400, 100});
    r.Step();
    // The button's own vertices, the baseline that the count must rise above during the shine and
    // return to exactly afterwards.
    const int plain = VertexCount(r);
    auto* shine = o->AddComponent<ButtonShine>();
    r.Step(30);
    ASSERT_TRUE(shine->IsShining());
    EXPECT_GT(VertexCount(r), plain);
    const Extent e = ExtentOf(*r.ui->CanvasDrawLists()[0]);
    // ExtentOf() ignores clip rectangles, so the shine's vertices themselves have to be cut to the
    // button's 760..1160.
    EXPECT_GE(e.min.x, 760 - 1.0f);  // clipped to the button
    EXPECT_LE(e.max.x, 1160 + 1.0f);
    shine->SetEnabled(false);
    r.Step();
    EXPECT_EQ(VertexCount(r), plain);
}

// Draws a knob in the upper right quarter of its element, in the element's own units.
class Knob : public Component, public IUiDrawHandler {
public:
    // Also records the rect the painter reports, which tells the test whether, and in which
    // coordinates, drawing took place.
    void OnDrawUi(UiPainter& painter) override {
        painter.FillRect({{0, 0}, {100, 50}}, {1, 1, 1, 1});
        rect = painter.Rect();
    }
    UiRect rect;
};

TEST(UiDraw, ACustomDrawerPaintsInItsElementsUnits) {
    UiRig r;
    Object* o = r.Element("Stick", nullptr, {0, 0}, {200, 200});
    o->GetComponent<RectTransform>()->SetRotation(90);  // local x points up, local y left
    auto* knob = o->AddComponent<Knob>();
    r.Step();
    EXPECT_EQ(knob->rect, UiRect{}) << "headless, nothing is drawn until it is asked for";
    const Extent e = ExtentOf(*r.ui->CanvasDrawLists()[0]);
    // The painter's rect is centred on the element and not turned: the rotation is applied to what
    // is painted.
    EXPECT_EQ(knob->rect, (UiRect{{-100, -100}, {100, 100}}));
    // A quarter turn takes local (x, y) to (-y, x), so the corner (100, 50) lands 50 px left of
    // and 100 px above the centre: x 910..960 and y 440..540.
    EXPECT_NEAR(e.min.x, 910, 1.0f);
    EXPECT_NEAR(e.max.x, 960, 1.0f);
    EXPECT_NEAR(e.min.y, 440, 1.0f);
    EXPECT_NEAR(e.max.y, 540, 1.0f);
}

}  // namespace
}  // namespace furrow::test

namespace furrow::test {
namespace {

// Every list of a frame's drawing, as bytes that must match.
struct Drawing {
    std::vector<std::string> lists;
    // Compares the number of lists, then their bytes in order, so even a difference in the last
    // bit of a float counts.
    bool operator==(const Drawing&) const = default;
};
// Asking for the data also draws the frame, so a call whose result is dropped still has an effect.
Drawing DrawingOf(UiRig& r) {
    Drawing d;
    ImDrawData* data = r.ui->DrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList& list = *data->CmdLists[l];
        std::string bytes;
        auto add = [&](const void* p, std::size_t n) {
            bytes.append(static_cast<const char*>(p), n);
        };
        add(list.VtxBuffer.Data,
            static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
        add(list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
        // The fields are copied one by one so that padding and callback pointers stay out of the
        // comparison.
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            add(&cmd.ClipRect, sizeof cmd.ClipRect);
            add(&cmd.TextureId, sizeof cmd.TextureId);
            add(&cmd.VtxOffset, sizeof cmd.VtxOffset);
            add(&cmd.IdxOffset, sizeof cmd.IdxOffset);
            add(&cmd.ElemCount, sizeof cmd.ElemCount);
        }
        d.lists.push_back(std::move(bytes));
    }
    return d;
}

// A panel of the kinds of drawing an interface does: plain and round shapes, a clock fill, a
// texture, text, a custom drawer and a shine.
struct Panel {
    explicit Panel(UiRig& r) {
        r.ui->SetTextureResolver([](const std::shared_ptr<const Texture>& t) {
            // The same fixed handle in every rig, so that commands of two separate interfaces can
            // match byte for byte.
            return t ? reinterpret_cast<UiTextureId>(static_cast<std::uintptr_t>(7)) : nullptr;
        });
        // Everything else hangs below this group, so one change of its alpha reaches every kind of
        // drawing.
        group = r.Element("Group", nullptr, {0, 0}, {1200, 800});
        group->AddComponent<CanvasGroup>();
        pill = r.Box("Pill", group, {-300, 200}, {300, 60});
        pill->GetComponent<UiImage>()->cornerRadius = 30;
        clock = r.Box("Clock", group, {200, 200}, {160, 160});
        auto* face = clock->GetComponent<UiImage>();
        face->fillMethod = UiImage::FillMethod::Radial360;
        face->SetFillAmount(0.3f);
        picture = r.Box("Picture", group, {-300, -100}, {200, 100});
        picture->GetComponent<UiImage>()->sprite =
            Asset<Texture>{std::make_shared<Texture>(), "textures/any.texture.json"};
        label = r.Element("Label", group, {200, -100}, {400, 100})->AddComponent<Text>();
        label->text = "Field 1 of 3";
        knob = r.Element("Knob", group, {0, -300}, {100, 100})->AddComponent<Knob>();
        shine = r.Box("Buy", group, {300, -300}, {300, 80})->AddComponent<ButtonShine>();
    }
    // Plain pointers to objects the rig made; a Panel must not be used after its rig is gone.
    Object* group;
    Object* pill;
    Object* clock;
    Object* picture;
    Text* label;
    Knob* knob;
    ButtonShine* shine;
};

// The drawing of a frame that reuses last frame's geometry where nothing changed is the drawing
// of an interface drawn for the first time.
TEST(UiDraw, ARedrawnInterfaceMatchesOneDrawnAfresh) {
    struct Case {
        const char* name;
        // Applied to two separate panels, so a change may depend on nothing but the panel it is
        // given.
        std::function<void(Panel&)> change;
    } cases[] = {
        {"nothing", [](Panel&) {}},
        {"a colour",
         [](Panel& p) {
             p.pill->GetComponent<UiImage>()->color = {1, 0, 0, 1};
         }},
        {"a corner", [](Panel& p) { p.pill->GetComponent<UiImage>()->cornerRadius = 10; }},
        {"a fill", [](Panel& p) { p.clock->GetComponent<UiImage>()->SetFillAmount(0.8f); }},
        {"a text", [](Panel& p) { p.label->text = "Field 2 of 3"; }},
        {"a font size", [](Panel& p) { p.label->fontSize = 52; }},
        {"a texture's part",
         [](Panel& p) {
             p.picture->GetComponent<UiImage>()->uvRect = {0.5f, 0, 0.5f, 1};
         }},
        {"a move",
         [](Panel& p) { p.pill->GetComponent<RectTransform>()->anchoredPosition.x += 3; }},
        {"a turn", [](Panel& p) { p.clock->GetComponent<RectTransform>()->SetRotation(15); }},
        {"a fade", [](Panel& p) { p.group->GetComponent<CanvasGroup>()->alpha = 0.5f; }},
        {"one element fewer", [](Panel& p) { p.pill->SetActive(false); }},
        {"the custom drawer's place",
         [](Panel& p) {
             p.knob->GetObject().GetComponent<RectTransform>()->sizeDelta = {60, 60};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiRig redrawn;
        Panel a(redrawn);
        // Thirty steps here and one below make 31 before the change, the same as the fresh rig, so
        // the shine stands at the same place in both.
        redrawn.Step(30);  // the shine is sweeping
        // Drawn now and again after the next step, so there is earlier geometry to reuse when the
        // change comes.
        DrawingOf(redrawn);
        redrawn.Step();
        DrawingOf(redrawn);
        c.change(a);

        UiRig fresh;
        Panel b(fresh);
        // These frames are never asked for, so the fresh rig has no earlier geometry when its
        // first drawing is made.
        fresh.Step(31);
        c.change(b);
        fresh.Step();
        const Drawing want = DrawingOf(fresh);
        ASSERT_FALSE(want.lists.empty());

        redrawn.Step();
        // EXPECT_TRUE on the comparison keeps a failure from printing the raw bytes of both
        // drawings.
        EXPECT_TRUE(DrawingOf(redrawn) == want) << "the frame of the change";
        redrawn.Step();
        fresh.Step();
        // A second look catches geometry that was right in the frame of the change but was stored
        // wrongly for reuse.
        EXPECT_TRUE(DrawingOf(redrawn) == DrawingOf(fresh)) << "the frame after";
    }
}

// Counts how often it is asked to draw.
class DrawCounter : public Component, public IUiDrawHandler {
public:
    void OnDrawUi(UiPainter&) override { ++draws; }
    int draws = 0;
};

TEST(UiDraw, NothingIsDrawnUntilAskedAndOnceAFrame) {
    UiRig r;
    auto* counter = r.Element("Gauge")->AddComponent<DrawCounter>();
    r.Step(5);
    EXPECT_EQ(counter->draws, 0) << "headless, nobody looks";
    // The first request draws and the second finds the frame done. The count goes to 1 and not 5:
    // frames nobody asked for are not made up later.
    r.ui->DrawData();
    r.ui->CanvasDrawLists();
    EXPECT_EQ(counter->draws, 1);
    r.Step();
    // The other order of asking, to show that either call can trigger the one drawing.
    r.ui->CanvasDrawLists();
    r.ui->DrawData();
    EXPECT_EQ(counter->draws, 2);
}

// A device holds one vertex and one index buffer for each list and is sent, each frame, only
// the bytes that changed: what it holds after the sends is always the frame's drawing, and a
// still interface sends nothing.
TEST(UiDraw, TheDeviceIsSentOnlyWhatChanged) {
    UiRig r;
    Panel p(r);
    p.shine->GetObject().SetActive(false);  // it sweeps every frame
    // A second canvas means a second list, so a change in one can be told from a resend of both.
    Object* second = r.NewCanvas("Controls", 1);
    auto* gauge = r.Element("Gauge", second, {0, 300}, {400, 80})->AddComponent<Text>();
    gauge->text = "12 km/h";
    // The device: its buffers as the sends leave them.
    struct Held {
        std::vector<unsigned char> bytes;
        void Apply(const UiUploads::Buffer& b, const void* data) {
            // The filler differs from real data, so bytes of a new buffer that the sends left out
            // show up in Holds().
            if (b.resized) bytes.assign(b.capacity, 0xEE);  // a new buffer holds nothing yet
            // A failed assertion returns from Apply() before the copy, so a range beyond the
            // buffer is reported and not written.
            ASSERT_LE(b.send.offset + b.send.length, bytes.size());
            std::memcpy(bytes.data() + b.send.offset,
                        static_cast<const unsigned char*>(data) + b.send.offset, b.send.length);
        }
        // The buffer may be larger than the frame needs; what lies past size is left over and not
        // compared.
        bool Holds(const void* data, std::size_t size) const {
            return size <= bytes.size() && std::memcmp(bytes.data(), data, size) == 0;
        }
    };
    std::vector<Held> vertices, indices;
    UiUploads uploads;
    // Update() has to follow DrawData() and come before Lists() and Bytes(), which describe the
    // sends of that update. Returns the bytes sent and the bytes a full send would take.
    auto frame = [&](const char* what) {
        SCOPED_TRACE(what);
        r.Step();
        const ImDrawData& d = *r.ui->DrawData();
        uploads.Update(d);
        // Resizing keeps what the remaining lists already hold, so later partial sends are patched
        // onto the earlier frames as on a real device.
        vertices.resize(static_cast<std::size_t>(d.CmdListsCount));
        indices.resize(vertices.size());
        long long total = 0;
        for (int i = 0; i < d.CmdListsCount; ++i) {
            const ImDrawList& l = *d.CmdLists[i];
            const UiUploads::List& up = uploads.Lists()[static_cast<std::size_t>(i)];
            vertices[i].Apply(up.vertices, l.VtxBuffer.Data);
            indices[i].Apply(up.indices, l.IdxBuffer.Data);
            const std::size_t v = l.VtxBuffer.Size * sizeof(ImDrawVert);
            const std::size_t x = l.IdxBuffer.Size * sizeof(ImDrawIdx);
            EXPECT_TRUE(vertices[i].Holds(l.VtxBuffer.Data, v)) << "list " << i;
            EXPECT_TRUE(indices[i].Holds(l.IdxBuffer.Data, x)) << "list " << i;
            total += static_cast<long long>(v + x);
        }
        return std::pair(uploads.Bytes(), total);
    };
    auto [first, total] = frame("the first frame");
    // The device holds nothing at first, so everything has to be sent.
    EXPECT_EQ(first, total);
    EXPECT_GT(total, 4000);
    EXPECT_EQ(frame("as it was").first, 0);
    EXPECT_EQ(frame("still").first, 0);
    // The digits need equal widths here, or the glyphs after the changed one would move. Sending
    // from the digit to the end would take five glyphs of 80 bytes, 400 in all, and break the
    // limit below.
    gauge->text = "13 km/h";
    const long long digit = frame("one digit on the second canvas").first;
    EXPECT_GT(digit, 0);
    // One glyph is four vertices of 20 bytes: the glyphs after it (" km/h") are not sent again.
    EXPECT_LT(digit, 200) << "a glyph's vertices and nothing around them";
    EXPECT_EQ(frame("after it").first, 0);
    p.label->text = "Field 2 of 3, well done";
    // The longer label has more glyphs, so its data grows; the checks inside frame() show that the
    // device still ends up with the right bytes.
    EXPECT_GT(frame("a longer label").first, 0);
    p.pill->SetActive(false);
    // With an element gone, the geometry drawn after it moves forward in the buffers and has to be
    // sent to its new place.
    EXPECT_GT(frame("an element fewer").first, 0);
    p.pill->SetActive(true);
    // The byte count is not needed: the Holds() checks in frame() are the test.
    frame("and back");
    // Goes together with emptying the held buffers: if the uploads still believed in the old
    // contents, they would send little or nothing to a device that has lost everything.
    uploads.Forget();
    for (Held& h : vertices) h.bytes.clear();
    for (Held& h : indices) h.bytes.clear();
    const auto [lost, now] = frame("the device's buffers lost");
    EXPECT_EQ(lost, now);
}

}  // namespace
}  // namespace furrow::test
