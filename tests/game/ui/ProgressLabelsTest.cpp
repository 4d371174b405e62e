// The progress labels, the results rows and the results screen's grant, from fixed inputs.
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/text/FormatNumber.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/session/PlayerProgress.h"
#include "game/progression/ResearchConfigSO.h"
#include "game/ui/MissionResults.h"
#include "game/ui/ProgressLabels.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Orvane;
using namespace Orvane::Progression;
using namespace Orvane::Session;
using Mission::XpMeritCountDisplayedUnitType;
using Mission::XpMeritResult;
using UI::MissionGrant;
using UI::MissionResultsUIController;

namespace {

// Three distinct colours, so a label that took the wrong one is noticed.
const engine::Color kRegular{1, 1, 1, 1}, kNegative{1, 0, 0, 1}, kBonus{0, 0, 1, 1};

class ProgressLabelsTest : public testkit::WorldFixture {
protected:
    // Keeps the tests away from stored preferences, so they neither read values left by another
    // run nor leave their own.
    ProgressLabelsTest() { engine::PlayerPrefs::UseInMemoryStore(); }
    engine::ui::Text* Label(const char* name) {
        return engine::GameObject::Create(name)->AddComponent<engine::ui::Text>();
    }
    // A progress system with nothing stored anywhere (no cloud save in this world).
    PlayerProgressSystem* Progress(int level, int xp) {
        auto* p = engine::GameObject::Create("progress")->AddComponent<PlayerProgressSystem>();
        // The level comes first and the XP second, although the method's name says it the other
        // way round.
        p->SetPlayerXpAndLevel(level, xp);
        return p;
    }
    // Each entry pairs a level with the XP needed to leave it, so 100 XP lead from level 1 to 2.
    // The progress system takes a raw pointer to the curve, so the caller has to keep the returned
    // owner alive for as long as that is in use.
    std::shared_ptr<PlayerLevelCurve> Curve() {
        auto curve = std::make_shared<PlayerLevelCurve>();
        curve->levelInfoManifest = {{1, 100, {}}, {2, 150, {}}, {3, 200, {}}};
        return curve;
    }
};

TEST_F(ProgressLabelsTest, MeritRowsShowUnitsSignsAndColours) {
    auto* row = engine::GameObject::Create("row")->AddComponent<UI::XpMeritListItemUiController>();
    row->meritDescriptionLabel = Label("label");
    row->regularTextColor = kRegular;
    row->negativeTextColor = kNegative;
    auto* detail = engine::GameObject::Create("detail")->AddComponent<MissionResultDetailListItemController>();
    detail->DescriptionText = Label("description");
    detail->PointsText = Label("points");
    detail->regularTextColor = kRegular;
    detail->negativeTextColor = kNegative;
    using U = XpMeritCountDisplayedUnitType;
    // One merit with its expected text in three places: the results row, the detail item, which
    // splits label and points, and the banner. A count of 1 is not written, so 1 gives "Tasks: "
    // and 12 gives "Tasks 12s: ", and a merit without a unit hides its count even at 5. Zero
    // points count as positive, with a plus sign and the regular colour. In the row the sign
    // stands before the icon, so -30 becomes a minus, the icon and 30.
    struct Case {
        XpMeritResult merit;
        const char* row;
        const char* description;
        const char* points;
        engine::Color color;
        const char* banner;
    } cases[] = {
        {{"Tasks", 1, U::Seconds, 10}, "Tasks: +<sprite=\"tool_sprite_sheet\" name=\"research\">10\n", "Tasks: ", "+10\n",
         kRegular, "Tasks: +10"},
        {{"Tasks", 12, U::Seconds, 10}, "Tasks 12s: +<sprite=\"tool_sprite_sheet\" name=\"research\">10\n",
         "Tasks 12s: ", "+10\n", kRegular, "Tasks 12s: +10"},
        {{"Downs", 3, U::Multiplier, -30}, "Downs x3: -<sprite=\"tool_sprite_sheet\" name=\"research\">30\n",
         "Downs x3: ", "-30\n", kNegative, "Downs x3: -30"},
        {{"Hull", 87, U::Percent, 0}, "Hull 87%: +<sprite=\"tool_sprite_sheet\" name=\"research\">0\n", "Hull 87%: ",
         "+0\n", kRegular, "Hull x87%: +0"},
        {{"Win", 5, U::None, 25}, "Win: +<sprite=\"tool_sprite_sheet\" name=\"research\">25\n", "Win: ", "+25\n",
         kRegular, "Win: +25"},
    };
    // The same row and detail item serve every case, so the regular colour after the negative
    // merit shows that each update sets the colour anew.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        row->UpdateLabelForMeritItem(c.merit);
        EXPECT_EQ(row->MeritDescriptionLabel()->text(), c.row);
        EXPECT_EQ(row->MeritDescriptionLabel()->color(), c.color);
        detail->UpdateLabelForMeritItem(c.merit);
        EXPECT_EQ(detail->DescriptionText->text(), c.description);
        EXPECT_EQ(detail->PointsText->text(), c.points);
        EXPECT_EQ(detail->PointsText->color(), c.color);
        EXPECT_EQ(MissionResultsUIController::BannerText(c.merit), c.banner);
    }
    // The count is 3 because a count of 1 is shown without its unit. The unit 9 is not a known one
    // and makes the row throw.
    XpMeritResult broken{"x", 3, static_cast<U>(9), 1};
    EXPECT_THROW(row->UpdateLabelForMeritItem(broken), engine::ArgumentOutOfRangeException);
}

