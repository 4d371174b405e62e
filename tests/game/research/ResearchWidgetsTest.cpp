// The research screen's widgets: state events only on a change, affordability events on every
// call, and the selection skins' colours by state and look.
#include "game/research/ResearchWidgets.h"
#include "tests/game/research/ResearchScreenKit.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace research_test;
using ResearchWidgetsTest = testkit::WorldFixture;

// Drives the research widgets directly and reads the outcome from listener counters, texts and
// image colours. A room button or an upgrade widget holds the state, and the skin linked to it
// through lockStateController turns that state and the chosen look, normal or negative, into
// colours and vessel visibility. The look calls SetNomalButton and SetNegativeButton do the
// repainting, so the tests set the state first and the look second. The view-research skin has no
// such link and chooses between its enabled and disabled colours by its own button's interactable
// flag.
TEST_F(ResearchWidgetsTest, AStateEventFiresOnAChangeAndAffordabilityOnEveryCall) {
    auto* root = engine::GameObject::Create("Root");
    auto* room = UiPart<ResearchRoomButtonUIController>("Room", root);
    room->affordableUpgradesCount = UiPart<engine::ui::Text>("Count", root);
    int locked = 0, ready = 0, can = 0, cannot = 0;
    room->onStateLocked.AddListener(engine::Unowned([&] { ++locked; }));
    room->onStateReadyToUnlock.AddListener(engine::Unowned([&] { ++ready; }));
    room->onCanAfford.AddListener(engine::Unowned([&] { ++can; }));
    room->onCannotAfford.AddListener(engine::Unowned([&] { ++cannot; }));
    // The repeated Locked must raise nothing, so three calls give one locked and one ready event.
    // The first call already counts as a change, which means a new button does not start out as
    // Locked.
    room->UpdateState(RoomUnlockState::Locked);
    room->UpdateState(RoomUnlockState::Locked);
    room->UpdateState(RoomUnlockState::ReadyToUnlock);
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(ready, 1);
    // No comparison with the previous call here: two identical false calls count as two events, so
    // a listener must cope with repeats.
    room->UpdateAffordabilityState(false, 0);
    room->UpdateAffordabilityState(false, 0);
    room->UpdateAffordabilityState(true, 3);
    EXPECT_EQ(cannot, 2);
    EXPECT_EQ(can, 1);
    EXPECT_EQ(room->affordableUpgradesCount->text(), "3");
}

