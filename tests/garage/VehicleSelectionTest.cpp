// The garage: ownership at first launch, browsing with wrap-around, purchases and refusals
// with their texts and colours, the count-ups, and the specs display.
#include <gtest/gtest.h>

#include <filesystem>

#include "garage/GarageFixture.h"
#include "support/KillAtSync.h"

namespace furrow {
namespace {

using test::FrontendRig;
using test::GarageFixture;

// The tests compare these colours exactly: green marks an owned vehicle, yellow one the stored
// coins can pay for, red one they cannot.
constexpr glm::vec4 kGreen{0, 1, 0, 1};
constexpr glm::vec4 kYellow{1, 0.92f, 0.016f, 1};
constexpr glm::vec4 kRed{1, 0, 0, 1};

TEST(Garage, FirstLaunchOwnsVehicleZeroAndShowsTheOthersLockedWithTheirPrice) {
    FrontendRig rig;
    GarageFixture g(rig);
    g.Open();
    // The default of 0 tells a missing key from a stored 1, so opening the garage must itself have
    // written the ownership.
    EXPECT_EQ(rig.Prefs().GetInt("Vehicles0", 0), 1);
    EXPECT_EQ(g.garage->coinsText->text, "0");
    EXPECT_EQ(g.Models(), std::vector<bool>({true, false, false}));
    EXPECT_EQ(g.Price(), "Purchased");
    EXPECT_EQ(g.specs->priceText->color, kGreen);
    EXPECT_TRUE(g.Shown(g.garage->selectButton));
    EXPECT_FALSE(g.Shown(g.garage->buyButton));
    EXPECT_FALSE(g.Shown(g.garage->buyErrorObj));

    g.garage->OnIncrementButton();
    EXPECT_EQ(g.Models(), std::vector<bool>({false, true, false}));
    EXPECT_FALSE(g.Shown(g.garage->selectButton));
    for (const auto& shown :
         {g.garage->buyButton->GetObject().ActiveSelf(),
          g.garage->vehicleLockedImageObj->ActiveSelf(), g.garage->priceContainer->ActiveSelf()})
        EXPECT_TRUE(shown);
    EXPECT_EQ(g.specs->priceText->color, kRed) << "0 coins for 3000";
    EXPECT_FALSE(g.garage->buyButton->GetObject().GetComponent<ButtonShine>()->Enabled());
    // The price counts up over three seconds, so the final figure is read a little after that.
    rig.Seconds(3.1);
    EXPECT_EQ(g.Price(), "3000");
    // The single press of the increment button accounts for the one sound; opening the garage
    // plays none.
    EXPECT_EQ(rig.Plays("button"), 1);
}

TEST(Garage, LockingEveryVehicleAtStartOwnsNoneOfThem) {
    FrontendRig rig;
    GarageFixture g(rig);
    g.garage->lockAllVehiclesInStart = true;
    g.Open();
    // HasKey is stricter than reading a 0: opening must leave no entry for vehicle 0 at all.
    EXPECT_FALSE(rig.Prefs().HasKey("Vehicles0"));
    EXPECT_FALSE(g.Shown(g.garage->selectButton));
    EXPECT_TRUE(g.Shown(g.garage->buyButton));
    rig.Seconds(3.1);
    EXPECT_EQ(g.Price(), "0") << "vehicle 0 shows its price";
}

TEST(Garage, BrowsingWrapsBothWaysAndSelectRecordsTheShownVehicleOnly) {
    FrontendRig rig;
    GarageFixture g(rig);
    // The chosen vehicle is set before Open because the garage takes its starting index from the
    // setup when it is shown.
    g.menu.Setup().sVehicleIndex = 2;
    g.Open();
    EXPECT_EQ(g.Models(), std::vector<bool>({false, false, true})) << "starts at the chosen one";
    // With three vehicles, 2 steps forward to 0 and 0 steps back to 2. The second step back
    // reaches 1 while the setup still holds 2, which is what lets the check after it tell browsing
    // from selecting.
    g.garage->OnIncrementButton();
    EXPECT_EQ(g.garage->vehicleIndex, 0);
    g.garage->OnDecrementButton();
    EXPECT_EQ(g.garage->vehicleIndex, 2);
    g.garage->OnDecrementButton();
    EXPECT_EQ(g.menu.Setup().sVehicleIndex, 2) << "browsing writes nothing";
    g.garage->OnSelectButton();
    EXPECT_EQ(g.menu.Setup().sVehicleIndex, 1);
}

// What the store or an asset may hold that the garage cannot use: a stored vehicle outside the
// list shows vehicle 0; a negative price sells nothing (it would pay the player to buy).
TEST(Garage, AStoredVehicleOutsideTheListShowsVehicleZeroAndANegativePriceSellsNothing) {
    // The two values lie just outside the valid indices 0 to 2, one on each side. A fresh rig for
    // each keeps the second from inheriting anything from the first.
    for (int stored : {3, -1}) {
        SCOPED_TRACE("stored vehicle " + std::to_string(stored));
        FrontendRig rig;
        GarageFixture g(rig);
        g.menu.Setup().sVehicleIndex = stored;
        g.Open();
        EXPECT_EQ(g.garage->vehicleIndex, 0);
        EXPECT_EQ(g.Models(), std::vector<bool>({true, false, false}));
    }
    FrontendRig rig;
    rig.Prefs().SetInt("TotalCoins", 1000);
    GarageFixture g(rig);
    // A plain comparison would let this through, as 1000 coins are more than -500, and subtracting
    // the price would leave 1500. The coins must stay at 1000 and no ownership key may appear.
    g.garage->vehicles[1].vehicleSpecs->vehiclePrice = -500;
    g.menu.Setup().sVehicleIndex = 1;
    g.Open();
    g.garage->OnBuyButton();
    rig.Frames(1);
    EXPECT_EQ(rig.Prefs().GetInt("TotalCoins", -1), 1000);
    EXPECT_FALSE(rig.Prefs().HasKey("Vehicles1"));
}

// One row of the purchase table: the stored coins, the vehicle shown and two display switches go
// in, the rest is what must come out.
struct PurchaseCase {
    int coins;
    int vehicle;
    // When set, a refusal names the missing amount instead of giving the general text.
    bool showCoinsRequired;
    // Puts a dollar sign before the price label. The refusal that names an amount carries its own
    // sign either way, as the two rows with 3500 coins show.
    bool dollar;
    // Also stands for "can afford it" before the purchase, since the expected price colour and the
    // button's shine are derived from it.
    bool bought;
    int coinsAfter;
    const char* message;  // the pop-up's text on a refusal
};

// Vehicle 1 costs 3000 and vehicle 2 costs 5000. Having exactly the price is enough (3000 - 3000 =
// 0), one coin less is not (2999), and 9000 - 5000 leaves 4000. With 3500 coins for vehicle 2 the
// message names the missing 5000 - 3500 = 1500.
const PurchaseCase kPurchases[] = {
    {3000, 1, false, false, true, 0, ""},
    {9000, 2, false, true, true, 4000, ""},
    {3500, 2, true, false, false, 3500, "You Need More Than $1500 To Buy This Vehicle!"},
    {3500, 2, true, true, false, 3500, "You Need More Than $1500 To Buy This Vehicle!"},
    {2999, 1, false, false, false, 2999, "You Have Not Enough Coins!"},
};

class Purchases : public ::testing::TestWithParam<PurchaseCase> {};

// Runs once for each row: checks the state before the purchase, buys, then follows either the
// bought branch or the life of the refusal pop-up.
TEST_P(Purchases, CoinsOwnershipTextsAndTheEvent) {
    const PurchaseCase& c = GetParam();
    FrontendRig rig;
    rig.Prefs().SetInt("TotalCoins", c.coins);
    GarageFixture g(rig);
    g.garage->showCoinsRequired = c.showCoinsRequired;
    g.specs->useDollarSignInPrice = c.dollar;
    g.menu.Setup().sVehicleIndex = c.vehicle;
    g.Open();
    EXPECT_EQ(g.specs->priceText->color, c.bought ? kYellow : kRed);
    EXPECT_EQ(g.garage->buyButton->GetObject().GetComponent<ButtonShine>()->Enabled(), c.bought);
    int charged = 0;
    // The listener reads the store from inside the event, so it fails if the event is raised
    // before the lowered coins are written. It captures locals by reference and is dropped right
    // after the purchase.
    Subscription heard = VehicleSelection::OnCoinsCharged.Listen([&] {
        ++charged;
        EXPECT_EQ(rig.Prefs().GetInt("TotalCoins", -1), c.coinsAfter) << "stored before";
    });
    g.garage->OnBuyButton();
    heard.Reset();
    // Read before the next frame, because a price count-up that is still running writes over
    // "Purchased" in that frame.
    const std::string label = g.Price();
    rig.Frames(1);
    EXPECT_EQ(rig.Prefs().GetInt("TotalCoins", -1), c.coinsAfter);
    EXPECT_EQ(rig.Prefs().GetInt("Vehicles" + std::to_string(c.vehicle), 0), c.bought ? 1 : 0);
    EXPECT_EQ(charged, c.bought ? 1 : 0);
    EXPECT_EQ(rig.Plays("purchase"), c.bought ? 1 : 0);
    EXPECT_EQ(rig.Plays("purchasefailed"), c.bought ? 0 : 1);
    if (c.bought) {
        EXPECT_EQ(label, "Purchased");
        EXPECT_EQ(g.specs->priceText->color, kGreen);
        EXPECT_EQ(g.garage->coinsText->text, std::to_string(c.coinsAfter));
        EXPECT_TRUE(g.Shown(g.garage->selectButton));
        EXPECT_FALSE(g.Shown(g.garage->buyButton));
        EXPECT_FALSE(g.Shown(g.garage->priceContainer));
        EXPECT_FALSE(g.Shown(g.garage->vehicleLockedImageObj));
        // A purchase raises no refusal pop-up, so the checks below apply to refused rows only.
        return;
    }
    EXPECT_EQ(g.garage->buyErrorText->text, c.message);
    EXPECT_TRUE(g.Shown(g.garage->buyErrorObj));
    // While the pop-up is up it takes the place of the lock image, and the buy button cannot be
    // pressed again.
    EXPECT_FALSE(g.Shown(g.garage->vehicleLockedImageObj));
    EXPECT_FALSE(g.garage->buyButton->interactable);
    // Brackets the pop-up's length: still there after 2.4 seconds, gone after 2.6, with the lock
    // image and the button restored.
    rig.Seconds(2.4);
    EXPECT_TRUE(g.Shown(g.garage->buyErrorObj));
    rig.Seconds(0.2);
    EXPECT_FALSE(g.Shown(g.garage->buyErrorObj));
    EXPECT_TRUE(g.Shown(g.garage->vehicleLockedImageObj));
    EXPECT_TRUE(g.garage->buyButton->interactable);
}

INSTANTIATE_TEST_SUITE_P(Garage, Purchases, ::testing::ValuesIn(kPurchases));

// The buy button asks first and the answer buys or leaves all as it was; a purchase is
// celebrated by name; every name and the fleet's cards follow ownership.
TEST(Garage, ABuyIsAskedNamedAndCelebrated) {
    FrontendRig rig;
    rig.Prefs().SetInt("TotalCoins", 4000);
    GarageFixture g(rig);
    World& w = rig.world;
    // Makes a text on an object of its own, for the labels this test wires up itself.
    auto text = [&](const char* name) { return w.CreateObject(name)->AddComponent<Text>(); };
    const char* names[] = {"Red Classic", "Blue Workhorse", "Green Titan"};
    for (int i = 0; i < 3; ++i) {
        g.garage->vehicles[static_cast<std::size_t>(i)].vehicleName = names[i];
        g.garage->vehicles[static_cast<std::size_t>(i)].statusText = text("Card");
    }
    VehicleSelection& v = *g.garage;
    v.vehicleNameText = text("Name");
    v.buyConfirmObj = w.CreateObject("Ask");
    v.buyConfirmText = text("Question");
    v.purchaseCelebrationObj = w.CreateObject("Party");
    v.celebrationText = text("Cheer");
    // Joins the status texts of all cards in list order, so one comparison covers the whole fleet.
    auto cards = [&] {
        std::string out;
        for (const VehicleDetails& d : v.vehicles) out += d.statusText->text + "|";
        return out;
    };
    g.Open();
    EXPECT_EQ(v.vehicleNameText->text, "Red Classic");
    EXPECT_EQ(cards(), "Owned|3000|5000|");
    EXPECT_FALSE(g.Shown(v.buyConfirmObj));

    v.OnIncrementButton();
    EXPECT_EQ(v.vehicleNameText->text, "Blue Workhorse");
    // Asking only shows the question. Coins and ownership must not change until ConfirmBuy, and
    // CancelBuy must leave both untouched.
    v.AskToBuy();
    EXPECT_TRUE(g.Shown(v.buyConfirmObj));
    EXPECT_EQ(v.buyConfirmText->text, "Buy the Blue Workhorse for 3000 coins?");
    v.CancelBuy();
    EXPECT_FALSE(g.Shown(v.buyConfirmObj));
    EXPECT_EQ(rig.Prefs().GetInt("TotalCoins", -1), 4000) << "no answer, no purchase";
    EXPECT_EQ(rig.Prefs().GetInt("Vehicles1", 0), 0);

    v.AskToBuy();
    v.ConfirmBuy();
    v.ConfirmBuy();  // a second press of the answer buys nothing more
    // 4000 - 3000 = 1000, taken once. A second attempt to buy would also show up as a refusal
    // pop-up, which is checked for below.
    EXPECT_EQ(rig.Prefs().GetInt("TotalCoins", -1), 1000);
    EXPECT_EQ(rig.Prefs().GetInt("Vehicles1", 0), 1);
    EXPECT_FALSE(g.Shown(v.buyErrorObj));
    EXPECT_TRUE(g.Shown(v.purchaseCelebrationObj));
    EXPECT_EQ(v.celebrationText->text, "The Blue Workhorse is yours!");
    EXPECT_EQ(cards(), "Owned|Owned|5000|");
    // Brackets the celebration's length of about three seconds: shown at 2.9, hidden at 3.1.
    rig.Seconds(2.9);
    EXPECT_TRUE(g.Shown(v.purchaseCelebrationObj));
    rig.Seconds(0.2);
    EXPECT_FALSE(g.Shown(v.purchaseCelebrationObj));
    EXPECT_EQ(rig.Plays("purchase"), 1);

    // Too dear: no question, the refusal says why at once.
    v.OnIncrementButton();
    // 1000 coins are left and the third vehicle costs 5000.
    v.AskToBuy();
    EXPECT_FALSE(g.Shown(v.buyConfirmObj));
    EXPECT_TRUE(g.Shown(v.buyErrorObj));
    EXPECT_EQ(rig.Prefs().GetInt("TotalCoins", -1), 1000);

    // A card of the fleet tapped while the garage is away shows that vehicle on the way back.
    g.menu.screenManager->SwitchCanvas(ScreenType::VehicleCustomization);
    v.ShowVehicle(0);
    // Index 7 is outside the three vehicles, so the request is ignored and the earlier one for
    // vehicle 0 stands.
    v.ShowVehicle(7);
    g.menu.screenManager->SwitchCanvas(ScreenType::VehicleSelection);
    rig.Frames(1);
    EXPECT_EQ(v.vehicleIndex, 0);
    EXPECT_EQ(g.Models(), std::vector<bool>({true, false, false}));
    EXPECT_EQ(v.vehicleNameText->text, "Red Classic");
}

TEST(Garage, ARefusalWithoutAPopUpOnlyPlaysTheFailureSound) {
    FrontendRig rig;
    GarageFixture g(rig);
    // Clears the reference, as in a scene where no pop-up was assigned.
    g.garage->buyErrorObj.Reset();
    g.menu.Setup().sVehicleIndex = 1;
    g.Open();
    g.garage->OnBuyButton();
    rig.Frames(1);
    EXPECT_EQ(rig.Plays("purchasefailed"), 1);
    // Disabling the button and hiding the lock image belong to the pop-up, so without one both
    // stay as they were.
    EXPECT_TRUE(g.garage->buyButton->interactable);
    EXPECT_TRUE(g.Shown(g.garage->vehicleLockedImageObj));
}

TEST(Garage, LeavingDuringThePopUpAndComingBackLeavesTheBuyButtonUsable) {
    FrontendRig rig;
    GarageFixture g(rig);
    g.menu.Setup().sVehicleIndex = 1;
    g.Open();
    g.garage->OnBuyButton();
    rig.Frames(1);
    g.menu.screenManager->SwitchCanvas(ScreenType::MainMenu);
    // Longer than the pop-up would have lasted, so its time runs out while the garage is away.
    rig.Seconds(3.0);
    g.menu.screenManager->SwitchCanvas(ScreenType::VehicleSelection);
    EXPECT_TRUE(g.garage->buyButton->interactable);
    EXPECT_FALSE(g.Shown(g.garage->buyErrorObj));
    rig.Seconds(3.1);
    EXPECT_EQ(g.Price(), "3000") << "the count-up ran again to its end";
}

// A purchase while the price counts up: "Purchased" at once, written over by the count-up
// until it ends, then "Purchased" again. With the coin count-down the coins fall to the rest.
TEST(Garage, BuyingDuringThePriceCountUpAndTheCoinCountDown) {
    FrontendRig rig;
    rig.Prefs().SetInt("TotalCoins", 5000);
    GarageFixture g(rig);
    g.garage->useBuyCoinTextLerp = true;
    g.specs->useDollarSignInPrice = true;
    g.menu.Setup().sVehicleIndex = 1;
    g.Open();
    rig.Seconds(1.0);
    EXPECT_EQ(g.Price().front(), '$');
    // After 1 of 3 seconds, 3000 has counted up to 1000. At 1000 a second the tolerance of 30
    // allows for 0.03 seconds of frame timing. The substr skips the dollar sign.
    EXPECT_NEAR(std::stoi(g.Price().substr(1)), 1000, 30) << "a third of the way";
    g.garage->OnBuyButton();
    EXPECT_EQ(g.Price(), "Purchased");
    rig.Frames(1);
    EXPECT_EQ(g.Price().front(), '$');
    const int shownCoins = std::stoi(g.garage->coinsText->text);
    // One frame after the purchase the coins must be on their way: below the old 5000 but not yet
    // at 5000 - 3000 = 2000.
    EXPECT_GT(shownCoins, 2000);
    EXPECT_LT(shownCoins, 5000);
    // Together with the second before the purchase this makes 3.1 seconds, just past the end of
    // the price count-up.
    rig.Seconds(2.1);
    EXPECT_EQ(g.Price(), "Purchased");
    rig.Seconds(1.0);
    EXPECT_EQ(g.garage->coinsText->text, "2000");
}

// ---------------------------------------------------------------- specs display

TEST(CarSpecs, BarsAndNumbersAtOnceAndAnimated) {
    FrontendRig rig;
    GarageFixture g(rig);
    g.Open();
    const auto green = g.garage->vehicles[1].vehicleSpecs;
    g.specs->UpdateVehicleSpecs(green);
    // The bar holds a hundredth of the number: 87.5 fills 0.875. The texts show at most one
    // decimal and drop it when it is zero, hence "100".
    EXPECT_FLOAT_EQ(g.specs->speedFillerImage->FillAmount(), 0.875f);
    EXPECT_FLOAT_EQ(g.specs->brakingFillerImage->FillAmount(), 1.0f);
    EXPECT_EQ(g.specs->speedText->text, "87.5");
    EXPECT_EQ(g.specs->brakingText->text, "100");
    EXPECT_EQ(g.specs->handlingText->text, "33.3");
    EXPECT_EQ(g.specs->GetPrice(*green), 3000);

    g.specs->useSpecsFiller = g.specs->useSpecsText = false;
    g.specs->useFillerLerp = g.specs->useTextLerp = true;
    // The bar already stands at its target from the first half, so it is emptied to give the
    // animation a distance to cover.
    g.specs->speedFillerImage->SetFillAmount(0.0f);
    g.specs->UpdateVehicleSpecs(green);
    // Each frame closes elapsed/duration of what is left: a tenth of the way in, the bar is
    // past half of it (a straight line from 0 would be at a tenth).
    rig.Seconds(0.3);
    EXPECT_NEAR(g.specs->speedFillerImage->FillAmount() / 0.875f, 0.56f, 0.05f);
    int highest = -1;
    bool rising = true;
    // The limit of 200 frames ends the loop even if the text never reaches its final value.
    for (int i = 0; i < 200; ++i) {
        rig.Frames(1);
        // stoi stops at the decimal point, so "87.5" reads as 87. That is why the highest value is
        // 87, and a larger one would mean the number overshot.
        const int n = std::stoi(g.specs->speedText->text);
        rising = rising && n >= highest;
        highest = std::max(highest, n);
        if (g.specs->speedText->text == "87.5") break;
    }
    EXPECT_TRUE(rising);
    EXPECT_EQ(highest, 87);
    EXPECT_EQ(g.specs->speedText->text, "87.5");
    EXPECT_FLOAT_EQ(g.specs->speedFillerImage->FillAmount(), 0.875f);
}

TEST(CarSpecs, SwitchingTwiceWithinTheAnimationEndsOnTheSecondVehicle) {
    FrontendRig rig;
    GarageFixture g(rig);
    g.specs->useSpecsFiller = g.specs->useSpecsText = false;
    g.specs->useFillerLerp = g.specs->useTextLerp = true;
    g.Open();
    g.garage->OnIncrementButton();
    // The first animation takes three seconds and is still running when the second switch comes.
    // If it went on writing, vehicle 1's 87.5 and 33.3 could replace the values expected below.
    rig.Seconds(1.0);
    g.garage->OnIncrementButton();
    rig.Seconds(3.1);
    EXPECT_EQ(g.specs->speedText->text, "100");
    EXPECT_EQ(g.specs->handlingText->text, "95");
    EXPECT_FLOAT_EQ(g.specs->handlingFillerImage->FillAmount(), 0.95f);
}

// ---------------------------------------------------------------- durability

// The purchase killed after each sync of its writes in turn: the file holds the vehicle and
// the lowered coins together, or neither.
TEST(Garage, AKilledPurchaseLeavesCoinsAndOwnershipTogetherOrNeither) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("furrow-purchase-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "prefs.sqlite3";
    int killed = 0;
    // Each round starts from a new file with 5000 coins, so the outcome depends only on the sync
    // at which the child is killed.
    for (int syncs = 1; syncs <= 4; ++syncs) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Preferences::Open(file)->SetInt("TotalCoins", 5000);
        const test::ChildEnd end = test::RunKilledChild(syncs, [&](const auto& arm) {
            FrontendRig rig;
            // The file must be in place before the garage is built and opened, so that the
            // purchase is written to it and the parent can read it afterwards.
            rig.world.SetPreferences(Preferences::Open(file));
            GarageFixture g(rig);
            g.menu.Setup().sVehicleIndex = 1;
            g.Open();
            // Armed only after Open, so that writes made while opening, such as the ownership of
            // vehicle 0, are over before the purchase begins.
            arm();
            g.garage->OnBuyButton();
        });
        ASSERT_NE(end, test::ChildEnd::Failed) << syncs;
        // A child may also finish before its kill comes, when the purchase needs fewer syncs. That
        // round is valid but not counted here.
        killed += end == test::ChildEnd::KilledAtSync;
        auto prefs = Preferences::Open(file);
        const int coins = prefs->GetInt("TotalCoins", -1);
        const int owned = prefs->GetInt("Vehicles1", 0);
        EXPECT_TRUE((coins == 2000 && owned == 1) || (coins == 5000 && owned == 0))
            << "after " << syncs << " syncs: " << coins << " coins, owned " << owned;
    }
    // Without a single kill the loop would only have looked at completed purchases and proved
    // nothing about interrupted ones.
    EXPECT_GT(killed, 0) << "some kill fell inside the purchase";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace furrow
