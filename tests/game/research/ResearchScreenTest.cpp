// The research screen on one peer, outside mirror mode: offers and confirms of upgrades, rooms
// and destinations against the local saved progress, refunds, the purchase panel's looks and
// the states of the selection buttons, all from a generated configuration.
#include "engine/core/PlayerPrefs.h"
#include "engine/render/Texture.h"
#include "game/session/PlayerProgress.h"
#include "game/uicommon/UIPopupManager.h"
#include "tests/game/research/ResearchScreenKit.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace research_test;
using Orvane::Session::PlayerProgressSystem;
using RPD = ResearchProgressData;

// Runs a single world with no session, so the screen spends from and writes to the local progress
// directly. A test normally calls Open once with the prices, balance and record it needs, then
// drives screen->ui and compares Saved() and the balance.
class ResearchScreenTest : public testkit::WorldFixture {
protected:
    ResearchScreenTest() {
        auto* main = engine::GameObject::Create("Main");
        progress = main->AddComponent<PlayerProgressSystem>();
        // Gives the new progress component a frame to start before a test seeds it.
        Frame();
    }
    // A screen over a configuration whose every upgrade has `levels` prices.
    Screen& Open(std::vector<std::int32_t> levels, int balance, RPD research = {}) {
        // Balance and record go in before the screen is built, so its first draw already shows
        // them.
        progress->researchBalance = balance;
        progress->research = research;
        config = GeneratedConfig(std::move(levels));
        screen = std::make_unique<Screen>(config);
        Frame();
        return *screen;
    }
    // Returns a copy, so a value taken earlier does not change with later purchases.
    RPD Saved() const { return progress->GetResearchProgress(); }

    PlayerProgressSystem* progress = nullptr;
    Orvane::Progression::ResearchConfigSO* config = nullptr;
    std::unique_ptr<Screen> screen;
};

TEST_F(ResearchScreenTest, AnUpgradeOffersEachLevelInTurnThenShowsItsMaximum) {
    Screen& s = Open({5, 7, 9}, 100);
    s.ui->ShowShipwidePanel();
    s.ui->PurchaseShipWideHealth();
    EXPECT_EQ(s.Cost(), "5");
    EXPECT_TRUE(s.PanelShown());
    EXPECT_TRUE(s.PurchaseInteractable());
    EXPECT_EQ(s.ui->GetUpgradeSelected(), 1);
    // Starting from 100, the prices 5, 7 and 9 leave 95, 88 and 79. Each confirm also offers the
    // following level, hence the costs 7 and 9 and then an empty text when none is left.
    const int expectedBalance[] = {95, 88, 79};
    const char* nextCost[] = {"7", "9", ""};
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        s.ui->ConfirmPurchase();
        EXPECT_EQ(progress->GetPlayerResearch(), expectedBalance[level]);
        EXPECT_EQ(Saved().shipWideHealthPurchased, level + 1);
        EXPECT_EQ(s.Cost(), nextCost[level]) << "the next level is offered at once";
        EXPECT_EQ(s.slots[0]->currentPurchaseAmount->text(), std::to_string(level + 1) + "/3");
        // The page total counts levels, not upgrades: six ship-wide upgrades with three levels
        // each make 18.
        EXPECT_EQ(s.ui->subheaderTxt->text(), std::to_string(level + 1) + "/18");
    }
    EXPECT_TRUE(progress->IsSavePending()) << "the autosave picks the purchase up";
    EXPECT_FALSE(s.PanelShown()) << "no level left";
    EXPECT_FALSE(s.ui->pendingPurchase);
    // Remembered because redraws may have raised the event before; only the step caused by the
    // next call matters.
    const int maxedBefore = s.maxed;
    s.ui->PurchaseShipWideHealth();
    EXPECT_EQ(s.maxed, maxedBefore + 1);
    EXPECT_FALSE(s.PanelShown());
    EXPECT_FALSE(s.ui->pendingPurchase);
    EXPECT_TRUE(s.slots[0]->MaxPurchased());
    // Points remain (79), so it is the lack of a further level that makes the slot unaffordable.
    EXPECT_FALSE(s.slots[0]->Affortable());
}

