/*
 * Drives sliders and scroll views with a simulated finger and checks the values, positions and
 * callbacks that result. The two rigs build a control in code on top of UiRig and append what it
 * reports to a list. A test sends Down, MoveTo and Up in canvas units from the centre, then calls
 * Step before it looks at the result. The last two tests build their controls from a scene file
 * and from the game's own canvas prefab, and send pointer samples in screen pixels straight to the
 * UiSystem.
 */
#include <filesystem>
#include <variant>

#include <gtest/gtest.h>
#include <imgui.h>

#include "UiRig.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/SceneFile.h"
#include "support/Registration.h"
#include "support/TempAssets.h"

namespace furrow::test {
namespace {

// A message that holds no float becomes -1, a value none of the tests expects, so a wrong kind of
// argument shows up as a wrong number instead of a crash.
float AsFloat(const MessageArg& a) {
    const float* f = std::get_if<float>(&a);
    return f ? *f : -1.0f;
}

// A 400-wide slider at the canvas centre: a fill area and a handle area that span it.
struct SliderRig : UiRig {
    SliderRig() {
        Object* s = Box("Slider", nullptr, {0, 0}, {400, 40});  // its image is the track
        // Anchors from 0 to 1 with no size of their own stretch both areas over the whole slider,
        // so an anchor inside them is a fraction of the 400 units of track.
        Object* fillArea = Element("Fill Area", s, {0, 0}, {0, 0}, {0, 0}, {1, 1});
        Object* fill = Box("Fill", fillArea, {0, 0}, {0, 0});
        Object* handleArea = Element("Handle Area", s, {0, 0}, {0, 0}, {0, 0}, {1, 1});
        Object* handle = Box("Handle", handleArea, {0, 0}, {40, 0});
        slider = s->AddComponent<Slider>();
        slider->fillRect = fill->GetComponent<RectTransform>();
        slider->handleRect = handle->GetComponent<RectTransform>();
        slider->targetGraphic = handle->GetComponent<UiImage>();
        // The minimum keeps its default of 0, so a quarter of the track is worth 2.5.
        slider->maxValue = 10.0f;
        // The callback holds this, so the rig has to stay where it was built; the tests keep it as
        // a local variable and do not copy it.
        slider->onValueChanged.AddListener(
            [this](const MessageArg& a) { changes.push_back(AsFloat(a)); });
    }
    Slider* slider;
    std::vector<float> changes;
};

// The track runs from -200 to 200. A press at -100 is 100 / 400 of the way, so 2.5; at -99 it is
// 101 / 400, so 2.525; past the end it stays at 10, and the second move out there reports nothing.
// In whole numbers 2.5 and 2.525 both round to 3, which leaves two reports. From right to left the
// fractions are taken from 1: 7.5, 7.475 and 0.
TEST(UiSlider, DragSetsTheValueAndReportsEachChangeOnce) {
    struct Case {
        const char* name;
        bool wholeNumbers;
        Slider::Direction direction;
        std::vector<float> changes;
    } cases[] = {
        {"continuous", false, Slider::Direction::LeftToRight, {2.5f, 2.525f, 10.0f}},
        {"whole numbers", true, Slider::Direction::LeftToRight, {3.0f, 10.0f}},
        {"right to left", false, Slider::Direction::RightToLeft, {7.5f, 7.475f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SliderRig r;
        r.slider->wholeNumbers = c.wholeNumbers;
        r.slider->direction = c.direction;
        r.Down(1, r.At(-100, 0));  // a quarter along the track: the value jumps there
        r.Step();
        r.MoveTo(1, r.At(-99, 0));  // slides at once, no threshold
        r.Step();
        r.MoveTo(1, r.At(500, 0));  // past the end
        r.MoveTo(1, r.At(600, 0));
        r.Up(1, r.At(600, 0));
        r.Step();
        // Asserted, because the loop below indexes both lists by the expected length.
        ASSERT_EQ(r.changes.size(), c.changes.size());
        for (std::size_t i = 0; i < c.changes.size(); ++i)
            EXPECT_NEAR(r.changes[i], c.changes[i], 1e-4f) << i;
        EXPECT_FLOAT_EQ(r.slider->Value(), c.changes.back());
        // The finger ends at the right in each case, so the handle's anchors are 1 for either
        // direction. The fill reaches from the direction's start to the handle: the whole track at
        // value 10 from left to right, and no width at value 0 from right to left.
        const bool full = c.direction == Slider::Direction::LeftToRight;
        EXPECT_FLOAT_EQ(r.slider->handleRect->anchorMin.x, 1.0f);
        EXPECT_FLOAT_EQ(r.slider->handleRect->anchorMax.x, 1.0f);
        EXPECT_FLOAT_EQ(r.slider->fillRect->anchorMax.x, 1.0f);
        EXPECT_FLOAT_EQ(r.slider->fillRect->anchorMin.x, full ? 0.0f : 1.0f);
    }
}

TEST(UiSlider, GrabbingTheHandleKeepsItUnderTheFinger) {
    SliderRig r;
    r.slider->SetValue(5.0f);  // handle centred
    // SetValue has reported the 5, and only what the finger causes is to be counted.
    r.changes.clear();
    r.Down(1, r.At(10, 0));  // on the handle, right of its centre
    r.Step();
    EXPECT_TRUE(r.changes.empty());
    r.MoveTo(1, r.At(110, 0));
    r.Step();
    // The press was 10 right of the handle's centre and that distance is kept: a finger at 110
    // puts the centre at 100, and 300 / 400 of the track is 7.5. Without the offset it would be
    // 7.75.
    EXPECT_NEAR(r.slider->Value(), 7.5f, 1e-4f);
}

// 12 is clamped to 10 and reported, 10 is no change, 4 is set silently, and -3 is clamped to 0,
// which differs from 4 and is reported: two reports from four calls.
TEST(UiSlider, SettingFromCodeClampsAndReportsOnlyChanges) {
    SliderRig r;
    r.slider->SetValue(12.0f);
    r.slider->SetValue(10.0f);
    r.slider->SetValueWithoutNotify(4.0f);
    r.slider->SetValue(-3.0f);
    ASSERT_EQ(r.changes.size(), 2u);
    EXPECT_FLOAT_EQ(r.changes[0], 10.0f);
    EXPECT_FLOAT_EQ(r.changes[1], 0.0f);
    EXPECT_FLOAT_EQ(r.slider->NormalizedValue(), 0.0f);

    r.slider->interactable = false;
    r.Down(1, r.At(100, 0));
    r.MoveTo(1, r.At(150, 0));
    r.Up(1, r.At(150, 0));
    r.Step();
    EXPECT_EQ(r.changes.size(), 2u) << "a slider that is not interactable ignores the finger";
}

// A view 400 wide at the canvas centre over content 1200 wide, starting at its left end.
struct ScrollRig : UiRig {
    explicit ScrollRig(ScrollView::MovementType type) {
        Object* v = Box("View", nullptr, {0, 0}, {400, 200});
        // Anchored and pivoted at the view's left edge, the content's anchored x is the distance
        // between the two left edges: 0 at the start and -800 at the end, since 1200 - 400 units
        // are hidden.
        Object* c = Element("Content", v, {0, 0}, {1200, 200}, {0, 0.5f}, {0, 0.5f}, {0, 0.5f});
        c->AddComponent<UiImage>();
        view = v->AddComponent<ScrollView>();
        view->content = c->GetComponent<RectTransform>();
        view->movementType = type;
        view->onValueChanged.AddListener(
            [this](const MessageArg& a) { changes.push_back(AsFloat(a)); });
    }
    // Presses at x and moves past the threshold (which the content does not follow).
    void Grab(float x) {
        Down(1, At(x, 0));
        // The drag is measured from this point: after Grab(100) a move to -210 shifts the content
        // by 90 + 210 = 300 units.
        MoveTo(1, At(x - 10, 0));
        Step();
    }
    float Position() const { return view->HorizontalNormalizedPosition(); }
    ScrollView* view;
    std::vector<float> changes;
};

// A position is the shift divided by the 800 hidden units. Pulled to -1000 the finger has gone
// 1090 units, so unrestricted content reads 1090 / 800 = 1.3625. Elastic content shows only about
// 114 of the 290 units past the end, and about 86 of the 200 past the start, so the pull gets
// stiffer with distance.
TEST(UiScrollView, DragMovesTheNormalizedPositionAndClamps) {
    using M = ScrollView::MovementType;
    struct Case {
        const char* name;
        M type;
        float pastEnd;    // position while pulled 290 units past the right end
        float released;   // position two seconds after letting go there
        float pastStart;  // position while pulled 200 units past the left end
    } cases[] = {
        {"clamped", M::Clamped, 1.0f, 1.0f, 0.0f},
        {"elastic", M::Elastic, 1.14254f, 1.0f, -0.10784f},
        {"unrestricted", M::Unrestricted, 1.3625f, 1.3625f, -0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollRig r(c.type);
        // Without a glide after the release, where the content settles depends on the movement
        // type alone.
        r.view->inertia = false;
        EXPECT_FLOAT_EQ(r.Position(), 0.0f);
        r.Grab(100);
        r.MoveTo(1, r.At(-210, 0));  // 300 units: 300 of 800 hidden
        r.Step();
        EXPECT_NEAR(r.Position(), 0.375f, 1e-4f);
        ASSERT_FALSE(r.changes.empty());
        EXPECT_NEAR(r.changes.back(), 0.375f, 1e-4f);
        r.MoveTo(1, r.At(-1000, 0));
        r.Step();
        EXPECT_NEAR(r.Position(), c.pastEnd, 1e-3f);
        r.Up(1, r.At(-1000, 0));
        r.Step(120);
        EXPECT_NEAR(r.Position(), c.released, 1e-3f);
        // The callback has kept up while the content sprang back after the release, not only
        // during the drag.
        EXPECT_NEAR(r.changes.back(), r.Position(), 1e-4f);

        // Back to the left end, so that the next pull, from -10 to 190, goes the full 200 units
        // past the start.
        r.view->SetHorizontalNormalizedPosition(0.0f);
        r.Grab(0);
        r.MoveTo(1, r.At(190, 0));
        r.Step();
        EXPECT_NEAR(r.Position(), c.pastStart, 1e-3f);
        r.Up(1, r.At(190, 0));
    }
}

TEST(UiScrollView, AFlingGlidesOnAndStopsInsideTheLimits) {
    for (bool inertia : {true, false}) {
        SCOPED_TRACE(inertia ? "inertia" : "no inertia");
        ScrollRig r(ScrollView::MovementType::Elastic);
        r.view->inertia = inertia;
        r.Grab(150);
        // Five moves of 20 units, one a frame, give the content a steady speed to keep on release.
        // They add up to 100 units, or 0.125.
        for (int i = 1; i <= 5; ++i) {
            r.MoveTo(1, r.At(140.0f - 20.0f * static_cast<float>(i), 0));
            r.Step();
        }
        r.Up(1, r.At(40, 0));
        r.Step();
        const float released = r.Position();
        // The frame after the release may already include one step of the glide, about 20 / 800 =
        // 0.025.
        EXPECT_NEAR(released, 100.0f / 800.0f, 0.03f);
        r.Step(300);
        if (inertia) {
            EXPECT_GT(r.Position(), released + 0.1f);
        } else {
            EXPECT_FLOAT_EQ(r.Position(), released);
        }
        EXPECT_LE(r.Position(), 1.0f);
        // Exactly zero: the glide has to end rather than fade on for ever, or the reports checked
        // below would not stop.
        EXPECT_EQ(r.view->Velocity(), glm::vec2(0.0f));
        const std::size_t reports = r.changes.size();
        r.Step(10);
        EXPECT_EQ(r.changes.size(), reports) << "no reports while it stands still";
    }
}

TEST(UiScrollView, NormalizedPositionMovesTheContent) {
    ScrollRig r(ScrollView::MovementType::Clamped);
    r.view->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(r.Position(), 0.5f, 1e-5f);
    // Half of the 800 hidden units, to the left.
    EXPECT_NEAR(r.view->content->anchoredPosition.x, -400.0f, 1e-3f);
    r.view->SetHorizontalNormalizedPosition(1.0f);
    // At 1 the content's right edge meets the view's right edge, which is 200 units from the
    // centre.
    EXPECT_NEAR(r.view->content->ScreenRect().max.x, r.At(200, 0).x, 1e-3f);

    // With 300 units of content in a view of 400 the hidden length would be negative. The position
    // reads 0 then and a drag leaves the content where it is.
    r.view->content->sizeDelta.x = 300;  // shorter than the view: nothing to scroll
    r.view->content->anchoredPosition.x = 0;
    EXPECT_FLOAT_EQ(r.Position(), 0.0f);
    r.Grab(0);
    r.MoveTo(1, r.At(-200, 0));
    r.Step();
    EXPECT_FLOAT_EQ(r.view->content->anchoredPosition.x, 0.0f);
}

// Receives a slider's value through a scene-file callback.
class Volume : public Component {
public:
    std::vector<float> levels;
    void SetLevel(float v) { levels.push_back(v); }
    // The name given here is what "op" in a scene file refers to. A callback marked dynamic there
    // passes on the slider's value as the argument.
    static void Register() { RegisterType<Volume>("Volume").Op("SetLevel", &Volume::SetLevel); }
};

TEST(UiSceneFile, BuildsAWorkingSliderFromAFile) {
    test::RegisterOnce({&RegisterUiTypes, &Volume::Register});
    TempAssets files;
    files.Write("ui.scene.json", R"({"objects": [{"name": "Canvas",
        "components": [{"type": "Canvas", "fields": {"sortOrder": 2}}],
        "children": [
          {"name": "Slider", "components": [
             {"type": "RectTransform", "fields": {"sizeDelta": [400, 40]}},
             {"type": "UiImage", "fields": {"color": [0.2, 0.2, 0.2, 1]}},
             {"type": "Slider", "fields": {"handleRect": "handle", "value": 0.25,
                "onValueChanged": [{"target": "volume", "op": "SetLevel", "dynamic": true}]}}],
           "children": [{"name": "Handle Area", "components": [{"type": "RectTransform",
               "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
             "children": [{"name": "Handle", "id": "handle", "components": [
               {"type": "RectTransform", "fields": {"sizeDelta": [40, 0]}},
               {"type": "UiImage", "fields": {"color": [1, 0.8, 0.2], "cornerRadius": 20}}]}]}]},
          {"name": "Label", "components": [
             {"type": "RectTransform", "fields": {"anchoredPosition": [0, 100]}},
             {"type": "Text", "fields": {"text": "Music", "alignment": "MiddleCenter",
                "fontStyle": "Bold", "color": [1, 1, 1]}}]},
          {"name": "Volume", "id": "volume", "components": [{"type": "Volume"}]}]}]})");
    World world(files.Get());
    auto* ui = world.AddSystem(std::make_unique<UiSystem>());
    ui->SetScreenSize({1920, 1080});
    ASSERT_TRUE(world.LoadSceneFileNow("ui.scene.json")) << world.LastLoadError();
    auto* slider = world.FindFirst<Slider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 0.25f);
    // The slider is centred on the screen, so 200 pixels right of the centre is the end of its
    // track, worth 1. Press and release arrive before a single step, and neither may be lost.
    ui->InjectPointer({3, PointerSample::Phase::Down, {960 + 200, 540}});
    ui->InjectPointer({3, PointerSample::Phase::Up, {960 + 200, 540}});
    world.Step(1.0f / 60.0f);
    auto* volume = world.FindFirst<Volume>();
    // One report, for the tap: taking the value 0.25 from the file has not called SetLevel.
    ASSERT_EQ(volume->levels.size(), 1u);
    EXPECT_FLOAT_EQ(volume->levels[0], 1.0f);
    EXPECT_EQ(world.FindFirst<Text>()->alignment, TextAnchor::MiddleCenter);
}

// The sandbox's canvas, from the game's assets: its button, slider and list work by touch.
TEST(UiSceneFile, TheSandboxCanvasWorksByTouch) {
    test::RegisterOnce({&RegisterUiTypes});
    Log::SetEchoToStderr(false);
    // The path comes from the build rather than the working directory, so the game's own assets
    // are found wherever the test is started.
    World world(std::make_shared<Assets>(std::filesystem::path(FURROW_SOURCE_DIR) / "assets"));
    auto* ui = world.AddSystem(std::make_unique<UiSystem>(world.GetAssets().Root()));
    ui->SetScreenSize({1280, 720});
    std::vector<std::string> errors;
    Prefab prefab = world.GetAssets().LoadPrefab("ui/sandbox-canvas.prefab.json", errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    // Capturing starts before Instantiate, so that a failure can show the first logged line as its
    // reason.
    LogCapture log;
    ASSERT_NE(Instantiate(world, prefab), nullptr) << (log.Lines().empty() ? "" : log.Lines()[0]);
    world.Step(1.0f / 60.0f);
    auto step = [&] { world.Step(1.0f / 60.0f); };
    auto tap = [&](glm::vec2 p) {
        ui->InjectPointer({1, PointerSample::Phase::Down, p});
        ui->InjectPointer({1, PointerSample::Phase::Up, p});
        step();
    };

    Object* button = world.FindObject("Button");
    ASSERT_NE(button, nullptr);
    // Positions are taken from the laid-out rects, so the canvas can be rearranged without
    // changing this test.
    tap(button->GetComponent<RectTransform>()->ScreenRect().Center());
    EXPECT_EQ(world.FindObject("Status")->GetComponent<Text>()->text, "Button pressed");

    auto* slider = world.FindFirst<Slider>();
    const UiRect track = slider->GetObject().GetComponent<RectTransform>()->ScreenRect();
    ui->InjectPointer({2, PointerSample::Phase::Down, track.Center()});
    ui->InjectPointer({2, PointerSample::Phase::Move, {track.max.x + 50, track.Center().y}});
    ui->InjectPointer({2, PointerSample::Phase::Up, {track.max.x + 50, track.Center().y}});
    step();
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    // The gauge follows the slider through the callback set up in the prefab; nothing here sets
    // it.
    EXPECT_FLOAT_EQ(world.FindObject("Gauge")->GetComponent<UiImage>()->FillAmount(), 1.0f);

    auto* list = world.FindFirst<ScrollView>();
    const glm::vec2 from = list->GetObject().GetComponent<RectTransform>()->ScreenRect().Center();
    ui->InjectPointer({3, PointerSample::Phase::Down, from});
    for (int i = 1; i <= 4; ++i) {
        ui->InjectPointer({3, PointerSample::Phase::Move, from - glm::vec2(50.0f * i, 0)});
        step();
    }
    ui->InjectPointer({3, PointerSample::Phase::Up, from - glm::vec2(200, 0)});
    step();
    // The bound is loose, since how far 200 pixels count depends on the length of the list in the
    // asset.
    EXPECT_GT(list->HorizontalNormalizedPosition(), 0.1f);
    EXPECT_GT(ui->DrawData()->TotalVtxCount, 0);
}

}  // namespace
}  // namespace furrow::test
