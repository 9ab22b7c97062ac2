#include <gtest/gtest.h>

#include <string>

#include "app/GameTypes.h"
#include "platform/input/Input.h"
#include "presentation/KeyShortcut.h"
#include "ui/UiRig.h"

namespace furrow {
namespace {

// A level's HUD: a pause button in the corner, a pause panel with a resume button that opens
// in the middle, and a loading screen that can cover both. Escape (or a phone's back) is bound
// to resume, then pause.
struct Hud : test::UiRig {
    Hud() {
        test::RegisterOnce({&RegisterAllTypes});
        input = world.AddSystem(std::make_unique<Input>());
        pause = Box("Pause", nullptr, {-800, 400})->AddComponent<Button>();
        Object* screen = Element("Pause Screen", nullptr, {0, 0}, {1000, 600});
        screen->AddComponent<UiImage>();
        resume = Box("Resume", screen, {0, 0}, {300, 120})->AddComponent<Button>();
        screen->SetActive(false);
        cover = Box("Loading", nullptr, {0, 0}, {1920, 1080});
        cover->SetActive(false);
        pause->onClick.AddListener([this, screen] {
            clicks += "P";
            screen->SetActive(true);
        });
        resume->onClick.AddListener([this, screen] {
            clicks += "R";
            screen->SetActive(false);
        });
        auto* k = world.CreateObject("Keys")->AddComponent<KeyShortcut>();
        k->keys = {Key::Escape, Key::Back};
        // The order is the priority. With the panel open both buttons can be tapped, since pause
        // lies outside the 1000 x 600 panel, and resume wins only because it comes first.
        k->buttons = {resume, pause};
        Step();
    }
    // The step after the release lets the key be seen as up, so a second Press of the same key
    // counts as a new press and not as one long hold.
    void Press(Key key) {
        input->PressKey(key);
        Step();
        input->ReleaseKey(key);
        Step();
    }

    Input* input = nullptr;
    Button* pause = nullptr;
    Button* resume = nullptr;
    Object* cover = nullptr;
    std::string clicks;
};

TEST(KeyShortcut, EachPressReachesTheFirstButtonAFingerCouldTap) {
    Hud h;
    h.Press(Key::Escape);
    EXPECT_EQ(h.clicks, "P") << "the press that opened the pause screen did not also close it";
    h.Press(Key::Back);
    EXPECT_EQ(h.clicks, "PR");
    h.input->PressKey(Key::Escape);
    h.Step(5);
    EXPECT_EQ(h.clicks, "PRP") << "a held key is one press";
    h.input->ReleaseKey(Key::Escape);
    h.Press(Key::Enter);
    EXPECT_EQ(h.clicks, "PRP") << "keys it was not given";

    // The panel is open here, so the press goes past resume to pause, which adds a "P" and leaves
    // the panel open for the next press.
    h.resume->interactable = false;
    h.Press(Key::Escape);
    EXPECT_EQ(h.clicks, "PRPP") << "a button that cannot be used is passed over";
    h.resume->interactable = true;
    h.Press(Key::Escape);
    EXPECT_EQ(h.clicks, "PRPPR");

    h.cover->SetActive(true);
    h.Step();
    h.Press(Key::Escape);
    EXPECT_EQ(h.clicks, "PRPPR") << "nothing under another screen is pressed";
}

// Enter is bound to resume; once the keyboard focus is shown (here on home), Enter is the
// focused button's alone.
TEST(KeyShortcut, EnterLeavesAShownFocusItsButton) {
    Hud h;
    h.Press(Key::Escape);
    Object* screen = h.resume->GetObject().Parent();
    screen->AddComponent<NavigationScope>();
    Button* home = h.Box("Home", screen, {-400, 0}, {200, 120})->AddComponent<Button>();
    home->onClick.AddListener([&h] { h.clicks += "H"; });
    auto* enter = h.world.CreateObject("Enter")->AddComponent<KeyShortcut>();
    enter->keys = {Key::Enter};
    enter->buttons = {h.resume};
    h.Step();
    auto enterKey = [&] {
        h.ui->Navigate(UiSystem::NavCommand::Submit);  // as the app hands the key on
        h.Press(Key::Enter);
    };
    enterKey();
    EXPECT_EQ(h.clicks, "PR") << "no focus shown: the shortcut's";
    h.Press(Key::Escape);
    h.ui->Navigate(UiSystem::NavCommand::Next);
    h.Step();
    ASSERT_EQ(h.ui->Focused(), home);
    enterKey();
    EXPECT_EQ(h.clicks, "PRPH");
}

}  // namespace
}  // namespace furrow
