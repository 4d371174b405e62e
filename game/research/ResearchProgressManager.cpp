/*
 * Turns purchase counts into the state of scene objects by walking two tables whose rows pair a
 * count in the research record with a list and an effect. RefreshUpgradeObjects takes the record
 * from the game manager, keeps a copy in lastApplied and hands it to Apply, which runs the rows.
 * Inside the class three things lead there: the first update with a valid game manager, the
 * refresh RPC sent when research is published on the event bus, and a later update that finds the
 * networked record differing from lastApplied. The last two also raise the refreshed event.
 */
#include "game/research/ResearchProgressManager.h"
#include "game/session/CrewResearch.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/FieldCodecs.h"
#include "game/session/GameManager.h"
#include "game/utilities/EventBus.h"
#include "game/utilities/NetworkExtensions.h"

namespace Orvane::Research {

namespace {

using M = ResearchProgressManager;
using RPD = ResearchProgressData;

// Show and Hide belong to object rows, Enable and EnableAll to station rows. Apply tests only for
// Show and for EnableAll and treats any other value as the second case, so a new effect needs its
// own branch there.
enum class Effect { Show, Hide, Enable, EnableAll };

// Both fields are pointers to members, so one static table serves whichever record and manager
// Apply is given.
struct ObjectRow {
    std::uint8_t RPD::*count;
    Effect effect;
    M::ObjectList M::*list;
};
struct InteractableRow {
    std::uint8_t RPD::*count;
    Effect effect;
    M::InteractableList M::*list;
};

// The upgrade table's scene effects, in table order.
const std::vector<ObjectRow>& ObjectRows() {
    // Built once, on the first call. A count may drive several rows: with medicalMedSprayPurchased
    // at 2, elements 0 and 1 of the rez bay list go off while elements 0 and 1 of the med spray
    // list come on.
    static const std::vector<ObjectRow> rows{
        {&RPD::cockpitFireExtinguishersPurchased, Effect::Show, &M::cockpitFireExtinguishersObjects},
        {&RPD::cockpitWeldingTorchesPurchased, Effect::Show, &M::cockpitWeldingTorchesObjects},
        {&RPD::cockpitMedSpraysPurchased, Effect::Show, &M::cockpitMedSpraysObjects},
        {&RPD::cockpitPlantsPurchased, Effect::Show, &M::cockpitPlantsObjects},
        {&RPD::cockpitPropagandaPosterPurchased, Effect::Show, &M::cockpitPropagandaPosterObjects},
        {&RPD::cockpitShipStatusPurchased, Effect::Hide, &M::cockpitShipStatusObjects},
        {&RPD::kitchenExtraFoodSuppliesPurchased, Effect::Show, &M::kitchenExtraFoodSuppliesObjects},
        {&RPD::kitchenFoodQualityPurchased, Effect::Show, &M::kitchenFoodQualityObjects},
        {&RPD::kitchenStockedFridgePurchased, Effect::Show, &M::kitchenStockedFridgeObjects},
        {&RPD::kitchenFireExtinguishersPurchased, Effect::Show, &M::kitchenFireExtinguishersObjects},
        {&RPD::kitchenPropagandaPosterPurchased, Effect::Show, &M::kitchenPropagandaPosterObjects},
        {&RPD::kitchenPlantsPurchased, Effect::Show, &M::kitchenPlantsObjects},
        // The med spray replaces the rez bay's fittings one by one.
        {&RPD::medicalMedSprayPurchased, Effect::Hide, &M::medicalRezBayObjects},
        {&RPD::medicalMedSprayPurchased, Effect::Show, &M::medicalMedSprayObjects},
        {&RPD::medicalReflexHammerPurchased, Effect::Show, &M::medicalReflexHammerObjects},
        {&RPD::medicalPillsHealSicknessPurchased, Effect::Show, &M::medicalPillsHealSicknessObjects},
        {&RPD::medicalPillCabinetPurchased, Effect::Hide, &M::medicalPillCabinetObjectsToDisable},
        {&RPD::medicalPillCabinetPurchased, Effect::Show, &M::medicalPillCabinetObjectsToEnable},
        {&RPD::medicalPropagandaPosterPurchased, Effect::Show, &M::medicalPropagandaPosterObjects},
        {&RPD::cargoHelmetsPurchased, Effect::Show, &M::cargoHelmetsObjects},
        {&RPD::cargoFireExtinguisherPurchased, Effect::Show, &M::cargoFireExtinguisherObjects},
        {&RPD::cargoWelderPurchased, Effect::Show, &M::cargoWelderObjects},
        {&RPD::cargoPropagandaPosterPurchased, Effect::Show, &M::cargoPropagandaPosterObjects},
        {&RPD::quartersBasketballPurchased, Effect::Show, &M::quartersBasketballObjects},
        {&RPD::quartersPlantsPurchased, Effect::Show, &M::quartersPlantsObjects},
        {&RPD::quartersPropagandaPosterPurchased, Effect::Show, &M::quartersPropagandaPosterObjects},
        {&RPD::quartersFezPurchased, Effect::Show, &M::quartersFezObjects},
        {&RPD::botanyBananasSpawnAfterTaskCompletionPurchased, Effect::Show, &M::botanyBananasSpawnAfterTaskCompletionObjects},
        {&RPD::botanyPlantsPurchased, Effect::Show, &M::botanyPlantsObjects},
        {&RPD::botanyBugSprayPurchased, Effect::Show, &M::botanyBugSprayObjects},
        {&RPD::botanyHiddenBananasUpgradePurchased, Effect::Show, &M::botanyHiddenBananasUpgradeObjects},
        {&RPD::botanyPropagandaPosterPurchased, Effect::Show, &M::botanyPropagandaPosterObjects},
        {&RPD::mechanicalScrewdriversPurchased, Effect::Show, &M::mechanicalScrewdriversObjects},
        {&RPD::mechanicalToolbeltsPurchased, Effect::Show, &M::mechanicalToolbeltsObjects},
        {&RPD::mechanicalShipStatusPurchased, Effect::Hide, &M::mechanicalShipStatusObjects},
        {&RPD::mechanicalReinforcedWiringPurchased, Effect::Show, &M::mechanicalReinforcedWiringObjects},
        {&RPD::mechanicalPropagandaPosterPurchased, Effect::Show, &M::mechanicalPropagandaPosterObjects},
        {&RPD::enginesPropagandaPosterPurchased, Effect::Show, &M::enginesPropagandaPosterObjects},
    };
    return rows;
}

const std::vector<InteractableRow>& InteractableRows() {
    // Enable opens one station per purchase. The transport tubes use EnableAll, so their first
    // purchase opens every tube in the list.
    static const std::vector<InteractableRow> rows{
        {&RPD::kitchenFoodOMaticsPurchased, Effect::Enable, &M::kitchenFoodOMaticsObjects},
        {&RPD::medicalRezBayPurchased, Effect::Enable, &M::medicalRezBayInteractables},
        {&RPD::medicalMedSprayFabricatorPurchased, Effect::Enable, &M::medicalMedSprayFabricatorObjects},
        {&RPD::medicalReflexHammerFabricatorPurchased, Effect::Enable, &M::medicalReflexHammerFabricatorObjects},
        {&RPD::cargoHelmetFabricatorPurchased, Effect::Enable, &M::cargoHelmetFabricatorObjects},
        {&RPD::cargoWelderFabricatorPurchased, Effect::Enable, &M::cargoWelderFabricatorObjects},
        {&RPD::cargoFireExtinguisherFabricatorPurchased, Effect::Enable, &M::cargoFireExtinguisherFabricatorObjects},
        {&RPD::quartersBasketballFabricatorPurchased, Effect::Enable, &M::quartersBasketballFabricatorObjects},
        {&RPD::quartersBedStallPurchased, Effect::Enable, &M::quartersBedStallObjects},
        {&RPD::quartersBathroomStallPurchased, Effect::Enable, &M::quartersBathroomStallObjects},
        {&RPD::mechanicalToolbeltFabricatorPurchased, Effect::Enable, &M::mechanicalToolbeltFabricatorObjects},
        {&RPD::mechanicalScrewdriverFabricatorPurchased, Effect::Enable, &M::mechanicalScrewdriverFabricatorObjects},
        {&RPD::enginesTransportTubePurchased, Effect::EnableAll, &M::enginesTransportTubeObjects},
    };
    return rows;
}

// Gives the event a type of its own, by which WorldStatic finds it.
struct RefreshedEvent {
    engine::Event<> event;
};

} // namespace

engine::Event<>& ResearchProgressManager::OnUpgradeObjectsRefreshed() { return engine::WorldStatic<RefreshedEvent>().event; }

// With a count of 2 and four elements, 0 and 1 come on and 2 and 3 go off. A count above the
// list's size turns everything on, and 0 turns everything off.
void ResearchProgressManager::SetUpgradeObjectsActive(const ObjectList& objects, int purchaseCount) {
    for (size_t i = 0; i < objects.size(); ++i)
        if (auto* go = objects[i].Get()) go->SetActive(static_cast<int>(i) < purchaseCount);
}

// The mirror image of SetUpgradeObjectsActive: with a count of 1 and three elements, element 0
// goes off and 1 and 2 stay on.
void ResearchProgressManager::SetUpgradeObjectsDeactive(const ObjectList& objects, int purchaseCount) {
    for (size_t i = 0; i < objects.size(); ++i)
        if (auto* go = objects[i].Get()) go->SetActive(static_cast<int>(i) >= purchaseCount);
}

void ResearchProgressManager::SetUpgradeInteractablesActive(const InteractableList& interactables, int purchaseCount) {
    for (size_t i = 0; i < interactables.size(); ++i)
        if (auto* it = interactables[i].Get()) it->SetResearchEnabled(static_cast<int>(i) < purchaseCount);
}

void ResearchProgressManager::SetUpgradeInteractablesActiveAll(const InteractableList& interactables, int purchaseCount) {
    for (const auto& ref : interactables)
        if (auto* it = ref.Get()) it->SetResearchEnabled(purchaseCount > 0);
}

void ResearchProgressManager::RefreshUpgradeObjects() {
    if (!isInitialized) return;
    Session::GameManager* gm = Session::GameManager::Instance();
    if (!gm) return;
    // Stored together with the application, because Update compares the networked record with this
    // copy to decide whether the ship is out of date.
    lastApplied = Orvane::Session::CrewResearch(gm);
    Apply(*lastApplied);
}

void ResearchProgressManager::Apply(const ResearchProgressData& d) {
    for (const ObjectRow& row : ObjectRows()) {
        const int n = d.*(row.count);
        if (row.effect == Effect::Show) SetUpgradeObjectsActive(this->*(row.list), n);
        else SetUpgradeObjectsDeactive(this->*(row.list), n);
    }
    for (const InteractableRow& row : InteractableRows()) {
        const int n = d.*(row.count);
        // The bed parent is a single reference outside the lists, so it has no row of its own. It
        // follows the bed stall count and is enabled from the first stall on, whichever stalls are
        // open.
        if (row.count == &RPD::quartersBedStallPurchased && quartersBedParent.IsAlive())
            quartersBedParent->SetResearchEnabled(n > 0);
        if (row.effect == Effect::EnableAll) SetUpgradeInteractablesActiveAll(this->*(row.list), n);
        else SetUpgradeInteractablesActive(this->*(row.list), n);
    }
}

// The objects are updated before the event goes out, so listeners that run here find the ship
// already changed.
void ResearchProgressManager::OnRefreshUpgradeObjects(const engine::net::RpcInfo&) {
    RefreshUpgradeObjects();
    OnUpgradeObjectsRefreshed().Invoke();
}

void ResearchProgressManager::PublishedResearch() {
    // Sends only when there is a network object to send through. Without one the request is
    // dropped, and the comparison in Update still picks up a changed record.
    if (Object()) RPC_RefreshUpgradeObjects();
}

void ResearchProgressManager::onAwake() {
    EventBus::Subscribe(BusEvent::ResearchProgressPublished, EventBus::Action(this, &ResearchProgressManager::PublishedResearch));
}

void ResearchProgressManager::onDestroy() {
    // Names the same target and method as the subscription in onAwake, so the bus holds no
    // callback into a destroyed manager.
    EventBus::Unsubscribe(BusEvent::ResearchProgressPublished, EventBus::Action(this, &ResearchProgressManager::PublishedResearch));
}

void ResearchProgressManager::Update() {
    Session::GameManager* gm = Session::GameManager::Instance();
    if (!isInitialized) {
        if (!Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(gm)) return;
        // Must be set before the call below, since RefreshUpgradeObjects returns at once while the
        // flag is false. This first application does not raise the refreshed event.
        isInitialized = true;
        RefreshUpgradeObjects();
        return;
    }
    // A refresh request may overtake the record it announces; the record's arrival then
    // re-applies and tells the listeners again.
    if (gm && lastApplied && !(Orvane::Session::CrewResearch(gm) == *lastApplied)) {
        // Renews lastApplied, so the comparison is equal again on the next update and the
        // listeners hear of each change once rather than every frame.
        RefreshUpgradeObjects();
        OnUpgradeObjectsRefreshed().Invoke();
    }
}

void ResearchProgressManager::Reflect(engine::FieldVisitor& v) {
// The macro turns each field name into its key, so a list added to the header's macros is
// reflected without another line here. Renaming a list also renames its key.
#define ORVANE_RESEARCH_REFLECT(name) v(#name, name);
    ORVANE_RESEARCH_OBJECT_LISTS(ORVANE_RESEARCH_REFLECT)
    ORVANE_RESEARCH_INTERACTABLE_LISTS(ORVANE_RESEARCH_REFLECT)
#undef ORVANE_RESEARCH_REFLECT
    v("quartersBedParent", quartersBedParent);
}

} // namespace Orvane::Research
