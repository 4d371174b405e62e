#pragma once
// Puts the crew's research on the ship on every peer: bought equipment shows up, replaced
// fittings go, bought stations become usable. It reads the master client's record that the
// game manager networks, so every peer shows the same ship. The lists are scene data; an
// element that is missing is skipped. Until the game manager is valid nothing is applied.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/net/Rpc.h"
#include "game/interactable/Interactable.h"
#include "game/progression/ResearchProgressData.h"
#include "game/utilities/NetworkedSingleton.h"

#include <optional>
#include <vector>

// Lists of scene objects shown (or, for the `hide` rows, hidden) by a purchase count.
#define ORVANE_RESEARCH_OBJECT_LISTS(X)                                                                               \
    X(cockpitFireExtinguishersObjects) X(cockpitWeldingTorchesObjects) X(cockpitMedSpraysObjects)                   \
    X(cockpitPlantsObjects) X(cockpitPropagandaPosterObjects) X(cockpitShipStatusObjects)                           \
    X(kitchenExtraFoodSuppliesObjects) X(kitchenFoodQualityObjects) X(kitchenStockedFridgeObjects)                  \
    X(kitchenFireExtinguishersObjects) X(kitchenPropagandaPosterObjects) X(kitchenPlantsObjects)                    \
    X(medicalRezBayObjects) X(medicalMedSprayObjects) X(medicalReflexHammerObjects)                                 \
    X(medicalPillsHealSicknessObjects) X(medicalPillCabinetObjectsToDisable) X(medicalPillCabinetObjectsToEnable)   \
    X(medicalPropagandaPosterObjects) X(cargoHelmetsObjects) X(cargoFireExtinguisherObjects) X(cargoWelderObjects)  \
    X(cargoPropagandaPosterObjects) X(quartersBasketballObjects) X(quartersPlantsObjects)                           \
    X(quartersPropagandaPosterObjects) X(quartersFezObjects) X(botanyBananasSpawnAfterTaskCompletionObjects)        \
    X(botanyPlantsObjects) X(botanyBugSprayObjects) X(botanyHiddenBananasUpgradeObjects)                            \
    X(botanyPropagandaPosterObjects) X(mechanicalScrewdriversObjects) X(mechanicalToolbeltsObjects)                 \
    X(mechanicalShipStatusObjects) X(mechanicalReinforcedWiringObjects) X(mechanicalPropagandaPosterObjects)        \
    X(enginesPropagandaPosterObjects)

// Lists of stations research-enabled by a purchase count.
#define ORVANE_RESEARCH_INTERACTABLE_LISTS(X)                                                                         \
    X(kitchenFoodOMaticsObjects) X(medicalRezBayInteractables) X(medicalMedSprayFabricatorObjects)                  \
    X(medicalReflexHammerFabricatorObjects) X(cargoHelmetFabricatorObjects) X(cargoWelderFabricatorObjects)         \
    X(cargoFireExtinguisherFabricatorObjects) X(quartersBasketballFabricatorObjects) X(quartersBedStallObjects)     \
    X(quartersBathroomStallObjects) X(mechanicalToolbeltFabricatorObjects) X(mechanicalScrewdriverFabricatorObjects) \
    X(enginesTransportTubeObjects)

namespace Orvane::Research {

class ResearchProgressManager : public Utils::NetworkedSingleton<ResearchProgressManager> {
    ENGINE_COMPONENT(ResearchProgressManager)

public:
    using ObjectList = std::vector<engine::Ref<engine::GameObject>>;
    using InteractableList = std::vector<engine::Ref<Interactable::Interactable>>;

#define ORVANE_RESEARCH_OBJECT_FIELD(name) ObjectList name;
    ORVANE_RESEARCH_OBJECT_LISTS(ORVANE_RESEARCH_OBJECT_FIELD)
#undef ORVANE_RESEARCH_OBJECT_FIELD
#define ORVANE_RESEARCH_INTERACTABLE_FIELD(name) InteractableList name;
    ORVANE_RESEARCH_INTERACTABLE_LISTS(ORVANE_RESEARCH_INTERACTABLE_FIELD)
#undef ORVANE_RESEARCH_INTERACTABLE_FIELD
    engine::Ref<Interactable::Interactable> quartersBedParent;

    // Raised on every peer after each refresh request, applied or not; per world.
    static engine::Event<>& OnUpgradeObjectsRefreshed();
    bool isInitialized = false;

    // Each receiver re-applies the networked record; sending it more often changes nothing,
    // so any peer may.
    engine::net::Rpc<> RPC_RefreshUpgradeObjects{
        this, "RPC_RefreshUpgradeObjects",
        engine::net::RpcSources::Anyone("harmless: each receiver re-applies the networked record"),
        engine::net::RpcTargets::All, &ResearchProgressManager::OnRefreshUpgradeObjects};

    // Applies every row of the upgrade table from the game manager's networked record; does
    // nothing before initialisation or without a game manager.
    void RefreshUpgradeObjects();

    // Element i active exactly when i < count.
    static void SetUpgradeObjectsActive(const ObjectList& objects, int purchaseCount);
    // Element i active exactly when i >= count.
    static void SetUpgradeObjectsDeactive(const ObjectList& objects, int purchaseCount);
    // Station i research-enabled exactly when i < count.
    static void SetUpgradeInteractablesActive(const InteractableList& interactables, int purchaseCount);
    // Every station research-enabled when count > 0, none otherwise.
    static void SetUpgradeInteractablesActiveAll(const InteractableList& interactables, int purchaseCount);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void onAwake() override;
    void onDestroy() override;
    void Update() override;

private:
    void OnRefreshUpgradeObjects(const engine::net::RpcInfo& info);
    void Apply(const ResearchProgressData& d);
    void PublishedResearch();
    // The record last applied; none before the first application.
    std::optional<ResearchProgressData> lastApplied;
};

} // namespace Orvane::Research