TEST_F(ResearchScreenTest, AConfirmThatCannotBePaidChangesNothingAndStaysPending) {
    // offeredAffordable describes the button when the offer is made, and balanceAtConfirm the
    // points when it is confirmed. Keeping them apart covers a balance that drops in between: 10
    // points allow the offer at 10, but only 4 are left to pay it.
    struct Case {
        const char* what;
        std::int32_t cost;
        int balance;
        int balanceAtConfirm;
        bool offeredAffordable;
    } cases[] = {
        {"one short", 10, 9, 9, false},
        {"the balance fell after the offer", 10, 10, 4, true},
        {"a negative price is never spent", -5, 3, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen& s = Open({c.cost}, c.balance);
        s.ui->ShowCockpitPanel();
        s.ui->PurchaseCockpitPlants();
        EXPECT_EQ(s.PurchaseInteractable(), c.offeredAffordable);
        // Even an unaffordable offer leaves an action pending behind a disabled button, so
        // ConfirmPurchase has to check the price again by itself.
        ASSERT_TRUE(s.ui->pendingPurchase);
        // Changes the balance without telling the screen, so the confirm cannot rely on what was
        // drawn.
        progress->researchBalance = c.balanceAtConfirm;
        s.ui->ConfirmPurchase();
        EXPECT_EQ(progress->GetPlayerResearch(), c.balanceAtConfirm);
        EXPECT_EQ(Saved(), RPD{});
        EXPECT_TRUE(s.ui->pendingPurchase) << "the offer stays";
        // Drops this case's Screen before the next Open builds another.
        screen.reset();
    }
}

TEST_F(ResearchScreenTest, AnEmptyCostListCanNeverBeOfferedAndNothingPendingConfirmsNothing) {
    Screen& s = Open({}, 100);
    s.ui->ShowShipwidePanel();
    s.ui->PurchaseShipWideSirens();
    EXPECT_FALSE(s.ui->pendingPurchase);
    // With no prices, zero purchases is already the maximum, so the request is reported as maxed
    // out and no offer is made. The slot reads 0/0.
    EXPECT_GT(s.maxed, 0);
    s.ui->ConfirmPurchase();
    EXPECT_EQ(progress->GetPlayerResearch(), 100);
    // The sirens are the sixth ship-wide upgrade, so they sit in slots[5].
    EXPECT_EQ(s.slots[5]->currentPurchaseAmount->text(), "0/0");
}

TEST_F(ResearchScreenTest, RoomsOpenOneAfterAnotherAndTheLockedCostShowsOnADisabledPanel) {
    Screen& s = Open({3}, 20);
    // The balance of 20 covers medical's price of 8, so only the room order can refuse this.
    s.ui->PurchaseMedicalUnlock();
    EXPECT_FALSE(s.ui->pendingPurchase) << "the kitchen comes first";
    // The Check variant displays the price of a room that cannot be opened yet, with the button
    // disabled and nothing pending, whereas the Purchase call above is refused outright.
    s.ui->CheckAndShowMedicalUnlock();
    EXPECT_EQ(s.Cost(), "8");
    EXPECT_TRUE(s.PanelShown());
    EXPECT_FALSE(s.PurchaseInteractable());
    EXPECT_FALSE(s.ui->pendingPurchase);

    // Showing a locked room that is next in line makes the offer by itself; no separate purchase
    // call is needed before confirming.
    s.ui->ShowKitchenPanel();
    EXPECT_EQ(s.Cost(), "5");
    EXPECT_EQ(s.ui->descriptionText->text(), "Unlock Kitchen");
    EXPECT_TRUE(s.PurchaseInteractable());
    EXPECT_EQ(s.ui->unlockInstructionsTxt->text(), "") << "the kitchen needs nothing";
    s.ui->ConfirmPurchase();
    EXPECT_TRUE(Saved().kitchenUnlocked);
    // 20 less the kitchen's 5 leaves 15, and medical's 8 later takes that to 7.
    EXPECT_EQ(progress->GetPlayerResearch(), 15);
    EXPECT_EQ(s.Area(ResearchView::Kitchen)->CurrentState(), RoomUnlockState::Unlocked);
    EXPECT_EQ(s.ui->GetKitchenUpgradeCounter(), "0/7") << "the kitchen page lists its upgrades";

    s.ui->ShowMedicalPanel();
    EXPECT_EQ(s.Cost(), "8");
    EXPECT_TRUE(s.ui->pendingPurchase);
    s.ui->ConfirmPurchase();
    EXPECT_TRUE(Saved().medicalUnlocked);
    EXPECT_EQ(progress->GetPlayerResearch(), 7);
    // Only two flags are set, yet the count is 3: it includes one room that is open from the
    // start.
    EXPECT_EQ(Saved().GetRoomsUnlocked(), 3);
}

TEST_F(ResearchScreenTest, DestinationsAreOfferedOnlyWhenNextAndTheirRoomIsOpen) {
    // k picks an entry of offers: 0 is Mars, 4 is Deep Space. A destination is offered only when k
    // equals count and its room is open. With count 1, Io (k 1) needs medical; with count 3,
    // Uranus (k 3) needs the quarters. Count 5 with k 4 asks for a destination that is already
    // open.
    struct Case {
        int count;
        bool medical, quarters;
        int k;
        bool offered;
    } cases[] = {
        {0, true, true, 1, false}, {0, false, false, 0, true}, {1, false, false, 1, false}, {1, true, false, 1, true},
        {2, true, false, 2, true}, {3, true, false, 3, false}, {3, true, true, 3, true},    {5, true, true, 4, false},
    };
    // Member function pointers in destination order, so that k selects both the call and the
    // destination it unlocks.
    void (ResearchUIController::*offers[5])() = {
        &ResearchUIController::PurchaseMarsUnlock, &ResearchUIController::PurchaseIoUnlock,
        &ResearchUIController::PurchaseTitanUnlock, &ResearchUIController::PurchaseUranusUnlock,
        &ResearchUIController::PurchaseDeepSpaceUnlock};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "count " << c.count << " k " << c.k);
        RPD d;
        d.difficultyUnlockedCount = static_cast<std::uint8_t>(c.count);
        // Rooms open in sequence, so each flag is set together with the room before it to keep the
        // record one that play could reach.
        d.kitchenUnlocked = d.medicalUnlocked = c.medical;
        d.cargoUnlocked = d.quartersUnlocked = c.quarters;
        // 1000 points cover every destination, so a refusal can come only from the order or the
        // room.
        Screen& s = Open({1}, 1000, d);
        (s.ui->*offers[c.k])();
        EXPECT_EQ(static_cast<bool>(s.ui->pendingPurchase), c.offered);
        screen.reset();
    }
    // Traces one purchase to the end. With two destinations open Titan is next at 35, so 40 points
    // become 5 and the count goes from 2 to 3.
    RPD d;
    d.difficultyUnlockedCount = 2;
    d.kitchenUnlocked = d.medicalUnlocked = true;
    Screen& s = Open({1}, 40, d);
    s.ui->ShowTitanPanel();
    EXPECT_EQ(s.Cost(), "35");
    s.ui->ConfirmPurchase();
    EXPECT_EQ(Saved().difficultyUnlockedCount, 3);
    // Buying a destination also stores the new count as the chosen difficulty. The default of -1
    // would show up if the key had not been written.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("DifficultyIndex", -1), 3);
    EXPECT_EQ(progress->GetPlayerResearch(), 5);
    EXPECT_TRUE(s.ui->IsTitanUnlocked());
    EXPECT_FALSE(s.ui->IsUranusUnlocked());
    EXPECT_EQ(s.Destination(ResearchView::Titan)->CurrentState(), DifficultyUnlockState::Unlocked);
}

