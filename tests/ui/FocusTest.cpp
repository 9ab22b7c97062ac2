// The keyboard focus (where it may go, reading order, directions, the submit key, screens
// that switch under it, lists that scroll to it, the ring) and the mouse wheel over a list.
#include <gtest/gtest.h>

#include <imgui.h>

#include <map>

#include "ui/UiRig.h"

namespace furrow {
namespace {

using Nav = UiSystem::NavCommand;

// A screen with a scope and named buttons that count their clicks.
struct FocusRig : test::UiRig {
    Object* Screen(const std::string& name) {
        Object* s = Element(name, nullptr, {0, 0}, {1920, 1080});
        s->AddComponent<NavigationScope>();
        return s;
    }
    Button* Add(const std::string& name, Object* parent, glm::vec2 at, glm::vec2 size = {160, 80}) {
        Object* o = Box(name, parent, at, size);
        auto* b = o->AddComponent<Button>();
        b->onClick.AddListener([this, name](const MessageArg&) { clicks += name + " "; });
        return b;
    }
    void Key(Nav c) {
        ui->Navigate(c);
        Step();
    }
    std::string FocusName() const {
        const Selectable* s = ui->Focused();
        return s ? s->GetObject().Name() : "-";
    }
    std::string clicks;
};

// A 2x2 grid with a fifth button below: Tab reads rows from the top, each from the left.
struct Grid : FocusRig {
    Grid() {
        screen = Screen("Screen");
        for (auto [name, at] : {std::pair{"B", glm::vec2(200, 200)},
                                {"A", glm::vec2(-200, 210)},
                                {"D", glm::vec2(200, 0)},
                                {"C", glm::vec2(-200, -10)},
                                {"E", glm::vec2(0, -300)}})
            buttons[name] = Add(name, screen, at);
    }
    Object* screen = nullptr;
    std::map<std::string, Button*> buttons;
};

TEST(UiFocus, TabReadsRowsFromTheTopAndArrowsGoToTheNearestThatWay) {
    Grid g;
    g.Key(Nav::Submit);
    EXPECT_EQ(g.FocusName(), "-") << "no focus before a move key";
    EXPECT_EQ(g.clicks, "");
    EXPECT_FALSE(g.ui->FocusTakesSubmit());
    g.Key(Nav::Next);
    EXPECT_EQ(g.FocusName(), "A") << "the first key shows the focus, at the first control";
    std::string order;
    for (int i = 0; i < 5; ++i) {
        g.Key(Nav::Next);
        order += g.FocusName();
    }
    EXPECT_EQ(order, "BCDEA") << "rows from the top, wrapping round";
    g.Key(Nav::Previous);
    EXPECT_EQ(g.FocusName(), "E");
    struct Move {
        Nav key;
        const char* to;
    } moves[] = {{Nav::Up, "C"},   {Nav::Right, "D"}, {Nav::Up, "B"},   {Nav::Up, "B"},
                 {Nav::Left, "A"}, {Nav::Down, "C"},  {Nav::Down, "E"}, {Nav::Down, "E"}};
    for (const Move& m : moves) {
        g.Key(m.key);
        EXPECT_EQ(g.FocusName(), m.to);
    }
    g.Key(Nav::Submit);
    EXPECT_EQ(g.clicks, "E ");
    EXPECT_TRUE(g.ui->FocusTakesSubmit());
}

TEST(UiFocus, OnlyTappableControlsOfTheTopScopeTakeIt) {
    Grid g;
    g.buttons["A"]->interactable = false;
    g.buttons["B"]->GetObject().SetActive(false);
    g.Box("Cover", g.screen, {-200, -10}, {300, 200});  // over C
    g.Key(Nav::Next);
    EXPECT_EQ(g.FocusName(), "D");
    g.Key(Nav::Next);
    EXPECT_EQ(g.FocusName(), "E");
    g.Key(Nav::Next);
    EXPECT_EQ(g.FocusName(), "D") << "A is locked, B hidden, C covered";

    // A pop-up drawn over the screen has the keys, and starts where it says.
    Object* popup = g.Screen("Popup");
    g.Add("No", popup, {-100, 400});
    Button* yes = g.Add("Yes", popup, {100, 400});
    popup->GetComponent<NavigationScope>()->firstSelected = {Ref<Selectable>(yes)};
    g.Step();
    EXPECT_EQ(g.FocusName(), "Yes") << "the focus follows to the screen on top";
    g.Key(Nav::Next);
    g.Key(Nav::Next);
    EXPECT_EQ(g.FocusName(), "Yes") << "and stays inside it";
    popup->SetActive(false);
    g.Step();
    EXPECT_EQ(g.FocusName(), "D") << "back on the screen below, at its first control";

    // Without a scope the keys never reach the interface (a level's arrows drive).
    g.screen->GetComponent<NavigationScope>()->SetEnabled(false);
    g.Step();
    EXPECT_EQ(g.FocusName(), "-");
    g.Key(Nav::Down);
    g.Key(Nav::Submit);
    EXPECT_EQ(g.FocusName(), "-");
    EXPECT_EQ(g.clicks, "");
    EXPECT_FALSE(g.ui->FocusTakesSubmit());
}

TEST(UiFocus, APointerHidesTheRingAndTheNextKeyShowsItWhereItWas) {
    Grid g;
    g.Key(Nav::Next);
    g.Key(Nav::Next);
    ASSERT_EQ(g.FocusName(), "B");
    g.ui->DrawData();
    auto drawn = [&] {
        ImDrawData* d = g.ui->DrawData();
        return d->CmdListsCount;
    };
    const int withRing = drawn();
    g.Tap(g.At(600, -450));  // on nothing
    EXPECT_EQ(g.FocusName(), "-");
    EXPECT_EQ(drawn(), withRing - 1) << "the ring's list goes with it";
    g.Key(Nav::Down);
    EXPECT_EQ(g.FocusName(), "B") << "shown again, not moved";
}

TEST(UiFocus, ASliderTakesTheArrowsAlongItsAxis) {
    FocusRig r;
    Object* screen = r.Screen("Screen");
    r.Add("Above", screen, {0, 200});
    Object* track = r.Box("Slider", screen, {0, 0}, {400, 40});
    auto* slider = track->AddComponent<Slider>();
    slider->minValue = 60;
    slider->maxValue = 300;
    slider->SetValueWithoutNotify(180);
    r.Key(Nav::Next);
    r.Key(Nav::Next);
    ASSERT_EQ(r.FocusName(), "Slider");
    r.Key(Nav::Right);
    EXPECT_FLOAT_EQ(slider->Value(), 192.0f);
    r.Key(Nav::Left);
    r.Key(Nav::Left);
    EXPECT_FLOAT_EQ(slider->Value(), 168.0f);
    EXPECT_EQ(r.FocusName(), "Slider");
    r.Key(Nav::Up);
    EXPECT_EQ(r.FocusName(), "Above");
}

// Six cards 300 wide in a view 1000 wide: the view keeps the focused card in sight, and the
// wheel moves the row without pulling it past an end.
struct ListRig : FocusRig {
    ListRig() {
        Object* screen = Screen("Screen");
        Object* v = Box("View", screen, {0, 0}, {1000, 400});
        Object* c = Element("Content", v, {0, 0}, {1960, 400}, {0, 0.5f}, {0, 0.5f}, {0, 0.5f});
        view = v->AddComponent<ScrollView>();
        view->content = c->GetComponent<RectTransform>();
        for (int i = 0; i < 6; ++i) {
            Object* card = Element("Card " + std::to_string(i), c, {20.0f + 320.0f * i, 0},
                                   {300, 300}, {0, 0.5f}, {0, 0.5f}, {0, 0.5f});
            card->AddComponent<UiImage>();
            card->AddComponent<Button>();
        }
    }
    float Position() const { return view->HorizontalNormalizedPosition(); }
    bool InSight(const std::string& card) const {
        const UiRect v = view->GetObject().GetComponent<RectTransform>()->ScreenRect();
        const UiRect c =
            view->GetObject().Find("Content/" + card)->GetComponent<RectTransform>()->ScreenRect();
        return c.min.x >= v.min.x && c.max.x <= v.max.x;
    }
    ScrollView* view = nullptr;
};

TEST(UiFocus, AListScrollsTheFocusedCardIntoSight) {
    ListRig r;
    r.Key(Nav::Next);
    ASSERT_EQ(r.FocusName(), "Card 0");
    for (int i = 1; i < 6; ++i) r.Key(Nav::Right);
    EXPECT_EQ(r.FocusName(), "Card 5") << "cards out of sight are still reached";
    EXPECT_TRUE(r.InSight("Card 5"));
    EXPECT_GT(r.Position(), 0.95f);
    r.Key(Nav::Next);
    EXPECT_EQ(r.FocusName(), "Card 0");
    EXPECT_TRUE(r.InSight("Card 0"));
    EXPECT_FLOAT_EQ(r.Position(), 0.0f) << "never past the end";
}

TEST(UiScrollView, TheWheelMovesARowSidewaysAndStopsAtItsEnds) {
    ListRig r;
    const glm::vec2 over = r.At(100, 0);  // over a card: the list behind it takes the wheel
    r.ui->InjectScroll(over, -1.0f);      // towards the user: on along the row
    r.Step();
    EXPECT_NEAR(r.Position(), 120.0f / 960.0f, 1e-4f);
    r.ui->InjectScroll(over, -20.0f);
    r.Step();
    EXPECT_FLOAT_EQ(r.Position(), 1.0f);
    r.Step(30);
    EXPECT_FLOAT_EQ(r.Position(), 1.0f) << "no spring back: it never went past";
    r.ui->InjectScroll(over, 3.0f);
    r.Step();
    EXPECT_NEAR(r.Position(), 1.0f - 360.0f / 960.0f, 1e-4f);
    r.ui->InjectScroll(r.At(0, 480), -3.0f);  // outside the list
    r.Step();
    EXPECT_NEAR(r.Position(), 1.0f - 360.0f / 960.0f, 1e-4f);
}

}  // namespace
}  // namespace furrow
