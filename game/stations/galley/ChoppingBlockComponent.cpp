/*
 * Advances the cutting stages on simulation ticks and draws them from networked state. FixedUpdate
 * and the knife handlers, all gated by CanRunRules, change ChoppingState, ChoppingTime and the
 * counters; the render callbacks then build the visuals from those values. The slide after a knife
 * release is different: it is held in plain members and moved by Update in frame time. SetupStage
 * and ResetStage leave CurrentStage alone, so code that starts a stage sets it first.
 */
#include "game/stations/galley/ChoppingBlockComponent.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/render/RenderAssets.h"
#include "game/interactable/pickupable/PickupableTags.h"
#include "game/mission/TaskSideEffects.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/interactable/InteractableControls.h"
#include "game/interactable/InteractablePickupableHolder.h"

#include <algorithm>

namespace Orvane::Stations {

void ChoppingBlockTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("InvalidChopSideEffects", InvalidChopSideEffects);
}

} // namespace Orvane::Stations

namespace Orvane::Interactable {

namespace {
// Length of one slide. A release that comes sooner starts a new slide from wherever the piece has
// got to.
constexpr float kSlideSeconds = 0.2f;
}

// The callbacks hold a Ref instead of a bare pointer and check it on each call, so a press that
// arrives after this component is gone does nothing.
void ChoppingBlockComponent::Awake() {
    CookingStationInteractable::Awake();
    if (auto* knife = KnifeButton.Get()) {
        engine::Ref<ChoppingBlockComponent> self(this);
        knife->AddWasPressedCallback({this, [self](InteractableButtonComponent*) {
            if (auto* me = self.Get()) me->KnifePressed();
        }});
        knife->AddWasReleasedCallback({this, [self](InteractableButtonComponent*) {
            if (auto* me = self.Get()) me->KnifeReleased();
        }});
    }
}

// Without an ingredient configuration this is 0, as is NumStages, so callers need no null check of
// their own.
std::int32_t ChoppingBlockComponent::NumChops() const {
    auto* config = GetIngredientConfig();
    return config ? config->ChoppingBlock.NumChops : 0;
}

std::int32_t ChoppingBlockComponent::NumStages() const {
    auto* config = GetIngredientConfig();
    return config ? config->ChoppingBlock.NumStages : 0;
}

// The start of the Chopped pause still accepts presses, so a player who taps once too often isn't
// penalised. With the defaults, a press 0.15 s into the 0.5 s pause is valid and one at 0.3 s is
// invalid. Presses during Setup are invalid.
bool ChoppingBlockComponent::IsChopValid() const {
    const ChoppingStateType state = ChoppingState.Get();
    return state == ChoppingStateType::Chopping || (state == ChoppingStateType::Chopped && ChoppingTime.Get() <= InvalidChopBuffer);
}

void ChoppingBlockComponent::SetupStage() {
    ChoppingState = ChoppingStateType::Setup;
    ChoppingTime = 0.0f;
    CurrentChops = 0;
    CurrentInvalidChops = 0;
}

// CurrentStage keeps its value here. After completion it equals NumStages, which makes
// OnStageChangedRender clear both rows of pieces.
void ChoppingBlockComponent::ResetStage() {
    ChoppingState = ChoppingStateType::None;
    ChoppingTime = 0.0f;
    CurrentChops = 0;
    CurrentInvalidChops = 0;
}

void ChoppingBlockComponent::onInteractStart(PlayerInteractController* interactor) {
    auto* holder = InteractablePickupableHolder.Get();
    // Read before the base call, so it tells whether an ingredient was already there from an
    // earlier stay. In that case the stage, the chops and the state carry on where they were;
    // otherwise cutting starts at stage 0.
    const bool wasLoaded = holder && holder->HasPickupable();
    CookingStationInteractable::onInteractStart(interactor);
    IsUsing = true;
    if (!wasLoaded) {
        CurrentStage = 0;
        SetupStage();
    }
}

void ChoppingBlockComponent::onInteractFinish() {
    CookingStationInteractable::onInteractFinish();
    IsUsing = false;
    // Invalid presses don't carry over to the next stay, even when the ingredient stays in the
    // holder and the rest of the progress is kept.
    CurrentInvalidChops = 0;
    auto* holder = InteractablePickupableHolder.Get();
    if (!holder || !holder->HasPickupable()) ResetStage();
}

void ChoppingBlockComponent::KnifePressed() {
    if (!CanRunRules() || !GetIngredient()) return;
    if (IsChopValid()) {
        HasCookingStarted = true;
        // The counter is one byte, so it stops at 255 instead of wrapping to 0.
        CurrentChops = static_cast<std::uint8_t>(std::min(255, CurrentChops.Get() + 1));
        OnValidChop.Invoke();
        if (CurrentChops.Get() >= NumChops()) {
            ChoppingState = ChoppingStateType::Chopped;
            ChoppingTime = 0.0f;
        }
        return;
    }
    CurrentInvalidChops = static_cast<std::uint8_t>(std::min(255, CurrentInvalidChops.Get() + 1));
    OnInvalidChop.Invoke();
    // With the default of 2, the first two invalid presses are only counted; the third applies the
    // side effects and sets the count back to 0. A task configuration of another type applies
    // nothing, but the count is still cleared.
    if (CurrentInvalidChops.Get() > NumInvalidChopsPossible) {
        if (auto* config = dynamic_cast<Stations::ChoppingBlockTaskSO*>(GetTaskConfig()))
            for (const auto& effect : config->InvalidChopSideEffects) HandleTaskPenalty(effect.Get(), {});
        CurrentInvalidChops = 0;
    }
}

// Moves the piece along for the next cut. The press has already raised CurrentChops, so the
// release after the first valid press slides to choppingOffsets[1]. After the last chop of a stage
// there is no next cut and the method returns early; an index beyond the offsets leaves the piece
// where it is.
void ChoppingBlockComponent::KnifeReleased() {
    if (!CanRunRules() || !GetIngredient() || !IsChopValid() || CurrentChops.Get() >= NumChops()) return;
    sliding = false;
    const size_t index = CurrentChops.Get();
    auto* piece = singleIngredient.Get();
    if (ChoppingState.Get() == ChoppingStateType::Chopping && piece && index < choppingOffsets.size()) {
        sliding = true;
        slideElapsed = 0;
        slideStart = piece->transform()->localPosition();
        slideTarget = choppingOffsets[index];
    }
}

void ChoppingBlockComponent::Update() {
    CookingStationInteractable::Update();
    if (!sliding) return;
    auto* piece = singleIngredient.Get();
    // A render callback can destroy the piece in the middle of a slide, so it is looked up again
    // each frame.
    if (!piece) {
        sliding = false;
        return;
    }
    // Checked before time is added, so the exact target is set on the frame after the slide's time
    // has run out. Until then the position is a straight blend: 0.1 s into 0.2 s gives t = 0.5,
    // halfway.
    if (slideElapsed >= kSlideSeconds) {
        piece->transform()->SetLocalPosition(slideTarget);
        sliding = false;
        return;
    }
    slideElapsed += engine::Time::deltaTime();
    const float t = std::clamp(slideElapsed / kSlideSeconds, 0.0f, 1.0f);
    piece->transform()->SetLocalPosition(slideStart + (slideTarget - slideStart) * t);
}

void ChoppingBlockComponent::FixedUpdate() {
    CookingStationInteractable::FixedUpdate();
    if (!CanRunRules()) return;
    if (IsInteracting())
        if (auto* knife = KnifeButton.Get()) knife->BindingDown(TaskInput().IsTasksSubmitClicked());
    const float dt = TickDelta();
    switch (ChoppingState.Get()) {
        case ChoppingStateType::Setup:
            ChoppingTime = ChoppingTime.Get() + dt;
            if (ChoppingTime.Get() >= SetupDelay) {
                ChoppingState = ChoppingStateType::Chopping;
                ChoppingTime = 0.0f;
            }
            break;
        case ChoppingStateType::Chopped:
            ChoppingTime = ChoppingTime.Get() + dt;
            if (ChoppingTime.Get() >= ChoppedDelay) {
                // With three stages, the pauses after stages 0 and 1 give next = 1 and 2 and start
                // another stage; after stage 2, next = 3 is not below 3 and cooking completes.
                const auto next = static_cast<std::uint8_t>(std::min(255, CurrentStage.Get() + 1));
                if (next < NumStages()) {
                    CurrentStage = next;
                    SetupStage();
                } else {
                    // The state is left only inside the passed function. As long as that hasn't
                    // run, the block stays in Chopped with its delay elapsed, and the next tick
                    // gets here again.
                    CompleteCooking([this, next] {
                        CurrentStage = next;
                        ResetStage();
                        OnChoppingComplete.Invoke();
                    });
                }
            }
            break;
        default: break;
    }
}

void ChoppingBlockComponent::OnUsingChangedRender() { (IsUsing.Get() ? OnUsing : OnNotUsing).Invoke(); }

void ChoppingBlockComponent::OnChoppingChangedRender() {
    const ChoppingStateType state = ChoppingState.Get();
    if (state == ChoppingStateType::None) {
        sliding = false;
        DestroyVisual(singleIngredient);
        DestroyVisual(choppedIngredient);
        return;
    }
    IngredientPickupable* ingredient = GetIngredient();
    CookingIngredientSO* config = ingredient ? ingredient->IngredientConfig.Get() : nullptr;
    if (!config) return;
    const auto* offsets = &config->ChoppingBlock.PrefabOffsets;
    // Called directly because CurrentStage may not have changed: a first stage can go from 0 to 0,
    // and the waiting pieces must still be placed.
    if (state == ChoppingStateType::Setup) OnStageChangedRender();
    if (state == ChoppingStateType::Setup || state == ChoppingStateType::Chopping) {
        DestroyVisual(choppedIngredient);
        engine::Transform* parent = (state == ChoppingStateType::Setup ? SetupRoot : ChoppingRoot).Get();
        // The extra ChoppingTag lets the piece in work use a different prefab from the waiting
        // pieces, which are chosen by the ingredient's own tags alone. Chopping places it again
        // under its own root.
        PlaceStationVisual(singleIngredient, config->GetBestPrefabFromTags(WithTag(ingredient->AllTags(), ChoppingTag.Get())),
                           parent ? parent : transform(), offsets);
        OnIngredientMoved.Invoke();
        return;
    }
    sliding = false;
    DestroyVisual(singleIngredient);
    engine::Transform* parent = ChoppedRoot.Get();
    PlaceStationVisual(choppedIngredient, GetTransmutedPrefab(ingredient, config), parent ? parent : transform(), offsets);
}

// Splits the stages into waiting and finished pieces, with the current one shown by
// singleIngredient or choppedIngredient. With four stages at stage 1, two pieces wait (4 - 1 - 1)
// and one is finished. Each row is also capped by its number of roots. Slots that still have a
// visual are left alone, so calling this twice for the same stage adds nothing.
void ChoppingBlockComponent::OnStageChangedRender() {
    IngredientPickupable* ingredient = GetIngredient();
    CookingIngredientSO* config = ingredient ? ingredient->IngredientConfig.Get() : nullptr;
    const int stages = config ? config->ChoppingBlock.NumStages : 0;
    const int stage = CurrentStage.Get();
    auto trim = [](std::vector<engine::Ref<engine::GameObject>>& list, size_t count) {
        // Removes from the back, so the remaining slots keep their index and with it their root.
        // The visual is destroyed before its reference is dropped.
        while (list.size() > count) {
            DestroyVisual(list.back());
            list.pop_back();
        }
    };
    if (!config || ChoppingState.Get() == ChoppingStateType::None || stage >= stages) {
        trim(upcomingIngredients, 0);
        trim(finishedIngredients, 0);
        return;
    }
    const auto* offsets = &config->ChoppingBlock.PrefabOffsets;
    const size_t upcoming = std::min(UpcomingRoots.size(), static_cast<size_t>(std::max(0, stages - stage - 1)));
    trim(upcomingIngredients, upcoming);
    engine::GameObject* raw = config->GetBestPrefabFromTags(ingredient->AllTags());
    for (size_t i = 0; i < upcoming; ++i) {
        if (i == upcomingIngredients.size()) upcomingIngredients.emplace_back();
        if (!upcomingIngredients[i].Get())
            PlaceStationVisual(upcomingIngredients[i], raw, UpcomingRoots[i].Get() ? UpcomingRoots[i].Get() : transform(), offsets);
    }
    const size_t finished = std::min(FinishedRoots.size(), static_cast<size_t>(stage));
    trim(finishedIngredients, finished);
    engine::GameObject* refined = GetTransmutedPrefab(ingredient, config);
    for (size_t i = 0; i < finished; ++i) {
        if (i == finishedIngredients.size()) finishedIngredients.emplace_back();
        // The event is raised once for each newly placed piece, not for those already on the
        // plate.
        if (!finishedIngredients[i].Get() &&
            PlaceStationVisual(finishedIngredients[i], refined, FinishedRoots[i].Get() ? FinishedRoots[i].Get() : transform(), offsets))
            OnChoppedIngredientsTransferredToPlate.Invoke();
    }
}

// Covers the tuning values, scene references and events. The networked state, the visuals and the
// slide are runtime data and are not visited here.
void ChoppingBlockComponent::Reflect(engine::FieldVisitor& v) {
    CookingStationInteractable::Reflect(v);
    v("KnifeButton", KnifeButton);
    v("ChoppingTag", ChoppingTag);
    v("SetupRoot", SetupRoot);
    v("ChoppingRoot", ChoppingRoot);
    v("ChoppedRoot", ChoppedRoot);
    v("SetupDelay", SetupDelay);
    v("ChoppedDelay", ChoppedDelay);
    v("InvalidChopBuffer", InvalidChopBuffer);
    v("NumInvalidChopsPossible", NumInvalidChopsPossible);
    v("UpcomingRoots", UpcomingRoots);
    v("FinishedRoots", FinishedRoots);
    v("choppingOffsets", choppingOffsets);
    v("OnUsing", OnUsing);
    v("OnNotUsing", OnNotUsing);
    v("OnValidChop", OnValidChop);
    v("OnInvalidChop", OnInvalidChop);
    v("OnIngredientMoved", OnIngredientMoved);
    v("OnChoppedIngredientsTransferredToPlate", OnChoppedIngredientsTransferredToPlate);
    v("OnChoppingComplete", OnChoppingComplete);
}

} // namespace Orvane::Interactable
