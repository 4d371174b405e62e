// The research screen as the ship map places it: in the mission summary, mirrored for the crew,
// with every part the screen drives wired, and the upgrades bubble on the summary's button.
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/research/AvailableUpgradesUiBubble.h"
#include "game/research/ResearchUIController.h"
#include "game/research/ResearchWidgets.h"
#include "game/setup/GameSetup.h"
#include "game/ui/MissionResults.h"
#include "tests/support/game/ShippedMapFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace Orvane::Research;
using namespace Orvane::Progression;
using namespace Orvane::Research::UI;

// Adds nothing to ShippedMapFixture beyond a suite name of its own. Each test has to call
// LoadMap() first and skip when it returns false, because everything looked up afterwards comes
// from the loaded map.
class ResearchContent : public ShippedMapFixture {};

TEST_F(ResearchContent, TheSummaryShowsTheMirroredScreenWithEveryPartWired) {
    if (!LoadMap()) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    // The lookups here pass true so that inactive objects are searched as well. The research view
    // is expected to be switched off at this point, so a search limited to active objects would
    // miss the screen inside it.
    auto* results = engine::FindObjectOfType<Orvane::UI::MissionResultsUIController>(true);
    ASSERT_NE(results, nullptr);
    engine::GameObject* view = results->researchView.Get();
    ASSERT_NE(view, nullptr) << "the results follow the summary's research step with the screen";
    EXPECT_FALSE(view->activeSelf()) << "shown only on the research step";
    auto* screen = view->GetComponentInChildren<ResearchUIController>(true);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->NetworkMirrorMode) << "the crew follows the host's page";
    EXPECT_TRUE(screen->researchConfig.IsAlive());
    EXPECT_TRUE(screen->manifest.IsAlive());
    // Walks the views by number, so it relies on ResearchView running without gaps from 0 to
    // DeepSpace. Views up to Engines are areas with a panel, button, selection mark and header
    // sprite. Those after it are destinations, for which only the button is looked up by view;
    // their panels are checked by name further down.
    for (int i = 0; i <= static_cast<int>(ResearchView::DeepSpace); ++i) {
        const auto v = static_cast<ResearchView>(i);
        SCOPED_TRACE(i);
        if (i <= static_cast<int>(ResearchView::Engines)) {
            EXPECT_NE(screen->AreaPanel(v), nullptr) << "a page of its own";
            ASSERT_NE(screen->AreaButton(v), nullptr);
            EXPECT_TRUE(screen->AreaButton(v)->button.IsAlive());
            EXPECT_NE(screen->AreaSelection(v), nullptr);
            EXPECT_NE(screen->HeaderSprite(v), nullptr);
        } else {
            ASSERT_NE(screen->DestinationButton(v), nullptr);
            EXPECT_TRUE(screen->DestinationButton(v)->button.IsAlive());
        }
    }
    // The pages the state picks (read only once the game manager is spawned): locked rooms and destinations.
    for (const auto* page : {&screen->unlockKitchenPanel, &screen->unlockMedicalPanel, &screen->unlockCargoPanel,
                             &screen->unlockQuartersPanel, &screen->unlockBotanyPanel, &screen->unlockMechanicalPanel,
                             &screen->unlockEnginesPanel, &screen->moonPanel, &screen->marsPanel, &screen->ioPanel,
                             &screen->titanPanel, &screen->uranusPanel, &screen->deepSpacePanel, &screen->marsUnlockPanel,
                             &screen->ioUnlockPanel, &screen->titanUnlockPanel, &screen->uranusUnlockPanel,
                             &screen->deepSpaceUnlockPanel})
        EXPECT_TRUE(page->IsAlive());
    // Slots are numbered from 1 here, unlike the zero-based slots array of the test kit. The cast
    // to int makes a failure print a number, since a std::uint8_t streams as a character.
    for (std::uint8_t n = 1; n <= 8; ++n) EXPECT_NE(screen->Slot(n), nullptr) << int(n);
    // upgradeSprites runs parallel to Upgrades(): sprite i belongs to upgrade i. Reordering the
    // table without reordering the sprites would give upgrades the wrong pictures, and this null
    // check would not notice.
    for (size_t i = 0; i < Upgrades().size(); ++i) {
        EXPECT_NE(screen->Dedicated(Upgrades()[i]), nullptr) << Upgrades()[i].name;
        EXPECT_NE(screen->upgradeSprites[i], nullptr) << Upgrades()[i].name;
    }
    for (const auto* part : {&screen->headerTxt, &screen->subheaderTxt, &screen->bodyInfoTxt, &screen->bodyUpgradeTxt,
                             &screen->upgradeDescriptionText, &screen->costText, &screen->descriptionText})
        EXPECT_TRUE(part->IsAlive());
    EXPECT_TRUE(screen->unlockResearchButton.IsAlive());
    EXPECT_TRUE(screen->purchaseResearchButton.IsAlive());
    // An exact count catches both a button with no listener saved in the map and one wired twice.
    EXPECT_EQ(screen->unlockResearchButton->onClick.GetPersistentEventCount(), 1u) << "the purchase button confirms";
    EXPECT_TRUE(screen->TutorialContainer.IsAlive());
    EXPECT_TRUE(screen->tutorialContinueButton.IsAlive());
}

TEST_F(ResearchContent, TheUpgradesBubbleSitsOnTheSummarysResearchButton) {
    if (!LoadMap()) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    auto bubbles = engine::FindObjectsOfType<AvailableUpgradesUiBubble>(true);
    // Fatal on purpose: bubbles[0] is read next, and a second bubble anywhere in the map should
    // fail too.
    ASSERT_EQ(bubbles.size(), 1u);
    AvailableUpgradesUiBubble* bubble = bubbles[0];
    EXPECT_TRUE(bubble->_ResearchConfig.IsAlive());
    EXPECT_TRUE(bubble->_PopSfx.IsAlive()) << "it pops with a sound";
    EXPECT_TRUE(bubble->_Text.IsAlive());
    EXPECT_TRUE(bubble->_BubbleRT.IsAlive());
    // The bubble has no link to its button that the test could read, so the button is found as a
    // component on the bubble's parent object. Moving the bubble elsewhere in the hierarchy breaks
    // the checks below.
    engine::Transform* parent = bubble->transform()->parent();
    ASSERT_NE(parent, nullptr);
    auto* button = parent->gameObject()->GetComponent<engine::ui::Button>();
    ASSERT_NE(button, nullptr) << "beside the button that opens research";
    EXPECT_EQ(button->onClick.GetPersistentEventCount(), 1u);
    auto* look = parent->gameObject()->GetComponent<ViewResearchUpgradeButtonController>();
    ASSERT_NE(look, nullptr) << "the button colours itself by look and state";
    // Compares identity and not just presence: the controller has to refer to the Button on its
    // own object, the same one whose click listener was counted above.
    EXPECT_EQ(look->button.Get(), button);
    EXPECT_TRUE(look->flask.IsAlive());
    EXPECT_TRUE(look->background.IsAlive());
}

} // namespace
