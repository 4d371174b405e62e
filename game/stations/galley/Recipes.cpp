/*
 * Holds the recipe data and lookups, the poster that asks for a dish and the book that shows the
 * recipes. A poster registers with the plates on Start and hears from them through PlatedFood,
 * where a dish of its own recipe clears IsActive. Each fixed tick it also picks one hint for the
 * local player, going from the room entrance through the plate, the plating area and a cooking
 * station back to the poster itself. The book pages through the same manifest recipes that the
 * plates match against.
 */
#include "game/stations/galley/Recipes.h"

#include "engine/log/Log.h"
#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/render/RenderAssets.h"
#include "game/interactable/pickupable/PickupableTags.h"
#include "game/mission/TaskSideEffects.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/World.h"
#include "engine/net/NetworkRunner.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/TextComponent.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/interactable/InteractableControls.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "game/stations/galley/CookingStation.h"
#include "game/stations/galley/PlatingStationTaskComponent.h"
#include "game/ui/HudPips.h"
#include "game/utilities/AuthorityHandler.h"

#include <algorithm>

using KestrumGames::Localization::LocalizationUtilities;

// The three display getters translate on each call and keep no copy of the text.
std::string CookingTaskSO::RecipeDisplayTitle() const { return LocalizationUtilities::Translate(RecipeTitle); }
std::string CookingTaskSO::RecipeDisplayDescription() const { return LocalizationUtilities::Translate(RecipeDescription); }
std::string CookingTaskSO::RecipeDisplayIconText() const { return LocalizationUtilities::Translate(RecipeIconText); }

void CookingTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("Ingredients", Ingredients);
    v("RecipeTitle", RecipeTitle);
    v("RecipeDescription", RecipeDescription);
    v("RecipeIconText", RecipeIconText);
    v("RecipeIcon", RecipeIcon);
    v("Prefab", Prefab);
}

