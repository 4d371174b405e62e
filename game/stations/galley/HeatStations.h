#pragma once
// The galley's two heat stations. With the heat on, a goal timer and a fail timer run by how
// the food is worked: the pot by the spoon's turning speed, the pan by the food's own speed
// as the pan is shaken. The goal reached first hands the refined item over; the fail limit
// reached first applies the configuration's side effects and spoils the ingredient. The heat
// keeps working after the user leaves, on the peer that last held the station.
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/net/Networked.h"
#include "engine/net/TickTimer.h"
#include "game/mission/TaskConfigs.h"
#include "game/player/PlayerController.h"
#include "game/presentation/SparklesVfxController.h"
#include "game/stations/galley/CookingStation.h"

#include <limits>
#include <memory>
#include <vector>

namespace engine::physics {
class Collider;
class Rigidbody;
class SphereCollider;
} // namespace engine::physics
namespace engine::render {
class Material;
class Renderer;
}

namespace Orvane::Stations {

class BoilingPotTaskSO : public BaseTaskSO {
    ENGINE_ASSET(BoilingPotTaskSO)
public:
    std::vector<engine::Ref<BaseTaskSideEffectSO>> OverBoilSideEffects;
    void Reflect(engine::FieldVisitor& v) override;
};

class FryingPanTaskSO : public BaseTaskSO {
    ENGINE_ASSET(FryingPanTaskSO)
public:
    std::vector<engine::Ref<BaseTaskSideEffectSO>> OverCookSideEffects;
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Stations

namespace Orvane::Interactable {

class InteractableButtonComponent;
class InteractableWheelComponent;

// What the pot and the pan share.
class HeatCookingStation : public CookingStationInteractable {
public:
    engine::net::Networked<bool> IsUsing{this, "IsUsing", false, &HeatCookingStation::OnUsingChangedRender};
    engine::net::Networked<bool> HasIngredient{this, "HasIngredient", false, &HeatCookingStation::OnHasIngredientChangedRender};
    engine::net::Networked<bool> IsHeatOn{this, "IsHeatOn", false, &HeatCookingStation::OnHeatChangedRender};
    engine::net::Networked<float> CurrentGoalTime{this, "CurrentGoalTime", 0.0f, &HeatCookingStation::OnGoalTimeChangedRender};
    engine::net::Networked<float> CurrentFailTime{this, "CurrentFailTime", 0.0f, &HeatCookingStation::OnFailTimeChangedRender};

    engine::Ref<engine::Transform> IngredientRoot;
    engine::Ref<InteractableButtonComponent> OffButton, OnButton;
    engine::Ref<engine::Transform> GoalTimeFillTransform, FailTimeFillTransform;
    engine::Ref<Orvane::Interactable::PickupableTransmuter> FailPickupableTransmuter;
    engine::Ref<engine::GameObject> FailPrefab;
    std::shared_ptr<engine::render::Material> highlightMaterial;
    engine::Ref<Vellora::ZRT::SparklesVfxController> sparklesVfxController;
    engine::EventList<> OnUsing, OnNotUsing, OnHeatOn, OnHeatOff, OnInsideGoal, OnOutsideGoal, OnInsideFail, OnOutsideFail;

    // The loaded ingredient's limits for this station (0 without one).
    float GoalTime() const;
    float FailTime() const;
    // Store (on the state authority) clamped to 0..limit and refresh the bar and "_Blend".
    void SetGoalTime(float value);
    void SetFailTime(float value);
    void SetHeat(bool on);

    engine::GameObject* SingleIngredient() const { return singleIngredient.Get(); }
    bool IsHighlighted() const { return highlighted; }

    void Awake() override;
    void FixedUpdate() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void onInteractStart(PlayerInteractController* interactor) override;
    void onInteractFinish() override;

    // The station's data record of the loaded ingredient.
    virtual const CookingIngredientSO::HeatStationData* StationData(const CookingIngredientSO& config) const = 0;
    virtual PickupableTagSO* ProcessTag() const = 0;
    virtual engine::render::Renderer* HighlightRenderer() const = 0;
    virtual const std::vector<engine::Ref<BaseTaskSideEffectSO>>* FailSideEffects() = 0;
    // The station's own input while used, before the heat toggle.
    virtual void UseTick() {}
    // After the use input, every tick on the state authority.
    virtual void HeatStep() = 0;
    virtual void ResetValues();
    virtual void OnIngredientVisualBuilt() {}
    void SetHighlight(bool on);
    // Completion and failure once a timer reached its limit.
    void Complete();
    void Fail();