TEST_F(ProgressLabelsTest, BonusRowsFormatTheirTemplates) {
    auto* row = engine::GameObject::Create("row")->AddComponent<UI::XpMeritListItemUiController>();
    row->meritDescriptionLabel = Label("label");
    row->bonusTextColor = kBonus;
    // Keys without a translation show as the key: the key is the template here.
    row->roomBonusDescriptionTemplate.Key = "{0} rooms x{1}";
    // F1 asks for one decimal, which is why a multiplier of 2 appears as 2.0.
    row->missionBonusDescriptionTemplate.Key = "{0} x{1:F1}";
    row->crewBonusDescriptionTemplate.Key = "{0} apes";
    row->UpdateLabelForRoomBonus(4, 1.5f);
    EXPECT_EQ(row->MeritDescriptionLabel()->text(), "4 rooms x1.5");
    EXPECT_EQ(row->MeritDescriptionLabel()->color(), kBonus);
    row->UpdateLabelForMissionBonus("Mars", 2);
    EXPECT_EQ(row->MeritDescriptionLabel()->text(), "Mars x2.0");
    // The template has no place for the multiplier, so 1.1 is dropped without an error.
    row->UpdateLabelForCrewBonus(3, 1.1f);
    EXPECT_EQ(row->MeritDescriptionLabel()->text(), "3 apes");

    auto* detail = engine::GameObject::Create("detail")->AddComponent<MissionResultDetailListItemController>();
    detail->DescriptionText = Label("description");
    detail->PointsText = Label("points");
    detail->bonusTextColor = kBonus;
    // The detail item puts the multiplier in its points label with two decimals and fills {1} with
    // nothing, so the description ends after "(4)".
    detail->roomBonusDescriptionTemplate.Key = "Rooms ({0}){1}";
    detail->UpdateLabelForRoomBonus(4, 1.5f);
    EXPECT_EQ(detail->DescriptionText->text(), "Rooms (4)");
    EXPECT_EQ(detail->PointsText->text(), "x1.50");
    EXPECT_EQ(detail->PointsText->color(), kBonus);

    auto* award = engine::GameObject::Create("award")->AddComponent<AwardItemUIController>();
    award->playerNameText = Label("name");
    // The name contains markup on purpose. Its text has to stay unchanged while rich text is off,
    // otherwise a player could style the label through the name.
    award->SetAwardInfo("MVP", "<b>Zed</b>");
    EXPECT_EQ(award->playerNameText->text(), "<b>Zed</b>");
    EXPECT_FALSE(award->playerNameText->richText()) << "a player's name is shown as typed";
}

