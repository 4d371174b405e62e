/*
 * Assembles a working research screen from bare objects, without loading a map, and gives tests
 * handles to its parts. GeneratedConfig supplies the prices, and Screen builds the hierarchy
 * around one ResearchUIController, binds its fields and counts the purchase events it raises.
 * Tests then call methods on ui and read the results back through the arrays, counters and small
 * accessors. The arrays are indexed by view or slot position, so their order has to match
 * ResearchView and the controller's fields.
 */
#pragma once
// A research screen with every part the purchase flow and the buttons touch, built in the
// current world, and a generated configuration: every upgrade with the given level prices,
// each room at its own price and five destination prices.
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/research/ResearchUIController.h"
#include "game/progression/ResearchConfigSO.h"

#include <array>
#include <string>
#include <vector>

namespace research_test {

using namespace Orvane::Research;
using namespace Orvane::Progression;
using namespace Orvane::Research::UI;

// Prices are easy to trace by position: with the defaults the kitchen costs 5 and medical 8, while
// Mars costs 10 and Titan, third in the destination list, 35. An empty levels list is allowed and
// gives upgrades with nothing to buy.
inline Orvane::Progression::ResearchConfigSO* GeneratedConfig(std::vector<std::int32_t> levels,
                                                 std::array<std::int32_t, 7> rooms = {5, 8, 10, 12, 15, 18, 20},
                                                 std::vector<std::int32_t> destinations = {10, 20, 35, 50, 75}) {
    auto* c = engine::Asset::CreateInstance<Orvane::Progression::ResearchConfigSO>();
    // u.costs is a pointer to a member of the configuration, so the upgrade table itself says
    // which list to fill and a new table entry is priced without a change here.
    for (const auto& u : Upgrades()) c->*(u.costs) = levels;
    // The braces make a list with one price. Rooms() must not hold more entries than the seven
    // prices, since rooms is indexed by the same i.
    for (size_t i = 0; i < Rooms().size(); ++i) c->*(Rooms()[i].unlockCosts) = {rooms[i]};
    c->difficultyCosts = std::move(destinations);
    return c;
}

// Every room and destination open and every upgrade bought once.
inline ResearchProgressData EverythingBought() {
    ResearchProgressData all;
    for (const auto& r : Rooms()) all.*(r.flag) = true;
    // One for each destination after the Moon, which has no unlock price.
    all.difficultyUnlockedCount = 5;
    // One purchase is the maximum only under a configuration with a single level per upgrade; with
    // more levels this record is partly bought.
    for (const auto& u : Upgrades()) all.*(u.count) = 1;
    return all;
}

// Creates a child object under parent and returns the requested component. The RectTransform goes
// on before T, so the UI component finds it in place when it is added.
template <class T>
T* UiPart(const std::string& name, engine::GameObject* parent) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    go->AddComponent<engine::ui::RectTransform>();
    return go->AddComponent<T>();
}

// Holds plain pointers into the world and has no destructor, so dropping a Screen does not destroy
// the objects it built. The event listeners capture this, so a Screen must not be copied or moved
// once built; the fixtures keep it in a unique_ptr.
struct Screen {
    ResearchUIController* ui = nullptr;
    engine::GameObject* root = nullptr;
    // Indexed by the numeric value of ResearchView, from Shipwide at 0 to Engines.
    std::array<ResearchRoomButtonUIController*, AreaCount> areas{};
    // Index 0 is the Moon, so an index is the view's distance from ResearchView::Moon.
    std::array<ResearchDifficultyButtonUIController*, 6> destinations{};
    // Zero-based, while the controller's selections start at 1: selection 1 is slots[0].
    std::array<ResearchUpgradeUIController*, 8> slots{};
    // Count how often each purchase event has fired. Redraws may raise them as well, so compare
    // with an earlier value instead of expecting a fixed total.
    int shown = 0, disabled = 0, hidden = 0, maxed = 0;