TEST_F(ResearchScreenTest, ARefundClearsTheRecordAndGivesBackEverythingEverEarnedOnceConfirmed) {
    RPD d;
    d.kitchenUnlocked = true;
    d.difficultyUnlockedCount = 2;
    d.shipWideHealthPurchased = 1;
    Screen& s = Open({1}, 7, d);
    // Set apart from the balance of 7 and from the prices, so the final 60 proves that the refund
    // restores the total ever earned and does not add up what was spent.
    progress->researchEarned = 60;
    engine::PlayerPrefs::SetInt("DifficultyIndex", 2);
    int closed = 0;
    s.ui->OnRefundPopupClose.AddListener(engine::Unowned([&] { ++closed; }));
    auto& queue = KestrumGames::UI::Common::UIPopupManager::PopupQueue();
    // The queue is static and shared beyond this test, so it is emptied before use for the size
    // check and again at the end to leave no callbacks that refer to this test's objects.
    queue.clear();
    s.ui->RefundAllResearch();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.back().Title, "research_refund_confirm_title");
    EXPECT_EQ(Saved(), d) << "nothing happens before the player confirms";
    // The callbacks are called by hand and the popup stays in the queue, which lets the same entry
    // be cancelled first and confirmed afterwards. Both answers raise the close event, hence
    // closed reaching 2.
    queue.back().OnCancelButtonClicked();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Saved(), d);
    queue.back().OnPrimaryButtonClicked();
    EXPECT_EQ(Saved(), RPD{});
    EXPECT_EQ(progress->GetPlayerResearch(), 60);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("DifficultyIndex", -1), 0);
    EXPECT_EQ(closed, 2);
    // The kitchen flag has been cleared and 60 points cover its price of 5.
    EXPECT_EQ(s.Area(ResearchView::Kitchen)->CurrentState(), RoomUnlockState::ReadyToUnlockCanAfford)
        << "the screen redraws with the points given back";
    queue.clear();
}