namespace Orvane::Interactable {

using Stations::IngredientPickupable;

// Keeps the manifest's order, which MatchRecipe relies on to settle ties. Empty entries and other
// kinds of task fail the cast and are left out.
std::vector<CookingTaskSO*> GetAllCookingTasks(const TaskManifestSO* manifest) {
    std::vector<CookingTaskSO*> out;
    if (!manifest) return out;
    for (const auto& task : manifest->Tasks)
        if (auto* recipe = dynamic_cast<CookingTaskSO*>(task.Get())) out.push_back(recipe);
    return out;
}

// Gives an empty list while there is no task system or manifest, so callers must be ready to ask
// again or to find no recipe.
std::vector<CookingTaskSO*> GetAllCookingTasks() {
    auto* tasks = TaskSystem::Instance();
    return GetAllCookingTasks(tasks ? tasks->TaskManifestSO.Get() : nullptr);
}

// Tells whether the recipe's ingredients are all present, with surplus items allowed. An item
// counts for one combination: two combinations asking for the same tag need two such items, and a
// single one gives false.
bool HoldsRecipe(const CookingTaskSO& recipe, const std::vector<std::vector<PickupableTagSO*>>& itemTags) {
    std::vector<bool> taken(itemTags.size(), false);
    for (const auto& combination : recipe.Ingredients) {
        bool found = false;
        for (size_t i = 0; i < itemTags.size() && !found; ++i)
            if (!taken[i] && combination.IsValidIntersect(itemTags[i])) taken[i] = found = true;
        if (!found) return false;
    }
    return true;
}

// ---- the poster

void CookingTaskComponent::CookingStationInteractableAndTagPair::Reflect(engine::FieldVisitor& v) {
    v("cookingStation", cookingStation);
    v("cookingProcessTag", cookingProcessTag);
}

void CookingTaskComponent::Start() {
    Stations::StationInteractable::Start();
    // Links both ways: the plate will report its dishes to this poster, and the poster keeps the
    // plate to inspect its items for guidance.
    for (auto* plate : engine::FindObjectsOfType<PlatingStationTaskComponent>()) {
        plate->AddTaskComponent(this);
        allPlatingStations.emplace_back(plate);
    }
    pipsDisabled = false;
}

bool CookingTaskComponent::CheckSupportedConfig(const BaseTaskSO* taskConfig) const {
    return dynamic_cast<const CookingTaskSO*>(taskConfig) != nullptr;
}

// The goal is a single step, and IsActive marks it as still open until PlatedFood clears it.
// Guidance held back by onReset is allowed again here.
void CookingTaskComponent::recalculateGoal() {
    TaskGoalValue = 1;
    IsActive = true;
    pipsDisabled = false;
}

std::int32_t CookingTaskComponent::GetValue(std::uint16_t) { return Stations::GoalValue::Flag(IsActive.Get()); }

// The pip and its state are cleared together, because PipTo would take a leftover state to mean
// that the pip is still shown. With pipsDisabled set, no new hint appears until recalculateGoal or
// Start lifts it.
void CookingTaskComponent::onReset() {
    Stations::StationInteractable::onReset();
    DestroyOwnPip();
    currentPipState = CookingTaskHudPipState::None;
    pipsDisabled = true;
}

// Called by a plate's Submit for whatever recipe was matched, so most of the work is telling
// whether it is this poster's own. A poster without a cooking task ignores the call.
void CookingTaskComponent::PlatedFood(CookingTaskSO* recipe) {
    auto* own = dynamic_cast<CookingTaskSO*>(GetTaskConfig());
    if (!own || !recipe) return;
    // Recipes are compared by asset name, not by pointer, so two recipe assets with the same name
    // count as the same dish.
    if (own->name() == recipe->name()) {
        ::AuthorityHandler* handler = AuthorityHandler();
        if (!handler) {
            ReportContentBug("no authority handler");
            return;
        }
        engine::Ref<CookingTaskComponent> self(this);
        // The peer that owns the plate need not own this poster, so IsActive is written once
        // authority has been granted. The Ref covers a poster that is gone by then.
        handler->RequestAuthority(
            [self] {
                if (auto* me = self.Get()) me->IsActive = false;
            },
            [] {});
        return;
    }
    if (IsActive.Get()) engine::Debug::Log("Plated food " + recipe->name() + " but looking for " + own->name(), this);
}

void CookingTaskComponent::OnActiveChangedRender() { (IsActive.Get() ? OnActive : OnInactive).Invoke(); }

// Leaves currentPipState alone, so the caller must set it to match. It does nothing harmful when
// there is no pip.
void CookingTaskComponent::DestroyOwnPip() {
    if (auto* pip = currentHudPip.Get()) pip->Uninitialize();
    currentHudPip = engine::Ref<UI::HudPipUiElement>();
}

void CookingTaskComponent::PipTo(CookingTaskHudPipState state, UI::HudPipUiElement* prefab, engine::Transform* root) {
    // Guidance runs each fixed tick; this test keeps the same pip from being destroyed and rebuilt
    // every time.
    if (currentPipState == state) return;
    DestroyOwnPip();
    if (prefab) {
        auto* pip = engine::Instantiate(prefab);
        if (pip) pip->Initialize(root, false);
        currentHudPip = pip;
    }
    // Set even when there was no prefab, so a missing one is not tried again on the next tick.
    currentPipState = state;
}

void CookingTaskComponent::FixedUpdate() {
    Stations::StationInteractable::FixedUpdate();
    engine::net::NetworkRunner* runner = Runner();
    // UpdateGuidance uses Runner() without a null check, so it must not be reached without a
    // running runner.
    if (!runner || !runner->IsRunning()) return;
    UpdateGuidance();
}

// The steps run from highest to lowest priority, and the first that applies returns. Moving a step
// changes which hint wins.
void CookingTaskComponent::UpdateGuidance() {
    // 1. the task events
    const bool active = IsActiveTask();
    if (active) {
        bool forMe = true;
        if (auto* tasks = TaskSystem::Instance(); tasks && tasks->DoesTaskExist(TaskId.Get())) {
            const auto task = tasks->GetTask(TaskId.Get());
            // An empty list of assigned players means the task is for everybody. A task the system
            // does not know also counts as the local player's, through the initial value of forMe.
            forMe = task.AssignedPlayers.IsEmpty() || task.AssignedPlayers.Contains(Runner()->LocalPlayer());
        }
        (forMe ? onHasTaskForPlayer : onHasTaskForOtherPlayer).Invoke();
    } else {
        onDoesNotHaveTaskForPlayer.Invoke();
    }
    // 2. nothing to guide
    if (!IsValid() || !active || !ShouldShowTaskPip()) {
        if (currentPipState != CookingTaskHudPipState::None) {
            // The entrance pip belongs to HudPipManager and not to currentHudPip, so DestroyOwnPip
            // alone would leave it on screen.
            if (currentPipState == CookingTaskHudPipState::PippingRoomEntrance) UI::HudPipManager::RemoveTaskPip(this);
            DestroyOwnPip();
            currentPipState = CookingTaskHudPipState::None;
        }
        return;
    }
    // Tested after the clean-up above, so a pip can still be removed while new ones are held back.
    if (pipsDisabled) return;
    auto* recipe = dynamic_cast<CookingTaskSO*>(GetTaskConfig());
    // 4. the way into the galley
    if (PlayerSystem::localPlayerCurrentRoom() != PipRoomSO()) {
        // The entrance pip is already registered; going on would add it again each tick.
        if (currentPipState == CookingTaskHudPipState::PippingRoomEntrance) return;
        DestroyOwnPip();
        UI::HudPipManager::AddTaskPip(this);
        currentPipState = CookingTaskHudPipState::PippingRoomEntrance;
        return;
    }
    // The player has now entered the room, so the manager's pip must go before one of this
    // poster's own takes over.
    if (currentPipState == CookingTaskHudPipState::PippingRoomEntrance) {
        UI::HudPipManager::RemoveTaskPip(this);
        currentPipState = CookingTaskHudPipState::None;
    }
    ::Player::PlayerController* local = ::Player::PlayerController::Local();
    auto* hands = local ? dynamic_cast<PlayerInteractController*>(local->interactController.Get()) : nullptr;
    // 6. busy at a station
    if (hands && hands->ActiveInteractable()) {
        DestroyOwnPip();
        // Resetting the state matters as much as removing the pip: when the player leaves the
        // station, PipTo would otherwise see an unchanged state and show nothing.
        currentPipState = CookingTaskHudPipState::None;
        return;
    }
    if (!recipe) return;
    // 7. a plate that already holds the recipe
    for (const auto& ref : allPlatingStations) {
        auto* plate = ref.Get();
        if (!plate) continue;
        std::vector<std::vector<PickupableTagSO*>> tags;
        // Reads just the places HoldersCount covers. A plate with the right items plus an extra
        // one still draws the hint, though MatchRecipe would refuse that count.
        for (auto* item : plate->PlatedItems(plate->HoldersCount.Get())) tags.push_back(item->AllTags());
        if (HoldsRecipe(*recipe, tags)) {
            PipTo(CookingTaskHudPipState::PippingPlatingStation, plate->PipHudPipPrefab(), plate->PipRoot());
            return;
        }
    }
    // 8. what the player carries
    CookingStationInteractable* target = nullptr;
    if (auto* held = hands ? dynamic_cast<IngredientPickupable*>(hands->HeldPickupable()) : nullptr) {
        const auto tags = held->AllTags();
        // The carried item already meets one of the recipe's combinations, so it needs no more
        // cooking.
        if (AnyCombinationMet(recipe->Ingredients, tags)) {
            PipTo(CookingTaskHudPipState::PippingPlatingArea, platingAreaPipPrefab.Get(), platingAreaPipRoot.Get());
            return;
        }
        PickupableTagSO* mainTag = held->IngredientConfig.Get() ? held->IngredientConfig->MainTag.Get() : nullptr;
        for (const auto& combination : recipe->Ingredients) {
            const auto& list = combination.Tags;
            auto has = [&](const PickupableTagSO* t) {
                return t && std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.Get() == t; });
            };
            // Finds the combination this ingredient is meant for, then a station whose process tag
            // it also names. Carrying main tag A with a combination of A and B leads to the
            // station paired with B.
            if (!has(mainTag)) continue;
            for (const auto& pair : cookingStations)
                if (has(pair.cookingProcessTag.Get())) {
                    target = pair.cookingStation.Get();
                    break;
                }
            // The search ends at the first combination naming the main tag, even if no station was
            // found for it; the hint then falls back to the poster.
            break;
        }
    }
    // 9. the station for it, else the poster itself
    if (target) PipTo(CookingTaskHudPipState::PippingCookingStation, target->PipHudPipPrefab(), target->PipRoot());
    else PipTo(CookingTaskHudPipState::PippingPoster, PipHudPipPrefab(), PipRoot());
}