    // Built inactive and switched on last, so that the screen wakes with its parts bound.
    explicit Screen(Orvane::Progression::ResearchConfigSO* config, bool mirror = false) {
        root = engine::GameObject::Create("ResearchScreen");
        root->SetActive(false);
        root->AddComponent<engine::ui::RectTransform>();
        ui = root->AddComponent<ResearchUIController>();
        ui->researchConfig = config;
        ui->NetworkMirrorMode = mirror;
        // areaNames, areaFields and panels share one order, that of ResearchView. Swapping entries
        // in only one of them would bind a button or panel to another area without any error.
        const char* areaNames[AreaCount] = {"Shipwide", "Cockpit", "Kitchen", "Medical", "Cargo",
                                            "Quarters", "Botany",  "Mechanical", "Engines"};
        engine::Ref<ResearchRoomButtonUIController>* areaFields[AreaCount] = {
            &ui->shipwideRoomButton, &ui->cockpitRoomButton, &ui->kitchenRoomButton,
            &ui->medicalRoomButton,  &ui->cargoRoomButton,   &ui->quartersRoomButton,
            &ui->botanyRoomButton,   &ui->mechanicalRoomButton, &ui->enginesRoomButton};
        engine::Ref<engine::GameObject>* panels[AreaCount] = {&ui->shipwidePanel, &ui->cockpitPanel, &ui->kitchenPanel,
                                                              &ui->medicalPanel,  &ui->cargoPanel,   &ui->quartersPanel,
                                                              &ui->botanyPanel,   &ui->mechanicalPanel, &ui->enginesPanel};
        for (int i = 0; i < AreaCount; ++i) {
            areas[static_cast<size_t>(i)] = UiPart<ResearchRoomButtonUIController>(std::string(areaNames[i]) + "Button", root);
            // The count label is a child of its button and is bound before the screen is
            // activated, since the controller's redraw writes the number of affordable upgrades to
            // it.
            areas[static_cast<size_t>(i)]->affordableUpgradesCount =
                UiPart<engine::ui::Text>("Count", areas[static_cast<size_t>(i)]->gameObject());
            *areaFields[i] = areas[static_cast<size_t>(i)];
            auto* panel = engine::GameObject::Create(std::string(areaNames[i]) + "Panel");
            panel->transform()->SetParent(root->transform(), false);
            *panels[i] = panel;
        }
        engine::Ref<engine::GameObject>* destPanels[6] = {&ui->moonPanel,  &ui->marsPanel,   &ui->ioPanel,
                                                          &ui->titanPanel, &ui->uranusPanel, &ui->deepSpacePanel};
        for (int i = 0; i < 6; ++i) {
            auto* panel = engine::GameObject::Create("DestinationPanel" + std::to_string(i));
            panel->transform()->SetParent(root->transform(), false);
            *destPanels[i] = panel;
        }
        // Same order as destPanels, Moon first, which Destination() relies on.
        engine::Ref<ResearchDifficultyButtonUIController>* destFields[6] = {
            &ui->moonButton, &ui->marsButton, &ui->ioButton, &ui->titanButton, &ui->uranusButton, &ui->deepSpaceButton};
        for (int i = 0; i < 6; ++i) {
            destinations[static_cast<size_t>(i)] = UiPart<ResearchDifficultyButtonUIController>("Destination" + std::to_string(i), root);
            *destFields[i] = destinations[static_cast<size_t>(i)];
        }
        engine::Ref<ResearchUpgradeUIController>* slotFields[8] = {
            &ui->upgradeButOne,  &ui->upgradeButTwo, &ui->upgradeButThree, &ui->upgradeButFour,
            &ui->upgradeButFive, &ui->upgradeButSix, &ui->upgradeButSeven, &ui->upgradeButEight};
        for (int i = 0; i < 8; ++i) {
            slots[static_cast<size_t>(i)] = UiPart<ResearchUpgradeUIController>("Slot" + std::to_string(i + 1), root);
            slots[static_cast<size_t>(i)]->currentPurchaseAmount = UiPart<engine::ui::Text>("Amount", slots[static_cast<size_t>(i)]->gameObject());
            *slotFields[i] = slots[static_cast<size_t>(i)];
        }
// Expands once per entry in the upgrade list, creating a part named after the controller field it
// is stored in. The cost argument is required by the list macro but not used.
#define RESEARCH_TEST_DEDICATED(name, cost) ui->name = UiPart<ResearchUpgradeUIController>(#name, root);
        ORVANE_RESEARCH_UPGRADES(RESEARCH_TEST_DEDICATED)
#undef RESEARCH_TEST_DEDICATED
        ui->headerTxt = UiPart<engine::ui::Text>("Header", root);
        ui->subheaderTxt = UiPart<engine::ui::Text>("Subheader", root);
        ui->bodyInfoTxt = UiPart<engine::ui::Text>("BodyInfo", root);
        ui->bodyUpgradeTxt = UiPart<engine::ui::Text>("BodyUpgrade", root);
        ui->upgradeDescriptionText = UiPart<engine::ui::Text>("UpgradeDescription", root);
        ui->costText = UiPart<engine::ui::Text>("Cost", root);
        ui->descriptionText = UiPart<engine::ui::Text>("Description", root);
        ui->unlockInstructionsTxt = UiPart<engine::ui::Text>("Instructions", root);
        ui->unlockContainerBackground = UiPart<engine::ui::Image>("PurchasePanel", root);
        ui->unlockResearchButton = UiPart<engine::ui::Button>("PurchaseButton", root);
        // Listeners are added before the root is activated, so events raised while the screen
        // wakes are counted too.
        ui->OnShowPurchase.AddListener(engine::Unowned([this] { ++shown; }));
        ui->OnDisablePurchase.AddListener(engine::Unowned([this] { ++disabled; }));
        ui->OnHidePurchase.AddListener(engine::Unowned([this] { ++hidden; }));
        ui->onMaxPurchased.AddListener(engine::Unowned([this] { ++maxed; }));
        root->SetActive(true);
    }

    ResearchRoomButtonUIController* Area(ResearchView v) const { return areas[static_cast<size_t>(v)]; }
    ResearchDifficultyButtonUIController* Destination(ResearchView v) const {
        // The Moon maps to 0 and Titan to 3. Passing an area view, which comes before the Moon,
        // would give a negative number that turns into a huge index.
        return destinations[static_cast<size_t>(static_cast<int>(v) - static_cast<int>(ResearchView::Moon))];
    }
    std::string Cost() const { return ui->costText->text(); }
    // Reads the panel object's own active flag, whatever the state of its parents.
    bool PanelShown() const { return ui->unlockContainerBackground->gameObject()->activeSelf(); }
    bool PurchaseInteractable() const { return ui->unlockResearchButton->interactable(); }
};

} // namespace research_test
