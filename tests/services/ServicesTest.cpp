/*
 * Checks the advertising, analytics and network services, and the reflection that lets scenes set
 * up components, through their public calls. Recorders are installed in a World under their
 * interface type and driven through that interface, while the house ads run on world steps and the
 * file analytics are read back from disk with a JSON parser. The fixture supplies the world and
 * the path of a scratch folder, which the tests that write files create and teardown removes.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/device/Network.h"
#include "platform/engine/Log.h"
#include "platform/engine/Messages.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/World.h"
#include "platform/services/Advertising.h"
#include "platform/services/Analytics.h"
#include "platform/services/ButtonShine.h"
#include "platform/services/CameraBlendRig.h"
#include "platform/services/Services.h"
#include "support/Registration.h"

namespace furrow::test {
namespace {

using ::testing::ElementsAre;

class ServicesTest : public ::testing::Test {
public:
    void SetUp() override { Log::SetEchoToStderr(false); }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of teardown.
        std::filesystem::remove_all(dir, ec);
    }
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // within one process share the path, so each relies on the teardown before it.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("furrow-services-" + std::to_string(::getpid()));
    World world;
};

TEST_F(ServicesTest, RecordersFoundThroughTheWorldKeepOrderArgumentsAndState) {
    // The explicit template argument registers the recorder as Advertising, which is the type it
    // is looked up by below. The cast back is needed to reach Calls().
    auto* ads = static_cast<RecordingAdvertising*>(
        world.AddSystem<Advertising>(std::make_unique<RecordingAdvertising>()));
    auto* analytics = static_cast<RecordingAnalytics*>(
        world.AddSystem<Analytics>(std::make_unique<RecordingAnalytics>()));

    Advertising& a = *world.GetSystem<Advertising>();
    a.HideAllBanners();
    a.ShowBanner(Banner::SmallTopLeft);
    a.ShowBanner(Banner::SmallTop);
    a.HideBanner(Banner::SmallTopLeft);
    a.RequestInterstitial();
    a.ShowInterstitial();
    EXPECT_THAT(ads->Calls(), ElementsAre("HideAllBanners()", "ShowBanner(SmallTopLeft)",
                                          "ShowBanner(SmallTop)", "HideBanner(SmallTopLeft)",
                                          "RequestInterstitial()", "ShowInterstitial()"));
    EXPECT_TRUE(a.IsBannerShowing(Banner::SmallTop));
    EXPECT_FALSE(a.IsBannerShowing(Banner::SmallTopLeft));
    EXPECT_FALSE(a.IsBannerShowing(Banner::AdaptiveTop));
    a.HideAllBanners();
    EXPECT_FALSE(a.IsBannerShowing(Banner::SmallTop));

    Analytics& events = *world.GetSystem<Analytics>();
    events.LogEvent("Main_Menu");
    // The trailing space in the name must survive unchanged, and the boolean in the expected event
    // tells a call with a parameter from one without.
    events.LogEvent("Paused ", "Mode_Selected: 1", "Level_Number: 3");
    EXPECT_THAT(analytics->Events(), ElementsAre(AnalyticsEvent{"Main_Menu", false, "", ""},
                                                 AnalyticsEvent{"Paused ", true, "Mode_Selected: 1",
                                                                "Level_Number: 3"}));
}

// A shown interstitial closes itself after its real-time delay, also while time stands
// still, and tells every caller that is waiting for it.
TEST_F(ServicesTest, InterstitialClosesAfterItsRealTimeDelayAndReportsIt) {
    struct Case {
        float seconds;
        int framesShowing;  // frames of 0.25 s after the show before it is gone
    };
    // With 0 s the inner loop runs no frame and the first step closes the ad. With 1 s three steps
    // make 0.75 s, still showing, and the fourth reaches 1 s.
    for (const Case c : {Case{0.0f, 1}, Case{1.0f, 4}}) {
        SCOPED_TRACE(c.seconds);
        World w;
        w.GetTime().SetTimeScale(0.0f);
        auto* ads = w.AddSystem<Advertising>(std::make_unique<HouseAdvertising>(c.seconds));
        w.Step(0.25f);
        int closed = 0;
        ads->ShowInterstitial([&] { ++closed; });
        // The different increments show who was told: 1 + 10 = 11 means that both callbacks ran,
        // once each, though one ad was shown. Neither may run inside ShowInterstitial itself, even
        // with no delay.
        ads->ShowInterstitial([&] { closed += 10; });  // while one is up: no second ad
        EXPECT_TRUE(ads->IsInterstitialShowing());
        for (int f = 1; f < c.framesShowing; ++f) w.Step(0.25f);
        EXPECT_TRUE(ads->IsInterstitialShowing());
        EXPECT_EQ(closed, 0);
        w.Step(0.25f);
        EXPECT_FALSE(ads->IsInterstitialShowing());
        EXPECT_EQ(closed, 11);
        EXPECT_EQ(static_cast<HouseAdvertising*>(ads)->InterstitialsShown(), 1);
    }
}

// Parsing line by line is the check on escaping: a raw line break inside an event would cut its
// object in two and make the parse throw. A file that can't be opened gives an empty list.
std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));  // throws if bad
    return out;
}

TEST_F(ServicesTest, AnalyticsFileHoldsOneEscapedJsonObjectPerLineAndAppends) {
    const auto file = dir / "data" / "analytics.jsonl";  // the folder does not exist yet
    const std::string tricky = "say \"hi\"\\\n\tnext";
    {
        // The inner scope destroys this writer before the next one opens the same file, as between
        // two sessions.
        FileAnalytics analytics(file);
        analytics.LogEvent("Main_Menu");
        analytics.LogEvent(tricky, "Mode_Selected: \"0\"", "Level_Number: 2\n");
        EXPECT_EQ(analytics.EventsWritten(), 2);
    }
    {
        FileAnalytics again(file);  // a later session adds to what is there
        // The bytes ff and fe never occur in valid UTF-8, so both the event name and the parameter
        // name need repair before they can be written as JSON.
        again.LogEvent("bad \xff utf8", "\xfe", "v");
    }
    const auto lines = ReadJsonLines(file);
    // An assertion rather than an expectation, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "Main_Menu");
    EXPECT_FALSE(lines[0].contains("params"));
    EXPECT_TRUE(lines[0]["time"].is_string());
    EXPECT_EQ(lines[1]["event"], tricky);
    EXPECT_EQ(lines[1]["params"]["Mode_Selected: \"0\""], "Level_Number: 2\n");
    EXPECT_EQ(lines[2]["event"], "bad \xEF\xBF\xBD utf8");  // replaced, not thrown
}

TEST_F(ServicesTest, UnwritableAnalyticsFileLogsOnceAndKeepsGoing) {
    std::filesystem::create_directories(dir);
    // A regular file takes the place of the parent folder, so neither the folder nor the file in
    // it can be created. The temporary stream closes at the end of the statement.
    std::ofstream(dir / "blocker") << "a file where a folder should be";
    LogCapture log;
    FileAnalytics analytics(dir / "blocker" / "analytics.jsonl");
    for (int i = 0; i < 3; ++i) analytics.LogEvent("Main_Menu", "n", std::to_string(i));
    EXPECT_EQ(analytics.EventsWritten(), 0);
    EXPECT_EQ(log.Count("Analytics: cannot write"), 1);
}

TEST_F(ServicesTest, NetworkOverrideWinsOverTheDevice) {
    Network network;
    const Reachability device = Network::CheckInterfaces();  // whatever this machine has
    network.SetOverride(false);
    EXPECT_EQ(network.GetReachability(), Reachability::NotReachable);
    EXPECT_FALSE(network.IsReachable());
    network.SetOverride(true);
    EXPECT_TRUE(network.IsReachable());
    // An empty optional lifts the override, which is different from false: that one forces the
    // network to be unreachable.
    network.SetOverride(std::nullopt);
    EXPECT_EQ(network.GetReachability(), device);
    EXPECT_EQ(network.GetReachability(), device);  // from the cache
}

// Scenes set these components' fields by name and bind their operations to callbacks.
TEST_F(ServicesTest, ScenesSetFieldsAndCallOperations) {
    RegisterOnce({&RegisterServiceTypes});
    Object* o = world.CreateObject("Camera");
    auto* rig = o->AddComponent<CameraBlendRig>();
    auto* shine = o->AddComponent<ButtonShine>();
    std::vector<std::string> errors;
    LoadContext ctx;
    ctx.file = "test.scene.json";
    ctx.errors = &errors;
    // Fields are matched by their JSON names, and the color is given three components on purpose:
    // alpha must come out as 1.
    TypeRegistry::Global()
        .Find("ButtonShine")
        ->ReadFields(
            static_cast<Component*>(shine),
            nlohmann::json::parse(R"({"duration": 0.4, "loop": false, "color": [1, 0.9, 0.2]})"),
            ctx);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    EXPECT_FLOAT_EQ(shine->duration, 0.4f);
    EXPECT_FALSE(shine->loop);
    EXPECT_EQ(shine->color, glm::vec4(1.0f, 0.9f, 0.2f, 1.0f));

    // The object carries both components, yet each message is expected to return 1: the first
    // changes the rig, the second stops the shine.
    EXPECT_EQ(SendMessage(*o, "SetDefaultBlend", MessageArg(0.75f)), 1);
    EXPECT_FLOAT_EQ(rig->defaultBlend, 0.75f);
    EXPECT_EQ(SendMessage(*o, "Stop"), 1);
    EXPECT_FALSE(shine->IsPlaying());
}

}  // namespace
}  // namespace furrow::test