TEST_F(ProgressLabelsTest, TheXpBlockShowsTheNextLevelOrAFullBarAtTheTop) {
    auto curve = Curve();
    auto* progress = Progress(2, 75);
    // Borrowed from the local owner above, which lives until the test ends.
    progress->playerLevelCurve = curve.get();
    auto* go = engine::GameObject::Create("xp");
    // The block fills its labels when it is enabled, so it stays inactive until all templates,
    // labels and the listener are in place.
    go->SetActive(false);
    auto* setter = go->AddComponent<UI::PlayerXpInfoSetter>();
    setter->currentLevelFormatString.Key = "Level {0}";
    setter->currentXpFormatString.Key = "{0} XP";
    setter->nextLevelFormatString.Key = "next {0}";
    setter->currentLevelLabel = Label("level");
    setter->currentXpLabel = Label("xp");
    setter->nextLevelLabel = Label("next");
    auto* bar = engine::GameObject::Create("bar")->AddComponent<engine::ui::Image>();
    setter->xpBarImage = bar;
    int maxed = 0;
    setter->onPlayerReachedMaxLevel.AddListener(engine::Unowned([&] { ++maxed; }));
    go->SetActive(true);
    EXPECT_EQ(setter->currentLevelLabel->text(), "Level 2");
    EXPECT_EQ(setter->currentXpLabel->text(), "75 XP");
    EXPECT_EQ(setter->nextLevelLabel->text(), "next 3");
    // 75 of the 150 XP that level 2 needs.
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.5f);
    EXPECT_EQ(maxed, 0);

    // Level 3 is the last entry of the curve, so there is no next level to name and no share to
    // show: both texts are emptied and the bar is full.
    progress->SetPlayerXpAndLevel(3, 999);
    // Switching the object off and on makes the block read the progress again.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(setter->currentXpLabel->text(), "");
    EXPECT_EQ(setter->nextLevelLabel->text(), "");
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1);
    EXPECT_EQ(maxed, 1);
}

TEST_F(ProgressLabelsTest, TheDetailButtonFoldsTheList) {
    auto* list = engine::GameObject::Create("list");
    auto* button = engine::GameObject::Create("button")->AddComponent<MissionResultsDetailButtonController>();
    button->detailListContainer = list;
    button->buttonText = Label("text");
    button->openedTextColor = kBonus;
    button->closedTextColor = kRegular;
    // The first frame starts the button, which folds the list by itself; nothing has called
    // OpenPanel yet.
    Frame(); // started: closed
    EXPECT_FALSE(list->activeSelf());
    using KestrumGames::Localization::LocalizationUtilities;
    EXPECT_EQ(button->buttonText->text(), LocalizationUtilities::Translate("summary_view_opendetails"));
    button->OpenPanel(true);
    EXPECT_TRUE(list->activeSelf());
    // The arrow is added in code in front of the translated text, so it is not part of the
    // translation.
    EXPECT_EQ(button->buttonText->text(), "▼ " + LocalizationUtilities::Translate("summary_view_closedetails"));
    EXPECT_EQ(button->buttonText->color(), kBonus);
}