TEST_F(ResearchScreenTest, ButtonStatesFollowTheResearchStateAndTheBalance) {
    struct Case {
        const char* what;
        RPD d;
        int balance;
        RoomUnlockState kitchen, medical, cargo;
        DifficultyUnlockState mars, io, deepSpace;
        const char* kitchenCount;
    };
    RPD kitchen;
    kitchen.kitchenUnlocked = true;
    RPD marsReached;
    marsReached.difficultyUnlockedCount = 1;
    RPD all;
    // Opens everything but buys no upgrade, unlike EverythingBought, so upgrades are still for
    // sale and the kitchen count of 0 comes from their price.
    for (const auto& r : Rooms()) all.*(r.flag) = true;
    all.difficultyUnlockedCount = 5;
    using R = RoomUnlockState;
    using D = DifficultyUnlockState;
    // The balances sit on the default prices. 10 pays for Mars exactly and for the kitchen at 5; 8
    // pays for medical but not Mars; 100 would pay for Io, which stays locked because medical is
    // closed. For a closed room kitchenCount is 1 when the room itself can be bought, and for an
    // open one it counts affordable upgrades.
    const Case cases[] = {
        {"new player, no points", {}, 0, R::ReadyToUnlock, R::Locked, R::Locked, D::ReadyToUnlock, D::Locked, D::Locked, "0"},
        {"new player, kitchen and Mars affordable", {}, 10, R::ReadyToUnlockCanAfford, R::Locked, R::Locked,
         D::ReadyToUnlockCanAfford, D::Locked, D::Locked, "1"},
        {"kitchen open, medical affordable", kitchen, 8, R::Unlocked, R::ReadyToUnlockCanAfford, R::Locked,
         D::ReadyToUnlock, D::Locked, D::Locked, "0"},
        {"Mars reached, medical closed", marsReached, 100, R::ReadyToUnlockCanAfford, R::Locked, R::Locked, D::Unlocked,
         D::Locked, D::Locked, "1"},
        {"everything open", all, 0, R::Unlocked, R::Unlocked, R::Unlocked, D::Unlocked, D::Unlocked, D::Unlocked, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Upgrades cost more than any balance here, so only rooms and destinations count.
        Screen& s = Open({1000}, c.balance, c.d);
        // The ship-wide and cockpit areas have no unlock flag and stay open even with an empty
        // record.
        EXPECT_EQ(s.Area(ResearchView::Shipwide)->CurrentState(), R::Unlocked);
        EXPECT_EQ(s.Area(ResearchView::Cockpit)->CurrentState(), R::Unlocked);
        EXPECT_EQ(s.Area(ResearchView::Kitchen)->CurrentState(), c.kitchen);
        EXPECT_EQ(s.Area(ResearchView::Medical)->CurrentState(), c.medical);
        EXPECT_EQ(s.Area(ResearchView::Cargo)->CurrentState(), c.cargo);
        EXPECT_EQ(s.Destination(ResearchView::Mars)->CurrentState(), c.mars);
        EXPECT_EQ(s.Destination(ResearchView::Io)->CurrentState(), c.io);
        EXPECT_EQ(s.Destination(ResearchView::DeepSpace)->CurrentState(), c.deepSpace);
        EXPECT_EQ(s.Destination(ResearchView::Moon)->CurrentState(), D::Unknown) << "the Moon is never touched";
        EXPECT_EQ(s.Area(ResearchView::Kitchen)->affordableUpgradesCount->text(), c.kitchenCount);
        screen.reset();
    }
}

TEST_F(ResearchScreenTest, AnOpenAreaCountsItsAffordableUpgradesAndAMaxedOneCountsNone) {
    RPD d;
    d.kitchenUnlocked = true;
    d.kitchenPlantsPurchased = 0;
    // One level at 4 with a balance of 4: the points pay for one upgrade, yet the count below is
    // 7, because each upgrade is compared with the whole balance on its own.
    Screen& s = Open({4}, 4, d);
    int cannot = 0;
    // Added after the screen has opened, so it counts only the redraws that follow.
    s.Area(ResearchView::Kitchen)->onCannotAfford.AddListener(engine::Unowned([&] { ++cannot; }));
    s.ui->RefreshAllUI();
    EXPECT_EQ(s.Area(ResearchView::Kitchen)->affordableUpgradesCount->text(), "7") << "kitchenPlants included";
    RPD maxed = d;
    // One purchase reaches the maximum because the configuration has a single level.
    for (const auto& u : UpgradesOf(ResearchView::Kitchen)) maxed.*(u.count) = 1;
    progress->research = maxed;
    // Writing the record does not redraw anything by itself; opening the page does.
    s.ui->ShowKitchenPanel();
    EXPECT_EQ(s.Area(ResearchView::Kitchen)->affordableUpgradesCount->text(), "0");
    EXPECT_GT(cannot, 0);
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(s.slots[static_cast<size_t>(i)]->MaxPurchased()) << i;
    EXPECT_FALSE(s.slots[7]->gameObject()->activeSelf()) << "the kitchen has seven upgrades";
    EXPECT_EQ(s.ui->subheaderTxt->text(), "7/7");
}

TEST_F(ResearchScreenTest, ViewsAndSelectionsOutsideTheTablesShowTheShipWidePageAndSelectNothing) {
    Screen& s = Open({2}, 100);
    // Nine areas and six destinations take the values 0 to 14, which makes 15 the first number
    // past the end. It falls back to the ship-wide page.
    s.ui->SetCurrentView(15);
    EXPECT_EQ(s.ui->GetCurrentView(), ResearchView::Shipwide);
    // ShowPanel takes the panel object and has to work out which view it belongs to.
    s.ui->ShowPanel(s.ui->cockpitPanel.Get());
    EXPECT_EQ(s.ui->GetCurrentView(), ResearchView::Cockpit);
    s.ui->SetCurrentView(static_cast<std::uint8_t>(ResearchView::Cockpit));
    // Selections count from 1, so 6 is the cockpit's last upgrade and 7 is the first one out of
    // range.
    s.ui->SetUpgradeSelected(7);
    EXPECT_FALSE(s.ui->pendingPurchase) << "the cockpit has six upgrades";
    s.ui->SetUpgradeSelected(6);
    EXPECT_TRUE(s.ui->pendingPurchase);
    EXPECT_EQ(s.ui->GetUpgradeSelected(), 6);
    // Cleared so that the warning found below can only come from selecting 0, which stands for no
    // selection and keeps the current page.
    log.Clear();
    s.ui->SetUpgradeSelected(0);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "NO SELECTION"));
    EXPECT_EQ(s.ui->GetCurrentView(), ResearchView::Cockpit);
}

