#pragma once
// Recipes: a recipe poster holds a dealt recipe until a plating station serves its dish, and
// guides the local player through the galley with one HUD pip; the recipe book pages through
// every recipe of the task manifest.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/net/Networked.h"
#include "framework/localization/LocalizedString.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/TaskConfigs.h"
#include "game/stations/StationContract.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}
namespace engine::render {
class Sprite;
}
namespace engine::ui {
class TextComponent;
}
namespace Orvane::UI {
class HudPipUiElement;
}

class CookingTaskSO : public BaseTaskSO {
    ENGINE_ASSET(CookingTaskSO)
public:
    // One combination per plated item.
    std::vector<PickupableTagSO::Combination> Ingredients;
    KestrumGames::Localization::LocalizedString RecipeTitle, RecipeDescription, RecipeIconText;
    std::shared_ptr<engine::render::Sprite> RecipeIcon;
    // The dish.
    engine::Ref<engine::GameObject> Prefab;

    std::string RecipeDisplayTitle() const;
    std::string RecipeDisplayDescription() const;
    std::string RecipeDisplayIconText() const;
    engine::render::Sprite* RecipeDisplayIcon() const { return RecipeIcon.get(); }
    void Reflect(engine::FieldVisitor& v) override;
};

namespace Orvane::Interactable {

class CookingStationInteractable;
class InteractableButtonComponent;
class PlatingStationTaskComponent;

// Every recipe of the manifest, in manifest order.
std::vector<CookingTaskSO*> GetAllCookingTasks(const TaskManifestSO* manifest);
// The recipes of the running task system's manifest.
std::vector<CookingTaskSO*> GetAllCookingTasks();
// Each combination, in order, takes the first remaining item whose tags meet it; true when
// every combination found one (extra items do not matter).
bool HoldsRecipe(const CookingTaskSO& recipe, const std::vector<std::vector<PickupableTagSO*>>& itemTags);

enum class CookingTaskHudPipState : std::int32_t {
    None = 0,
    PippingRoomEntrance = 1,
    PippingPlatingStation = 2,
    PippingPlatingArea = 3,
    PippingIngredient = 4,
    PippingCookingStation = 5,
    PippingPoster = 6,
};

// The recipe poster.
class CookingTaskComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(CookingTaskComponent)
public:
    struct CookingStationInteractableAndTagPair {
        engine::Ref<CookingStationInteractable> cookingStation;
        engine::Ref<PickupableTagSO> cookingProcessTag;
        void Reflect(engine::FieldVisitor& v);
    };

    engine::net::Networked<bool> IsActive{this, "IsActive", false, &CookingTaskComponent::OnActiveChangedRender};
    engine::EventList<> OnActive, OnInactive;
    engine::Ref<engine::Transform> platingAreaPipRoot;
    engine::Ref<UI::HudPipUiElement> platingAreaPipPrefab;
    std::vector<CookingStationInteractableAndTagPair> cookingStations;

    // A poster takes any recipe while it holds none.
    bool CheckSupportedConfig(const BaseTaskSO* taskConfig) const override;
    bool IsTaskEligible() const override { return BoundTaskId() == 0; }
    // A plate became `recipe`'s dish somewhere in the galley.
    void PlatedFood(CookingTaskSO* recipe);
    std::int32_t GetValue(std::uint16_t taskId) override;

    CookingTaskHudPipState CurrentPipState() const { return currentPipState; }
    UI::HudPipUiElement* CurrentHudPip() const { return currentHudPip.Get(); }
    bool PipsDisabled() const { return pipsDisabled; }
    const std::vector<engine::Ref<PlatingStationTaskComponent>>& AllPlatingStations() const { return allPlatingStations; }

    void Start() override;
    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void recalculateGoal() override;
    void onReset() override;
    void ShowTaskPip() override {}
    void HideTaskPip() override {}

private:
    void OnActiveChangedRender();
    void UpdateGuidance();
    void DestroyOwnPip();
    // Rebuilds the pip only when the state changes.
    void PipTo(CookingTaskHudPipState state, UI::HudPipUiElement* prefab, engine::Transform* root);

    std::vector<engine::Ref<PlatingStationTaskComponent>> allPlatingStations;
    bool pipsDisabled = false;
    CookingTaskHudPipState currentPipState = CookingTaskHudPipState::None;
    engine::Ref<UI::HudPipUiElement> currentHudPip;
};

class RecipeBookTaskComponent : public Stations::StationInteractable {
    ENGINE_COMPONENT(RecipeBookTaskComponent)
public:
    engine::net::Networked<std::uint8_t> CurrentPage{this, "CurrentPage", 0, &RecipeBookTaskComponent::OnCurrentPageChangedRender};
    engine::Ref<InteractableButtonComponent> PrevButton, NextButton;
    engine::Ref<engine::ui::TextComponent> RecipeNameText, RecipeStepsText;

    void Previous();
    void Next();
    const std::vector<CookingTaskSO*>& Recipes() const { return recipes; }

    void Awake() override;
    void Update() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    void OnCurrentPageChangedRender();

    std::vector<CookingTaskSO*> recipes;
};

} // namespace Orvane::Interactable