void CookingTaskComponent::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("OnActive", OnActive);
    v("OnInactive", OnInactive);
    v("platingAreaPipRoot", platingAreaPipRoot);
    v("platingAreaPipPrefab", platingAreaPipPrefab);
    v("cookingStations", cookingStations);
}

// ---- the recipe book

void RecipeBookTaskComponent::Awake() {
    Stations::StationInteractable::Awake();
    // The callbacks need no authority test of their own because Previous and Next make it.
    engine::Ref<RecipeBookTaskComponent> self(this);
    if (auto* b = PrevButton.Get())
        b->AddWasPressedCallback({this, [self](InteractableButtonComponent*) {
            if (auto* me = self.Get()) me->Previous();
        }});
    if (auto* b = NextButton.Get())
        b->AddWasPressedCallback({this, [self](InteractableButtonComponent*) {
            if (auto* me = self.Get()) me->Next();
        }});
}

void RecipeBookTaskComponent::Previous() {
    if (!HasStateAuthority()) return;
    // Stops at the first page; without the test, the unsigned page number would wrap from 0 to
    // 255.
    if (CurrentPage.Get() > 0) CurrentPage = static_cast<std::uint8_t>(CurrentPage.Get() - 1);
}

void RecipeBookTaskComponent::Next() {
    if (!HasStateAuthority() || recipes.empty()) return;
    // The page is stored in eight bits, so 255 is the highest index reachable: with 300 recipes
    // the book stops there. The empty check above keeps size() - 1 from wrapping round.
    const size_t last = std::min<size_t>(recipes.size() - 1, 255);
    CurrentPage = static_cast<std::uint8_t>(std::min<size_t>(CurrentPage.Get() + 1u, last));
}