    engine::Ref<engine::GameObject> singleIngredient;
    std::shared_ptr<engine::render::Material> singleIngredientMaterial;

private:
    void OnUsingChangedRender();
    void OnHasIngredientChangedRender();
    void OnHeatChangedRender();
    void OnGoalTimeChangedRender();
    void OnFailTimeChangedRender();
    void RefreshBar(engine::Transform* bar, float timer, float limit, bool blend);

    bool isSubmitDown = false;
    bool currentHeatButtonDown = false;
    bool highlighted = false;
};

class BoilingPotTaskComponent : public HeatCookingStation {
    ENGINE_COMPONENT(BoilingPotTaskComponent)
public:
    engine::Ref<PickupableTagSO> BoilingTag;
    engine::Ref<InteractableWheelComponent> SpoonWheel;
    float SpoonVelocityMin = 1;
    float SpoonVelocityMax = 6;
    engine::Ref<engine::render::Renderer> spoonMeshRenderer;

    // The spoon's angular speed.
    float SpoonSpeed() const;

    void OnEnable() override;
    void OnDisable() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    const CookingIngredientSO::HeatStationData* StationData(const CookingIngredientSO& config) const override { return &config.BoilingPot; }
    PickupableTagSO* ProcessTag() const override { return BoilingTag.Get(); }
    engine::render::Renderer* HighlightRenderer() const override { return spoonMeshRenderer.Get(); }
    const std::vector<engine::Ref<BaseTaskSideEffectSO>>* FailSideEffects() override;
    void UseTick() override;
    void HeatStep() override;

private:
    void OnTorqueChange(engine::Vector3 torque);
    bool listening = false;
};

class FryingPanTaskComponent : public HeatCookingStation {
    ENGINE_COMPONENT(FryingPanTaskComponent)
public:
    engine::net::Networked<engine::net::TickTimer> BurnDelayTimer{this, "BurnDelayTimer", {}};
    engine::net::Networked<float> PanPosX{this, "PanPosX", 0.0f, &FryingPanTaskComponent::OnPanPosXChangedRender};
    engine::net::Networked<engine::Vector3> IngredientPos{this, "IngredientPos", {}, &FryingPanTaskComponent::OnIngredientPosChangedRender};
    engine::net::Networked<engine::Quaternion> IngredientRot{this, "IngredientRot", engine::Quaternion::identity,
                                                             &FryingPanTaskComponent::OnIngredientRotChangedRender};

    engine::Ref<engine::physics::Rigidbody> PanRigidbody;
    engine::Ref<engine::physics::Collider> PanCollider;
    engine::Ref<PickupableTagSO> FryingTag;
    engine::Ref<engine::Transform> IKGrabPoint;
    ::Player::PlayerController::IKGrabType IKGrabType = ::Player::PlayerController::IKGrabType::ClosestHand;
    float PanMouseScaler = 1;
    float PanBindingScaler = 1;
    float PanGuideLength = 1;
    engine::Ref<engine::physics::SphereCollider> ingredientJailCollider;
    float IngredientVelocityMin = 0.2f;
    float IngredientVelocityMax = 3;
    float secondsBeforeStillFoodStartsToBurn = 0.1f;
    engine::Ref<engine::render::Renderer> panMeshRenderer;
    engine::EventList<> OnPanGrabbed;

    engine::physics::Rigidbody* FoodBody() const { return singleIngredientRigidbody.Get(); }
    bool IsPanGrabbed() const { return isPanGrabbed; }

    void OnEnable() override;
    void OnDisable() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    const CookingIngredientSO::HeatStationData* StationData(const CookingIngredientSO& config) const override { return &config.FryingPan; }
    PickupableTagSO* ProcessTag() const override { return FryingTag.Get(); }
    engine::render::Renderer* HighlightRenderer() const override { return panMeshRenderer.Get(); }
    const std::vector<engine::Ref<BaseTaskSideEffectSO>>* FailSideEffects() override;
    void onInteractFinish() override;
    void UseTick() override;
    void HeatStep() override;
    void ResetValues() override;
    void OnIngredientVisualBuilt() override;

private:
    void MovePanTo(float x);
    void KeepFoodInPan();
    void PanGrabbed();
    void ReleasePan();
    void OnPanPosXChangedRender();
    void OnIngredientPosChangedRender();
    void OnIngredientRotChangedRender();

    engine::Ref<engine::physics::Rigidbody> singleIngredientRigidbody;
    bool isPanGrabbed = false;
    engine::Vector2 prevMousePosition{};
    bool wasInsideGoal = false, wasInsideFail = false;
    bool listening = false;
};

} // namespace Orvane::Interactable
