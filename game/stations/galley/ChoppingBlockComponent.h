#pragma once
// The chopping block: an ingredient is cut in stages. Each stage slides a piece into place
// (Setup), counts valid knife presses (Chopping), pauses once its chops are done (Chopped),
// then the next stage begins; after the last one the refined ingredient is handed over. A
// press at the wrong moment is an invalid chop; more than NumInvalidChopsPossible of them
// apply the configuration's side effects and the count starts again.
#include "engine/core/EventList.h"
#include "engine/net/Networked.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/galley/CookingStation.h"

#include <cstdint>
#include <vector>

namespace Orvane::Stations {

class ChoppingBlockTaskSO : public BaseTaskSO {
    ENGINE_ASSET(ChoppingBlockTaskSO)
public:
    std::vector<engine::Ref<BaseTaskSideEffectSO>> InvalidChopSideEffects;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Stations

namespace Orvane::Interactable {

class InteractableButtonComponent;

enum class ChoppingStateType : std::int32_t { None = 0, Setup = 1, Chopping = 2, Chopped = 3 };

class ChoppingBlockComponent : public CookingStationInteractable {
    ENGINE_COMPONENT(ChoppingBlockComponent)
public:
    engine::net::Networked<bool> IsUsing{this, "IsUsing", false, &ChoppingBlockComponent::OnUsingChangedRender};
    engine::net::Networked<ChoppingStateType> ChoppingState{this, "ChoppingState", ChoppingStateType::None,
                                                            &ChoppingBlockComponent::OnChoppingChangedRender};
    engine::net::Networked<float> ChoppingTime{this, "ChoppingTime", 0.0f};
    engine::net::Networked<std::uint8_t> CurrentChops{this, "CurrentChops", 0};
    engine::net::Networked<std::uint8_t> CurrentStage{this, "CurrentStage", 0, &ChoppingBlockComponent::OnStageChangedRender};
    engine::net::Networked<std::uint8_t> CurrentInvalidChops{this, "CurrentInvalidChops", 0};

    engine::Ref<InteractableButtonComponent> KnifeButton;
    engine::Ref<PickupableTagSO> ChoppingTag;
    engine::Ref<engine::Transform> SetupRoot, ChoppingRoot, ChoppedRoot;
    float SetupDelay = 0.5f;
    float ChoppedDelay = 0.5f;
    float InvalidChopBuffer = 0.2f;
    std::int32_t NumInvalidChopsPossible = 2;
    std::vector<engine::Ref<engine::Transform>> UpcomingRoots, FinishedRoots;
    std::vector<engine::Vector3> choppingOffsets;
    engine::EventList<> OnUsing, OnNotUsing, OnValidChop, OnInvalidChop, OnIngredientMoved,
        OnChoppedIngredientsTransferredToPlate, OnChoppingComplete;

    std::int32_t NumChops() const;
    std::int32_t NumStages() const;
    // A press would count now.
    bool IsChopValid() const;
    // The knife's edges, on the state authority.
    void KnifePressed();
    void KnifeReleased();

    engine::GameObject* SingleIngredient() const { return singleIngredient.Get(); }
    engine::GameObject* ChoppedIngredient() const { return choppedIngredient.Get(); }
    size_t UpcomingCount() const { return upcomingIngredients.size(); }
    size_t FinishedCount() const { return finishedIngredients.size(); }

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void onInteractStart(PlayerInteractController* interactor) override;
    void onInteractFinish() override;

private:
    void SetupStage();
    void ResetStage();
    void OnUsingChangedRender();
    void OnChoppingChangedRender();
    void OnStageChangedRender();

    engine::Ref<engine::GameObject> singleIngredient, choppedIngredient;
    std::vector<engine::Ref<engine::GameObject>> upcomingIngredients, finishedIngredients;
    // The running slide of the piece in work (state authority's peer only).
    bool sliding = false;
    float slideElapsed = 0;
    engine::Vector3 slideStart{}, slideTarget{};
};

} // namespace Orvane::Interactable