// Asks each frame until the manifest yields recipes, then leaves the list as it is. The page is
// drawn at once, since an earlier page change would have found no recipes and shown nothing.
void RecipeBookTaskComponent::Update() {
    Stations::StationInteractable::Update();
    if (!IsValid() || !recipes.empty()) return;
    recipes = GetAllCookingTasks();
    if (!recipes.empty()) OnCurrentPageChangedRender();
}

void RecipeBookTaskComponent::OnCurrentPageChangedRender() {
    if (recipes.empty()) return;
    // The page number may exceed this peer's list, so it is held to the last entry: page 4 of
    // three recipes shows index 2. Entries are never null, as GetAllCookingTasks leaves those out.
    const CookingTaskSO* page = recipes[std::min<size_t>(CurrentPage.Get(), recipes.size() - 1)];
    if (auto* t = RecipeNameText.Get()) t->SetText(page->RecipeDisplayTitle());
    if (auto* t = RecipeStepsText.Get()) t->SetText(page->RecipeDisplayDescription());
}

void RecipeBookTaskComponent::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("PrevButton", PrevButton);
    v("NextButton", NextButton);
    v("RecipeNameText", RecipeNameText);
    v("RecipeStepsText", RecipeStepsText);
}

} // namespace Orvane::Interactable