TEST_F(ResearchWidgetsTest, ARoomSkinColoursByStateAndLookAndShowsTheVesselOnlyWhenNextInLine) {
    auto* root = engine::GameObject::Create("Root");
    auto* room = UiPart<ResearchRoomButtonUIController>("Room", root);
    auto* skin = UiPart<ResearchRoomSelectionButtonController>("Skin", root);
    skin->lockStateController = room;
    skin->border = UiPart<engine::ui::Image>("Border", root);
    skin->vesselIcon = UiPart<engine::ui::Image>("Vessel", root);
    const engine::Color red{1, 0, 0, 1}, darkRed{0.5f, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1},
        yes{0, 0.5f, 0, 1}, no{0.5f, 0.5f, 0.5f, 1};
    // Each pair is the colour for the normal look, then for the negative one. Only the locked pair
    // differs, so that state alone proves the look matters; the others prove the choice by state.
    skin->borderLocked = {red, darkRed};
    skin->borderReadyToUnlock = {blue, blue};
    skin->borderReadyToUnlockCanAfford = {green, green};
    skin->borderUnlocked = {white, white};
    skin->vesselAffortableColor = yes;
    skin->vesselNonAffortableColor = no;
    struct Case {
        // The vessel colour is compared only in rows that show the vessel, so the other rows leave
        // it at its default.
        RoomUnlockState state;
        bool negative;
        engine::Color border;
        bool vessel;
        engine::Color vesselColor;
    } cases[] = {
        {RoomUnlockState::Locked, false, red, false, {}},
        {RoomUnlockState::Locked, true, darkRed, false, {}},
        {RoomUnlockState::ReadyToUnlock, false, blue, true, no},
        {RoomUnlockState::ReadyToUnlockCanAfford, true, green, true, yes},
        {RoomUnlockState::Unlocked, false, white, false, {}},
        {RoomUnlockState::Unknown, false, white, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // The state goes straight into the field instead of through UpdateState, so the skin has
        // to pick it up when the look is set below.
        room->currentState = c.state;
        // For example, ReadyToUnlock in the normal look gives a blue border and a grey vessel,
        // while Unknown falls back to the unlocked white with no vessel.
        c.negative ? skin->SetNegativeButton() : skin->SetNomalButton();
        EXPECT_EQ(skin->border->color(), c.border);
        EXPECT_EQ(skin->vesselIcon->gameObject()->activeSelf(), c.vessel);
        if (c.vessel) {
            EXPECT_EQ(skin->vesselIcon->color(), c.vesselColor);
        }
        EXPECT_EQ(skin->LastLookNegative(), c.negative);
    }
}

TEST_F(ResearchWidgetsTest, AnUpgradeSkinShowsMaxedAffordableOrNot) {
    auto* root = engine::GameObject::Create("Root");
    auto* upgrade = UiPart<ResearchUpgradeUIController>("Upgrade", root);
    auto* skin = UiPart<ResearchUpgradeSelectionButtonController>("Skin", root);
    skin->lockStateController = upgrade;
    skin->background = UiPart<engine::ui::Image>("Background", root);
    skin->vesselIcon = UiPart<engine::ui::Image>("Vessel", root);
    const engine::Color cant{0.2f, 0.2f, 0.2f, 1}, afford{0, 1, 0, 1}, maxed{1, 1, 0, 1}, selected{0, 0, 1, 1};
    skin->backgroundCantUpgrade = {cant, cant};
    // The only pair with two different colours, so the blue seen later proves both the affordable
    // state and the negative look.
    skin->backgroundAffortable = {afford, selected};
    skin->backgroundMaxPurchased = {maxed, maxed};
    // The first argument is affordability, the second whether the upgrade is maxed. With both
    // true, maxed decides, and the vessel is hidden too.
    upgrade->UpdateAffordabilityState(true, true);
    skin->SetNomalButton();
    EXPECT_EQ(skin->background->color(), maxed) << "maxed wins over affordable";
    EXPECT_FALSE(skin->vesselIcon->gameObject()->activeSelf());
    upgrade->UpdateAffordabilityState(true, false);
    skin->SetNegativeButton();
    EXPECT_EQ(skin->background->color(), selected);
    EXPECT_TRUE(skin->vesselIcon->gameObject()->activeSelf());
    upgrade->UpdateAffordabilityState(false, false);
    skin->SetNomalButton();
    EXPECT_EQ(skin->background->color(), cant);
}

TEST_F(ResearchWidgetsTest, TheViewResearchButtonTakesTheLooksColoursOrTheDisabledOnes) {
    auto* root = engine::GameObject::Create("Root");
    auto* skin = UiPart<ViewResearchUpgradeButtonController>("View", root);
    skin->button = UiPart<engine::ui::Button>("Button", root);
    skin->pointsTxt = UiPart<engine::ui::Text>("Points", root);
    skin->flask = UiPart<engine::ui::Image>("Flask", root);
    const engine::Color normal{1, 1, 1, 1}, negative{0, 0, 0, 1}, offNormal{0.5f, 0.5f, 0.5f, 1}, offNegative{0.2f, 0.2f, 0.2f, 1};
    skin->pointsTxtEnabled = {normal, negative};
    skin->pointsTxtDisabled = {offNormal, offNegative};
    skin->flaskEnabled = {normal, negative};
    skin->flaskDisabled = {offNormal, offNegative};
    struct Case {
        bool interactable, negativeLook;
        engine::Color expected;
    };
    // All four combinations of flag and look. Text and flask are given equal colour pairs, so one
    // expected colour serves both.
    for (const Case& k : {Case{true, false, normal}, Case{true, true, negative}, Case{false, false, offNormal},
                          Case{false, true, offNegative}}) {
        skin->button->SetInteractable(k.interactable);
        if (k.negativeLook) skin->SetNegativeButton();
        else skin->SetNomalButton();
        EXPECT_EQ(skin->pointsTxt->color(), k.expected) << k.interactable << k.negativeLook;
        EXPECT_EQ(skin->flask->color(), k.expected) << k.interactable << k.negativeLook;
    }
    // The button switched off later recolours on the next frame, in the same look.
    skin->button->SetInteractable(true);
    skin->SetNegativeButton();
    // No look call follows, so the skin must notice the flag itself during the frame and still
    // remember the negative look: the flask goes from black to the 0.2 grey, not to the 0.5 grey
    // of the normal look.
    skin->button->SetInteractable(false);
    Frame();
    EXPECT_EQ(skin->flask->color(), offNegative);
}

} // namespace