TEST_F(ResearchScreenTest, LockedRoomsAndDestinationsExplainWhatTheyOpenAndWhatTheyNeed) {
    // The content's English terms.
    Screen& s = Open({1}, 0);
    // The page writes this colour into its rich text as hex, so pure green has to appear as 00FF00
    // in the strings searched for.
    s.ui->officialGreen = engine::Color{0, 1, 0, 1};
    struct Case {
        ResearchView view;
        const char* bonus;
        const char* requirement;
    } cases[] = {
        {ResearchView::Kitchen, "+25%", ""},
        {ResearchView::Engines, "+200%", "Requires: Mechanical"},
    };
    // The balance is 0 and both rooms are locked. The kitchen is the first room and names no
    // requirement, while the engines name the room that comes before them.
    for (const Case& c : cases) {
        s.ui->SetCurrentView(static_cast<std::uint8_t>(c.view));
        const std::string body = s.ui->bodyInfoTxt->text();
        EXPECT_NE(body.find("<color=#00FF00>.Research bonus: " + std::string(c.bonus) + "</color>"),
                  std::string::npos)
            << body;
        EXPECT_NE(body.find("<indent=10%>.New upgrades to research</indent>"), std::string::npos) << body;
        EXPECT_EQ(s.ui->unlockInstructionsTxt->text(), c.requirement);
        EXPECT_EQ(s.ui->subheaderTxt->text(), "New room");
    }
    EXPECT_EQ(s.ui->GetCurrentView(), ResearchView::Engines);
    progress->longestEndlessDistance = 12345;
    RPD reached;
    // All five destinations are open, so the Deep Space page shows the endless record instead of
    // an unlock text. The distance 12345 must come out with a thousands separator.
    reached.difficultyUnlockedCount = 5;
    progress->research = reached;
    s.ui->SetCurrentView(static_cast<std::uint8_t>(ResearchView::DeepSpace));
    const std::string body = s.ui->bodyInfoTxt->text();
    EXPECT_NE(body.find("Furthest distance: 12,345km"), std::string::npos) << body;
    EXPECT_EQ(s.ui->GetCurrentView(), ResearchView::DeepSpace);
}