TEST_F(ProgressLabelsTest, TheGrantAppliesMultipliersCeilingsClampsAndLevels) {
    PlayerLevelCurve curve;
    curve.levelInfoManifest = {{1, 100, {}}, {2, 150, {}}, {3, 200, {}}};
    // The first two levels need 0 XP. Levelling that subtracts the threshold would take nothing
    // off and pass through them at once, so such a level has to hold the player instead.
    PlayerLevelCurve stuck;
    stuck.levelInfoManifest = {{1, 0, {}}, {2, 0, {}}, {3, 50, {}}};
    using U = XpMeritCountDisplayedUnitType;
    // Only the XP differs between these merits; the count of 1 and the missing unit play no part
    // in the grant.
    auto merits = [](std::initializer_list<int> xps) {
        std::vector<XpMeritResult> out;
        for (int xp : xps) out.push_back({"m", 1, U::None, xp});
        return out;
    };
    // The factors are mission, room and crew, and the expected values are level, XP and research.
    // With 50 XP on level 1, a merit of 220 makes 270: 100 go to level 2 and 150 to level 3,
    // leaving 20. A loss never takes a level away, so 4 - 10 ends at 0 within level 2. Clamping
    // happens after each merit: -10 then 5 gives 0 and then 5, not 0 from a sum of -5. Two merits
    // of 2,000,000,000 stop at 2,147,483,647 instead of wrapping.
    struct Case {
        const char* what;
        int level, xp;
        const PlayerLevelCurve* curve;
        std::vector<XpMeritResult> merits;
        float mission, room, crew;
        MissionGrant expected;
    } cases[] = {
        {"no merits: unchanged, no research", 2, 40, &curve, {}, 2, 1, 1, {2, 40, 0}},
        {"3 x 2.0 x 1.1 x 1.0 = 6.6 -> 7", 1, 0, &curve, merits({3}), 2, 1.1f, 1, {1, 7, 7}},
        {"-10 with 4 in the level stops at 0", 2, 4, &curve, merits({-10}), 1, 1, 1, {2, 0, 0}},
        {"research clamps at 0 as it goes", 1, 0, &curve, merits({-10, 5}), 1, 1, 1, {1, 5, 5}},
        {"one merit over two thresholds", 1, 50, &curve, merits({220}), 1, 1, 1, {3, 20, 220}},
        {"the top level keeps gaining", 3, 190, &curve, merits({500}), 1, 1, 1, {3, 690, 500}},
        {"no curve: no level-up and no hang", 1, 0, nullptr, merits({500}), 1, 1, 1, {1, 500, 500}},
        {"a threshold of 0 holds the level", 1, 0, &stuck, merits({80}), 1, 1, 1, {1, 80, 80}},
        {"sums past the largest int stay there", 1, 0, nullptr, merits({2'000'000'000, 2'000'000'000}), 1, 1, 1,
         {1, 2147483647, 2147483647}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MissionResultsUIController::ComputeGrant(c.level, c.xp, c.curve, c.merits, c.mission, c.room, c.crew),
                  c.expected);
    }
}

TEST_F(ProgressLabelsTest, TheUpgradesHintCountsWhatTheBalanceBuys) {
    ResearchConfigSO config;
    // Empties each cost list through its member pointer, so the default prices cannot add to the
    // counts and only the lists set below matter.
    for (auto list : ResearchConfigSO::UpgradeCosts()) config.*list = {};
    config.shipWideHealthCosts = {10, 20};
    config.kitchenPlantsCosts = {5};
    config.kitchenUnlockCosts = {30};
    config.medicalUnlockCosts = {40};
    config.difficultyCosts = {15, 25};
    Research::ResearchProgressData r;
    // Without a config there are no prices, so nothing counts however large the balance is.
    EXPECT_EQ(MissionResultsUIController::CountAffordableUnlockables(nullptr, r, 1000), 0);
    // The plants cost 5 and would fit into 9, but they do not count while the kitchen is locked;
    // the cheapest open upgrade costs 10.
    EXPECT_EQ(MissionResultsUIController::CountAffordableUnlockables(&config, r, 9), 0);
    // Each upgrade is compared with the whole balance by itself. Health for 10 and the destination
    // for 15 both count at 15, although together they cost 25.
    EXPECT_EQ(MissionResultsUIController::CountAffordableUnlockables(&config, r, 15), 2) << "health and Mars";
    // The second health step costs 20 and would fit as well, but each list offers just its next
    // step, so health counts once.
    EXPECT_EQ(MissionResultsUIController::CountAffordableUnlockables(&config, r, 30), 3) << "and the kitchen";
    // An unlocked kitchen no longer counts as something to buy and opens its plants instead.
    r.kitchenUnlocked = true;
    // The second destination costs 25 and would fit into 30, so its absence from the count below
    // comes from the locked medical room and not from the price.
    r.difficultyUnlockedCount = 1; // the next destination waits for the medical room
    EXPECT_EQ(MissionResultsUIController::CountAffordableUnlockables(&config, r, 30), 2) << "health and the plants";
    // Both health steps are bought, so that list has no next step and drops out even with a
    // balance of 1000.
    r.shipWideHealthPurchased = 2;
    EXPECT_EQ(MissionResultsUIController::CountAffordableUnlockables(&config, r, 1000), 2) << "plants, medical";
}

} // namespace
