/*
 * Checks which object a pointer reaches and which events it then gets: presses, clicks, drags, and
 * button state under groups and scroll views. Tests inject pointer samples into the rig and then
 * step the world, after which the outcome is read from recording components or button listeners.
 * Positions go through At, which gives pixels from the centre of the 1920x1080 screen. Several
 * samples may be queued before one step; they still take effect one by one, in order.
 */
#include <functional>

#include <gtest/gtest.h>

#include "UiRig.h"

namespace furrow::test {
namespace {

// Wants presses only, no drags.
class Presses : public Component, public IPointerHandler {
public:
    // Each event appends its word and a space, so expected strings end in a space, unlike those
    // from Recorder::Joined.
    std::string log;
    void OnPointerDown(const PointerEvent&) override { log += "down "; }
    void OnPointerUp(const PointerEvent&) override { log += "up "; }
    void OnPointerClick(const PointerEvent&) override { log += "click "; }
};

// Two overlapping boxes, B a later sibling than A; a tap lands where both are.
struct Overlap : UiRig {
    // A covers x from -100 to 100 and B from -50 to 150, so they share -50 to 100. Creation order
    // matters: B is made second and so lies on top.
    Overlap() {
        a = Box("A", nullptr, {0, 0}, {200, 200});
        b = Box("B", nullptr, {50, 0}, {200, 200});
        ra = a->AddComponent<Recorder>();
        rb = b->AddComponent<Recorder>();
    }
    Object* a;
    Object* b;
    Recorder* ra;
    Recorder* rb;
};

TEST(UiPointer, ATapReachesTheTopmostRaycastTarget) {
    struct Case {
        const char* name;
        std::function<void(Overlap&)> setup;
        const char* who;  // "A", "B" or "" (nobody)
        // The default tap at x = 25 lies in the shared strip, so whichever box gives way, the
        // other is there to take it. Rows override it where they need another spot.
        glm::vec2 tap{25, 0};
    } cases[] = {
        {"the later sibling is on top", [](Overlap&) {}, "B"},
        {"a graphic that is no raycast target",
         [](Overlap& r) { r.b->GetComponent<UiImage>()->raycastTarget = false; }, "A"},
        {"under a canvas group that blocks nothing",
         [](Overlap& r) { r.b->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, "A"},
        {"under a group that blocks nothing, further up",
         [](Overlap& r) {
             // The group spans the whole canvas, so B's centred anchors resolve against the same
             // rect as before and B stays under the tap.
             Object* g = r.Element("Group", nullptr, {0, 0}, {0, 0}, {0, 0}, {1, 1});
             g->AddComponent<CanvasGroup>()->blocksRaycasts = false;
             r.b->SetParent(g, false);
         },
         "A"},
        {"a group that is not interactable still blocks",
         [](Overlap& r) { r.b->AddComponent<CanvasGroup>()->interactable = false; }, "B"},
        {"on a canvas of lower sort order",
         [](Overlap& r) { r.b->SetParent(r.NewCanvas("Low", -1), false); }, "A"},
        {"on a canvas of higher sort order, even created first",
         [](Overlap& r) { r.a->SetParent(r.NewCanvas("High", 1), false); }, "A"},
        {"inactive", [](Overlap& r) { r.b->SetActive(false); }, "A"},
        {"its graphic disabled",
         [](Overlap& r) { r.b->GetComponent<UiImage>()->SetEnabled(false); }, "A"},
        {"a child without handlers passes the tap up to its parent",
         [](Overlap& r) {
             // The icon covers x from 30 to 70, which the default tap at 25 would miss; this row
             // therefore taps at 50. The icon has an image to be hit but no handler, so the events
             // go to the recorder on B.
             r.Box("Icon", r.b, {0, 0}, {40, 40});
         },
         "B",
         {50, 0}},
        {"a text on top takes no touches by default",
         [](Overlap& r) {
             // Created last and 400x400, the label covers both boxes and would swallow the tap if
             // text were a raycast target.
             Object* label = r.Element("Label", nullptr, {0, 0}, {400, 400});
             label->AddComponent<Text>()->text = "Play";
         },
         "B"},
        {"clipped away by a scroll view's viewport",
         [](Overlap& r) {
             Object* view = r.Box("View", nullptr, {500, 0}, {100, 100});
             // The view's own image must not count as a target, so that only the clipping of B is
             // under test.
             view->GetComponent<UiImage>()->raycastTarget = false;
             view->AddComponent<ScrollView>()->content = r.b->GetComponent<RectTransform>();
             r.b->SetParent(view, false);
             // The view is centred at x = 500, so -450 puts B's centre back at 50, still under the
             // tap at 25. The viewport only shows 450 to 550, and what lies outside it can't be
             // hit.
             r.b->GetComponent<RectTransform>()->anchoredPosition = {-450, 0};
         },
         "A"},
        {"nothing there", [](Overlap&) {}, "", {700, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Overlap r;
        c.setup(r);
        r.Step();  // the interface learns its world in its first frame
        Object* who = std::string(c.who) == "A" ? r.a : std::string(c.who) == "B" ? r.b : nullptr;
        Object* hit = r.ui->Raycast(r.At(c.tap.x, c.tap.y));
        // The raycast gives the object that was hit, not the one that handles the event: in the
        // icon row it is the icon while B is expected, so a descendant counts too.
        EXPECT_TRUE(hit == who || (hit && hit->IsChildOf(who)));
        r.Tap(r.At(c.tap.x, c.tap.y));
        // Both recorders are checked in each row, so a tap that reached the right box and also the
        // other one would fail.
        EXPECT_EQ(r.ra->Joined(), std::string(c.who) == "A" ? "down up click" : "");
        EXPECT_EQ(r.rb->Joined(), std::string(c.who) == "B" ? "down up click" : "");
    }
}

TEST(UiPointer, ClickOnlyWhenReleasedOverTheSameHandlerWithoutADrag) {
    struct Case {
        const char* name;
        std::function<void(UiRig&)> gesture;  // starts on A at its centre
        const char* a;
        const char* b;
    } cases[] = {
        {"released where it was pressed",
         [](UiRig& r) {
             // The release is 10 px right and 5 px up from the press, still inside the 100-pixel
             // box, so a click needs the same handler and not the same spot.
             r.Down(1, r.At(-300, 0));
             r.Up(1, r.At(-290, 5));
         },
         "down up click ", ""},
        {"released over another button",
         [](UiRig& r) {
             r.Down(1, r.At(-300, 0));
             r.MoveTo(1, r.At(300, 0));
             // B gets nothing at all, not even an up: the release belongs to the handler that took
             // the press.
             r.Up(1, r.At(300, 0));
         },
         "down up ", ""},
        {"moved away and back with nothing to drag",
         [](UiRig& r) {
             r.Down(1, r.At(-300, 0));
             r.MoveTo(1, r.At(300, 0));
             // What counts is where the pointer is at release. Leaving A on the way does not cost
             // the click, as Presses takes no drags.
             r.MoveTo(1, r.At(-300, 0));
             r.Up(1, r.At(-300, 0));
         },
         "down up click ", ""},
        {"cancelled by the system",
         [](UiRig& r) {
             r.Down(1, r.At(-300, 0));
             // The cancel comes while the pointer is still over A; the handler gets its up so that
             // it can reset, but no click.
             r.ui->InjectPointer({1, PointerSample::Phase::Cancel, r.At(-300, 0)});
         },
         "down up ", ""},
        {"a second down on the same pointer ends the lost press",
         [](UiRig& r) {
             r.Down(1, r.At(-300, 0));
             // No up came for the first press. A is released without a click before B gets its
             // down, so one pointer id never holds two presses.
             r.Down(1, r.At(300, 0));
             r.Up(1, r.At(300, 0));
         },
         "down up ", "down up click "},
        {"a hovering mouse presses nothing",
         [](UiRig& r) {
             r.MoveTo(1, r.At(-300, 0));
             // An up without a down before it has no press to end and is ignored.
             r.Up(1, r.At(-300, 0));
         },
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiRig r;
        auto* a = r.Box("A", nullptr, {-300, 0})->AddComponent<Presses>();
        auto* b = r.Box("B", nullptr, {300, 0})->AddComponent<Presses>();
        c.gesture(r);
        r.Step();
        EXPECT_EQ(a->log, c.a);
        EXPECT_EQ(b->log, c.b);
        // Each gesture, the cancelled one included, must leave no pointer held.
        EXPECT_EQ(r.ui->PressedPointerCount(), 0);
    }
}

TEST(UiPointer, ADragReportsItsMovementInPixels) {
    for (bool threshold : {true, false}) {
        SCOPED_TRACE(threshold ? "with the drag threshold" : "following at once");
        UiRig r;
        auto* area = r.Box("Area", nullptr, {0, 0}, {600, 600})->AddComponent<Recorder>();
        area->threshold = threshold;
        r.Down(1, r.At(0, 0));
        r.MoveTo(1, r.At(4, 0));  // under the 10-pixel threshold of a 1080-high screen
        r.Step();
        // The handler decides through UseDragThreshold. With it, 4 px is still a press; without
        // it, the first movement already begins the drag.
        EXPECT_EQ(area->Joined(), threshold ? "down" : "down begin drag");
        r.MoveTo(1, r.At(30, 0));
        // Two moves in one frame are not merged: each gives its own drag event with its own delta.
        r.MoveTo(1, r.At(30, 60));
        r.Step();
        r.Up(1, r.At(30, 60));
        r.Step();
        // The up comes before the end of the drag, and there is no click although the release is
        // over the same area.
        EXPECT_EQ(area->Joined(),
                  threshold ? "down begin drag drag up end" : "down begin drag drag drag up end");
        ASSERT_FALSE(area->drags.empty());
        const PointerEvent& last = area->drags.back();
        EXPECT_EQ(last.delta, glm::vec2(0, 60));
        EXPECT_EQ(last.position, r.At(30, 60));
        EXPECT_EQ(last.pressPosition, r.At(0, 0));
        // The pointer was last at x = 4, so the move to 30 reports 26 even when it is the one that
        // crosses the threshold.
        EXPECT_EQ(area->drags[area->drags.size() - 2].delta, glm::vec2(26, 0));
        glm::vec2 total(0.0f);
        for (const auto& d : area->drags) total += d.delta;
        // The first 4 px are lost to the threshold and not made up later: 26 in total against 4 +
        // 26 = 30 without it.
        EXPECT_EQ(total, threshold ? glm::vec2(26, 60) : glm::vec2(30, 60));
    }
}

TEST(UiPointer, DragThresholdFollowsTheScreenHeight) {
    UiRig small({1280, 720});
    // 10 x 720 / 1080 = 6.67 px. The 2400-wide phone below gets exactly 10, so the width plays no
    // part.
    EXPECT_NEAR(small.ui->DragThresholdPixels(), 10.0f * 720 / 1080, 1e-4f);
    UiRig phone({2400, 1080});
    EXPECT_FLOAT_EQ(phone.ui->DragThresholdPixels(), 10.0f);
}

TEST(UiPointer, AListDraggedUnderAButtonEndsThePressWithoutAClick) {
    UiRig r;
    Object* view = r.Box("View", nullptr, {0, 0}, {400, 200});
    Object* content =
        r.Element("Content", view, {0, 0}, {1200, 200}, {0, 0.5f}, {0, 0.5f}, {0, 0.5f});
    view->AddComponent<ScrollView>()->content = content->GetComponent<RectTransform>();
    auto* button = r.Box("Button", content, {-500, 0})->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // The content starts at the view's left edge, x = -200, and is 1200 wide, so its centre is at
    // 400; the button sits 500 left of that, at -100.
    const glm::vec2 on = r.At(-100, 0);  // the button's centre
    r.Down(1, on);
    r.Step();
    EXPECT_TRUE(button->IsPressed());
    // 40 px is past the 10 px threshold, so the scroll view takes over the pointer and the button
    // loses its press.
    r.MoveTo(1, on + glm::vec2(-40, 0));
    r.Step();
    EXPECT_FALSE(button->IsPressed());
    // Back over the button before the release: once a drag has begun, returning does not restore
    // the click.
    r.MoveTo(1, on);
    r.Up(1, on);
    r.Step();
    EXPECT_EQ(clicks, 0);
}

TEST(UiPointer, ANonInteractableButtonIgnoresClicks) {
    struct Case {
        const char* name;
        bool interactable;
        bool groupInteractable;
        int clicks;
    } cases[] = {
        {"interactable", true, true, 1},
        {"not interactable", false, true, 0},
        {"under a group that is not interactable", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiRig r;
        Object* panel = r.Element("Panel", nullptr, {0, 0}, {800, 800});
        // The group sits on the parent, so the button has to combine its own flag with that of the
        // group above it.
        panel->AddComponent<CanvasGroup>()->interactable = c.groupInteractable;
        Object* o = r.Box("Button", panel);
        auto* button = o->AddComponent<Button>();
        button->interactable = c.interactable;
        int clicks = 0;
        button->onClick.AddListener([&] { ++clicks; });
        r.Down(1, r.At(0, 0));
        r.Step();
        EXPECT_EQ(button->IsPressed(), c.clicks > 0);
        // The tint follows the state within the same frame: pressed when the press was accepted,
        // disabled otherwise.
        EXPECT_EQ(o->GetComponent<UiImage>()->StateTint(),
                  c.clicks > 0 ? button->pressedColor : button->disabledColor);
        r.Up(1, r.At(0, 0));
        r.Step();
        EXPECT_EQ(clicks, c.clicks);
        button->Press();
        // One click from the pointer and one from Press when allowed, none from either when not;
        // hence twice the row's count.
        EXPECT_EQ(clicks, 2 * c.clicks) << "a press from code obeys the same rule";
    }
}

TEST(UiPointer, TwoTouchesAtOncePressTwoButtons) {
    UiRig r;
    auto* left = r.Box("Left", nullptr, {-500, 0})->AddComponent<Button>();
    auto* right = r.Box("Right", nullptr, {500, 0})->AddComponent<Button>();
    std::string clicks;
    left->onClick.AddListener([&] { clicks += "L"; });
    right->onClick.AddListener([&] { clicks += "R"; });
    r.Down(1, r.At(-500, 0));
    r.Down(2, r.At(500, 0));
    r.Step();
    EXPECT_TRUE(left->IsPressed());
    EXPECT_TRUE(right->IsPressed());
    // Presses are kept by pointer id, so the second finger neither replaces nor ends the first.
    EXPECT_EQ(r.ui->PressedPointerCount(), 2);
    // The second finger slides within its button; the first lets go.
    r.MoveTo(2, r.At(505, 5));
    r.Up(1, r.At(-500, 0));
    r.Step();
    EXPECT_FALSE(left->IsPressed());
    EXPECT_TRUE(right->IsPressed());
    // Only the finger that was lifted clicks; the other stays pressed until its own up.
    EXPECT_EQ(clicks, "L");
    r.Up(2, r.At(505, 5));
    r.Step();
    EXPECT_EQ(clicks, "LR");
}

TEST(UiPointer, AHandlerThatDestroysItsObjectEndsThePressSafely) {
    UiRig r;
    Object* other = r.Box("Below", nullptr, {0, 0}, {300, 300});
    Object* o = r.Box("Close");
    auto* button = o->AddComponent<Button>();
    // The object goes while its own click is still being delivered, so the system must not touch
    // the handler after the call. From here on o and button dangle.
    button->onClick.AddListener([&] { r.world.DestroyImmediate(o); });
    r.Tap(r.At(0, 0));
    r.Tap(r.At(0, 0));  // the next tap finds the element below
    EXPECT_EQ(r.ui->Raycast(r.At(0, 0)), other);
}

}  // namespace
}  // namespace furrow::test