TEST_F(ResearchScreenTest, EachPageShowsItsOwnPictures) {
    Screen& s = Open({5}, 100);
    // The picture gets a parent of its own because the screen switches the frame on, not just the
    // image.
    auto* frame = UiPart<engine::ui::RectTransform>("PictureFrame", s.root);
    s.ui->bodyInfoImage = UiPart<engine::ui::Image>("Picture", frame->gameObject());
    s.ui->headerIcon = UiPart<engine::ui::Image>("HeaderIcon", s.root);
    s.slots[0]->iconImage = UiPart<engine::ui::Image>("Icon", s.slots[0]->gameObject());
    // Each call makes a separate sprite, so comparing pointers tells exactly which one a page has
    // picked.
    auto sprite = [] { return std::make_shared<engine::render::Sprite>(); };
    s.ui->kitchenHeaderSprite = sprite();
    s.ui->kitchenScreenshotSprite = sprite();
    s.ui->cockpitHeaderSprite = sprite();
    // The first six entries of Upgrades() are ship-wide, so index 6 is where the cockpit's begin.
    s.ui->upgradeSprites[6] = sprite(); // the cockpit's first upgrade
    s.ui->difficultyHeaderIcon = sprite();
    s.ui->titanSurfaceSprite = sprite();
    s.ui->moonSurfaceSprite = sprite();
    // A null picture or firstSlot means that the page is not checked for it, not that the image
    // has to be empty.
    struct Case {
        const char* page;
        ResearchView view;
        std::shared_ptr<engine::render::Sprite> header, picture, firstSlot;
    } cases[] = {
        {"an open area: its header and its upgrades' icons", ResearchView::Cockpit, s.ui->cockpitHeaderSprite, nullptr,
         s.ui->upgradeSprites[6]},
        {"a locked room: its header and its screenshot", ResearchView::Kitchen, s.ui->kitchenHeaderSprite,
         s.ui->kitchenScreenshotSprite, nullptr},
        {"a locked destination: its surface", ResearchView::Titan, s.ui->difficultyHeaderIcon, s.ui->titanSurfaceSprite, nullptr},
        {"the Moon", ResearchView::Moon, s.ui->difficultyHeaderIcon, s.ui->moonSurfaceSprite, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The images and sprites were bound after the screen woke, so this redraw is what puts
        // them to use.
        s.ui->SetCurrentView(static_cast<std::uint8_t>(c.view));
        EXPECT_EQ(s.ui->headerIcon->sprite(), c.header);
        if (c.picture) {
            EXPECT_EQ(s.ui->bodyInfoImage->sprite(), c.picture);
            EXPECT_TRUE(frame->gameObject()->activeSelf()) << "the picture frame shows";
        }
        if (c.firstSlot) {
            EXPECT_EQ(s.slots[0]->iconImage->sprite(), c.firstSlot);
        }
    }
}

} // namespace
