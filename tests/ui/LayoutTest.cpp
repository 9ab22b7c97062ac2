/*
 * Checks where interface elements land on the screen, and how rects, positions and sizes convert
 * between canvas units and pixels. The first test runs a table: each row builds one element in a
 * fresh rig, and the same layout is then measured at two screen sizes. The others write screen
 * positions and sizes and read them back, and check the canvas scale on its own. Y grows upwards
 * throughout, so a rect's min is its bottom-left corner.
 */
#include <functional>

#include <gtest/gtest.h>

#include "UiRig.h"

namespace furrow::test {
namespace {

// The expected pixels are written to three decimals (573.333 for 573.3333), so an exact comparison
// would fail; 0.01 px absorbs the rounding. EXPECT rather than ASSERT lets one run report each
// wrong side.
void ExpectRect(const UiRect& got, const UiRect& want) {
    EXPECT_NEAR(got.min.x, want.min.x, 0.01f);
    EXPECT_NEAR(got.min.y, want.min.y, 0.01f);
    EXPECT_NEAR(got.max.x, want.max.x, 0.01f);
    EXPECT_NEAR(got.max.y, want.max.y, 0.01f);
}

// Screen rects of elements laid out for 1920x1080 on a 16:9 window (everything two thirds) and
// on a wide phone (same height: scale 1, the canvas grows to 2400 units wide).
TEST(UiLayout, AnchorsAndOffsetsAtTwoScreenSizes) {
    struct Case {
        const char* name;
        std::function<Object*(UiRig&)> build;
        UiRect at720;   // on 1280x720
        UiRect at1080;  // on 2400x1080
    } cases[] = {
        {"centred",
         [](UiRig& r) {
             // At scale 2/3 the 200x100 box becomes 133.33x66.67 about the centre (640, 360), so
             // its min x is 640 - 66.67 = 573.33.
             return r.Element("A", nullptr, {0, 0}, {200, 100});
         },
         {{573.333f, 326.667f}, {706.667f, 393.333f}},
         {{1100, 490}, {1300, 590}}},
        {"bottom-right corner, pivot in the corner",
         [](UiRig& r) {
             return r.Element("A", nullptr, {-20, 20}, {160, 160}, {1, 0}, {1, 0}, {1, 0});
         },
         {{1160, 13.333f}, {1266.667f, 120}},
         {{2220, 20}, {2380, 180}}},
        {"top bar stretched across with 20 on each side",
         [](UiRig& r) {
             // Along a stretched axis the size is the anchor span plus sizeDelta: on the 2400-wide
             // canvas 2400 - 40 = 2360, from 20 to 2380. Vertically the anchors coincide, so 120
             // is the height itself.
             return r.Element("A", nullptr, {0, 0}, {-40, 120}, {0, 1}, {1, 1}, {0.5f, 1});
         },
         {{13.333f, 640}, {1266.667f, 720}},
         {{20, 960}, {2380, 1080}}},
        {"full stretch with left, right and top insets",
         [](UiRig& r) {
             Object* o = r.Element("A", nullptr, {0, 0}, {0, 0}, {0, 0}, {1, 1});
             auto* rt = o->GetComponent<RectTransform>();
             rt->SetLeft(100);
             rt->SetRight(300);
             rt->SetTop(50);
             // Read back only after all three setters have run, so a setter that disturbed another
             // side would show here. Bottom was never set and must still be 0.
             EXPECT_FLOAT_EQ(rt->Left(), 100);
             EXPECT_FLOAT_EQ(rt->Right(), 300);
             EXPECT_FLOAT_EQ(rt->Top(), 50);
             EXPECT_FLOAT_EQ(rt->Bottom(), 0);
             return o;
         },
         {{66.667f, 0}, {1080, 686.667f}},
         {{100, 0}, {2100, 1030}}},
        {"child in the top-left corner of a panel",
         [](UiRig& r) {
             Object* panel = r.Element("Panel", nullptr, {0, 0}, {800, 400});
             return r.Element("A", panel, {10, -10}, {100, 50}, {0, 1}, {0, 1}, {0, 1});
         },
         {{380, 453.333f}, {446.667f, 486.667f}},
         {{810, 680}, {910, 730}}},
        {"object without a rect transform fills its parent",
         [](UiRig& r) {
             Object* panel = r.Element("Panel", nullptr, {100, 0}, {400, 200});
             return r.world.CreateObject("A", panel);
         },
         {{573.333f, 293.333f}, {840, 426.667f}},
         {{1100, 440}, {1500, 640}}},
        {"turned a quarter about its pivot",
         [](UiRig& r) {
             Object* o = r.Element("A", nullptr, {0, 0}, {200, 100});
             // The measured rect is the upright box around the turned corners, so 200x100 comes
             // out 100 wide and 200 high about the same centre.
             o->GetComponent<RectTransform>()->SetRotation(90);
             return o;
         },
         {{606.667f, 293.333f}, {673.333f, 426.667f}},
         {{1150, 440}, {1250, 640}}},
        {"scaled by its object around a corner pivot",
         [](UiRig& r) {
             Object* o = r.Element("A", nullptr, {0, 0}, {200, 100}, {0, 0}, {0, 0}, {0, 0});
             o->SetLocalScale({2, 0.5f, 1});
             return o;
         },
         {{0, 0}, {266.667f, 33.333f}},
         {{0, 0}, {400, 50}}},
        {"canvas that follows the width",
         [](UiRig& r) {
             // With 0 only the width counts: 2400 / 1920 = 1.25, so the box is 250x125 on the
             // phone. On 1280x720 both ratios are 2/3 and the result equals the centred case.
             r.canvas->GetComponent<Canvas>()->matchWidthOrHeight = 0.0f;
             return r.Element("A", nullptr, {0, 0}, {200, 100});
         },
         {{573.333f, 326.667f}, {706.667f, 393.333f}},
         {{1075, 477.5f}, {1325, 602.5f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each row, because a builder may change the canvas itself, as the last one
        // does.
        UiRig r;
        Object* o = c.build(r);
        // The screen size is passed in, so one layout can be measured on both screens while the
        // system keeps its own size.
        auto bounds = [&](glm::vec2 screen) {
            const UiPlacement p = PlaceOnScreen(*o, screen);
            return p.toScreen.Bounds(p.rect);
        };
        ExpectRect(bounds({1280, 720}), c.at720);
        ExpectRect(bounds({2400, 1080}), c.at1080);
        // One row builds an object that has no RectTransform; it is measured through PlaceOnScreen
        // alone.
        if (auto* rt = o->GetComponent<RectTransform>()) {
            ExpectRect(rt->ScreenRect({2400, 1080}), c.at1080);
            // ScreenRect without an argument uses the system's screen size, so that has to change
            // first.
            r.ui->SetScreenSize({1280, 720});
            ExpectRect(rt->ScreenRect(), c.at720);
        }
    }
}

TEST(UiLayout, ScreenPositionAndSizeRoundTrip) {
    for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(2400, 1080)}) {
        SCOPED_TRACE(screen.x);
        UiRig r(screen);
        Object* panel = r.Element("Panel", nullptr, {50, 20}, {800, 400});
        // The turned parent means that a screen position can't be reached by adding an offset; the
        // conversion has to undo 30 degrees as well as the scale.
        panel->GetComponent<RectTransform>()->SetRotation(30);
        Object* o = r.Element("A", panel, {10, -10}, {100, 50}, {0, 1}, {0, 1}, {0, 1});
        auto* rt = o->GetComponent<RectTransform>();
        rt->SetScreenPosition({300, 200});
        EXPECT_NEAR(rt->ScreenPosition().x, 300, 0.01f);
        EXPECT_NEAR(rt->ScreenPosition().y, 200, 0.01f);
        const glm::vec2 local = rt->ScreenToLocal(rt->LocalToScreen(screen).Apply({20, -10}));
        EXPECT_NEAR(local.x, 20, 1e-3f);
        EXPECT_NEAR(local.y, -10, 1e-3f);

        auto* stretched =
            r.Element("B", panel, {0, 0}, {0, 0}, {0, 0}, {1, 1})->GetComponent<RectTransform>();
        // SetSize works backwards through the anchors: the panel is 800 wide, so a width of 300
        // needs a sizeDelta of 300 - 800 = -500.
        stretched->SetSize({300, 100});
        EXPECT_NEAR(stretched->Size().x, 300, 1e-3f);
        EXPECT_NEAR(stretched->Size().y, 100, 1e-3f);
        EXPECT_NEAR(stretched->sizeDelta.x, -500, 1e-3f);
    }
}

TEST(UiLayout, ScaleFollowsTheScreenHeightByDefault) {
    Canvas c;
    EXPECT_FLOAT_EQ(c.ScaleFor({1280, 720}), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(c.ScaleFor({2400, 1080}), 1.0f);
    EXPECT_FLOAT_EQ(c.ScaleFor({1920, 1440}), 4.0f / 3.0f);
    c.matchWidthOrHeight = 0.5f;  // halfway in log space: twice as wide, half as high = 1
    // The width ratio is 2 and the height ratio 0.5; their logs cancel out to a scale of 1, where
    // a plain average would give 1.25.
    EXPECT_NEAR(c.ScaleFor({3840, 540}), 1.0f, 1e-5f);
    c.scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    c.scaleFactor = 2.0f;
    // The match value is still 0.5 here, yet neither it nor the screen size has a say in this
    // mode.
    EXPECT_FLOAT_EQ(c.ScaleFor({640, 480}), 2.0f);
}

}  // namespace
}  // namespace furrow::test
