/*
 * Runs the boiling pot and the frying pan on a shared heat station. Buttons or the submit input
 * switch the heat, and each rules tick with the heat on calls HeatStep, which measures a speed
 * (the spoon's or the food's) and adds tick time to a goal timer, a fail timer or both. A full
 * goal timer leads to Complete, a full fail timer to Fail. The state authority writes the timers;
 * other peers redraw bars, pan and food in the ChangedRender methods. Timer limits come from the
 * ingredient in the slot, so they vanish once it leaves.
 */
#include "game/stations/galley/HeatStations.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/render/RenderAssets.h"
#include "game/interactable/pickupable/PickupableTags.h"
#include "game/mission/TaskSideEffects.h"
#include "engine/core/GameObject.h"
#include "engine/math/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/interactable/InteractableControls.h"
#include "game/interactable/InteractablePickupableHolder.h"
#include "game/interactable/InteractableWheel.h"

#include <algorithm>
#include <cmath>

namespace Orvane::Stations {

void BoilingPotTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("OverBoilSideEffects", OverBoilSideEffects);
}

void FryingPanTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("OverCookSideEffects", OverCookSideEffects);
}

} // namespace Orvane::Stations

namespace Orvane::Interactable {

namespace {
// Stands in for a missing time limit: the timer can grow practically without bound and its bar
// stays at about zero.
constexpr float kNoLimit = std::numeric_limits<float>::max();
constexpr const char* kBlend = "_Blend";
} // namespace

// ---- HeatCookingStation

void HeatCookingStation::Awake() {
    CookingStationInteractable::Awake();
    // Both callbacks go through this reference, so a press that finds the station gone does
    // nothing.
    engine::Ref<HeatCookingStation> self(this);
    if (auto* b = OffButton.Get())
        b->AddWasPressedCallback({this, [self](InteractableButtonComponent*) {
            if (auto* me = self.Get()) me->SetHeat(false);
        }});
    if (auto* b = OnButton.Get())
        b->AddWasPressedCallback({this, [self](InteractableButtonComponent*) {
            if (auto* me = self.Get()) me->SetHeat(true);
        }});
}

void HeatCookingStation::SetHeat(bool on) {
    // Other peers may see the button pressed, but only the authority may change the networked
    // state.
    if (!HasStateAuthority()) return;
    IsHeatOn = on;
    // Switching the heat off does not clear this flag. An ingredient heated once therefore stays
    // in the slot when the player leaves, until CompleteCooking or Fail clears it.
    if (on) HasCookingStarted = true;
}

// Zero, also returned when the slot holds no configured ingredient, means no limit: the setters
// switch to kNoLimit and HeatStep skips the check.
float HeatCookingStation::GoalTime() const {
    const CookingIngredientSO* config = GetIngredientConfig();
    return config ? StationData(*config)->GoalTime : 0.0f;
}

float HeatCookingStation::FailTime() const {
    const CookingIngredientSO* config = GetIngredientConfig();
    return config ? StationData(*config)->FailTime : 0.0f;
}

// The limit must be above zero, which both setters ensure. The fraction becomes the bar's x scale:
// 5 seconds of 20 gives 0.25. Only the goal timer passes blend, so the food's material follows
// cooking progress and not burning.
void HeatCookingStation::RefreshBar(engine::Transform* bar, float timer, float limit, bool blend) {
    if (!bar) return;
    const float p = std::clamp(timer / limit, 0.0f, 1.0f);
    engine::Vector3 scale = bar->localScale();
    scale.x = p;
    bar->SetLocalScale(scale);
    if (blend && singleIngredientMaterial) singleIngredientMaterial->SetFloat(kBlend, p);
}

void HeatCookingStation::SetGoalTime(float value) {
    const float limit = GoalTime() > 0 ? GoalTime() : kNoLimit;
    if (HasStateAuthority()) CurrentGoalTime = std::clamp(value, 0.0f, limit);
    // The authority draws the value it stored; other peers store nothing and draw the value they
    // were given.
    RefreshBar(GoalTimeFillTransform.Get(), HasStateAuthority() ? CurrentGoalTime.Get() : value, limit, true);
}

void HeatCookingStation::SetFailTime(float value) {
    const float limit = FailTime() > 0 ? FailTime() : kNoLimit;
    if (HasStateAuthority()) CurrentFailTime = std::clamp(value, 0.0f, limit);
    RefreshBar(FailTimeFillTransform.Get(), HasStateAuthority() ? CurrentFailTime.Get() : value, limit, false);
}

// Leaves HasCookingStarted and HasIngredient to the callers. The outside events fire even if no
// inside event came before, so listeners end in the resting state.
void HeatCookingStation::ResetValues() {
    IsHeatOn = false;
    SetGoalTime(0);
    SetFailTime(0);
    SetHighlight(false);
    OnOutsideGoal.Invoke();
    OnOutsideFail.Invoke();
}

void HeatCookingStation::onInteractStart(PlayerInteractController* interactor) {
    auto* holder = InteractablePickupableHolder.Get();
    // Must be read before the base call, which may fill the slot. A station that was already
    // loaded keeps its heat and timers, so cooking resumes where it stood.
    const bool wasLoaded = holder && holder->HasPickupable();
    CookingStationInteractable::onInteractStart(interactor);
    IsUsing = true;
    if (!wasLoaded) {
        HasIngredient = true;
        ResetValues();
    }
}

void HeatCookingStation::onInteractFinish() {
    // The base goes first because it may throw the ingredient out; the check below then sees
    // whether the slot is empty. With cooking under way the item remains, and so do heat and
    // timers.
    CookingStationInteractable::onInteractFinish();
    IsUsing = false;
    auto* holder = InteractablePickupableHolder.Get();
    if (!holder || !holder->HasPickupable()) {
        HasIngredient = false;
        ResetValues();
    }
}

void HeatCookingStation::FixedUpdate() {
    CookingStationInteractable::FixedUpdate();
    if (!CanRunRules()) return;
    if (IsInteracting()) {
        UseTick();
        const bool submit = TaskInput().IsTasksSubmitClicked();
        auto* off = OffButton.Get();
        auto* on = OnButton.Get();
        // The button is chosen only on the tick the input goes down and is kept while it is held.
        // With the heat off, a press picks the on button; when the heat then comes on, the same
        // held press does not jump to the off button.
        if (submit && !isSubmitDown) currentHeatButtonDown = !IsHeatOn.Get();
        if (submit) {
            if (auto* b = currentHeatButtonDown ? on : off) b->BindingDown(true);
        } else {
            if (off) off->BindingDown(false);
            if (on) on->BindingDown(false);
        }
        isSubmitDown = submit;
    }
    // Outside the interaction branch on purpose: food left on the heat goes on cooking, or
    // spoiling, with nobody at the station.
    if (IsHeatOn.Get()) HeatStep();
}

void HeatCookingStation::Complete() {
    // The lambda runs only if the hand-over can go ahead, and while the ingredient is still in the
    // slot, so the bars are reset against its real limits.
    CompleteCooking([this] {
        HasIngredient = false;
        ResetValues();
    });
}

// Unlike Complete, this checks nothing first: the station is cleared even when the spoiled prefab
// is missing. The interaction is ended here because SpoilIngredient does not do it.
void HeatCookingStation::Fail() {
    HasCookingStarted = false;
    HasIngredient = false;
    ResetValues();
    if (const auto* effects = FailSideEffects())
        for (const auto& effect : *effects) HandleTaskPenalty(effect.Get(), {});
    SpoilIngredient(FailPickupableTransmuter.Get(), FailPrefab.Get());
    EndInteract();
}

void HeatCookingStation::SetHighlight(bool on) {
    // Repeated calls must stop here, otherwise each one would add or remove another material.
    if (on == highlighted) return;
    highlighted = on;
    if (auto* sparkles = sparklesVfxController.Get()) {
        if (on)
            sparkles->StartSparkles();
        else
            sparkles->StopSparkles();
    }
    engine::render::Renderer* renderer = HighlightRenderer();
    if (!renderer) return;
    auto materials = renderer->materials();
    if (on && highlightMaterial) {
        // The highlight is a separate copy appended as the last material, which is what lets
        // switching off remove it with pop_back.
        materials.push_back(std::make_shared<engine::render::Material>(*highlightMaterial));
        renderer->SetMaterials(materials);
    } else if (!on && materials.size() > 1) {
        // The size check above keeps the renderer's only material in place if no highlight was
        // added.
        materials.pop_back();
        renderer->SetMaterials(materials);
    }
}

void HeatCookingStation::OnUsingChangedRender() { (IsUsing.Get() ? OnUsing : OnNotUsing).Invoke(); }

// Builds or removes the displayed food when HasIngredient changes. The station's process tag is
// added to the item's own tags, so an ingredient can have a look of its own while it cooks.
void HeatCookingStation::OnHasIngredientChangedRender() {
    if (!HasIngredient.Get()) {
        DestroyVisual(singleIngredient);
        // Dropped together with the visual, so RefreshBar does not go on blending a material whose
        // food is gone.
        singleIngredientMaterial.reset();
        return;
    }
    IngredientPickupable* ingredient = GetIngredient();
    CookingIngredientSO* config = ingredient ? ingredient->IngredientConfig.Get() : nullptr;
    if (!config) return;
    // Noted before PlaceStationVisual fills the reference. Only a new visual has its blend set to
    // zero; a re-placed one keeps the progress it shows.
    const bool created = !singleIngredient.Get();
    engine::Transform* root = IngredientRoot.Get() ? IngredientRoot.Get() : transform();
    engine::GameObject* visual = PlaceStationVisual(singleIngredient, config->GetBestPrefabFromTags(WithTag(ingredient->AllTags(), ProcessTag())),
                                                    root, &StationData(*config)->PrefabOffsets);
    if (visual && created) {
        if (auto* renderer = visual->GetComponentInChildren<engine::render::MeshRenderer>()) {
            singleIngredientMaterial = renderer->material();
            if (singleIngredientMaterial) singleIngredientMaterial->SetFloat(kBlend, 0.0f);
        }
    }
    // Runs for re-placed visuals as well, so a subclass can refresh whatever it caches from the
    // object.
    if (visual) OnIngredientVisualBuilt();
}

void HeatCookingStation::OnHeatChangedRender() {
    if (IsHeatOn.Get()) {
        // Coming on, the heat also lights the highlight, which the first spoon turn or pan grab
        // puts out again.
        SetHighlight(true);
        OnHeatOn.Invoke();
    } else {
        SetHighlight(false);
        OnHeatOff.Invoke();
    }
}

void HeatCookingStation::OnGoalTimeChangedRender() {
    // The authority already drew the bar inside SetGoalTime. Elsewhere the same setter skips the
    // store and only redraws.
    if (!HasStateAuthority()) SetGoalTime(CurrentGoalTime.Get());
}

void HeatCookingStation::OnFailTimeChangedRender() {
    if (!HasStateAuthority()) SetFailTime(CurrentFailTime.Get());
}

// Covers the station's setup only; the heat flag and both timers are run-time state and are not
// visited.
void HeatCookingStation::Reflect(engine::FieldVisitor& v) {
    CookingStationInteractable::Reflect(v);
    v("IngredientRoot", IngredientRoot);
    v("OffButton", OffButton);
    v("OnButton", OnButton);
    v("GoalTimeFillTransform", GoalTimeFillTransform);
    v("FailTimeFillTransform", FailTimeFillTransform);
    v("FailPickupableTransmuter", FailPickupableTransmuter);
    v("FailPrefab", FailPrefab);
    v("highlightMaterial", highlightMaterial);
    v("sparklesVfxController", sparklesVfxController);
    v("OnUsing", OnUsing);
    v("OnNotUsing", OnNotUsing);
    v("OnHeatOn", OnHeatOn);
    v("OnHeatOff", OnHeatOff);
    v("OnInsideGoal", OnInsideGoal);
    v("OnOutsideGoal", OnOutsideGoal);
    v("OnInsideFail", OnInsideFail);
    v("OnOutsideFail", OnOutsideFail);
}

// ---- BoilingPotTaskComponent

void BoilingPotTaskComponent::OnEnable() {
    HeatCookingStation::OnEnable();
    // The flag keeps a repeated enable from adding the listener twice, and it stays false when
    // there is no wheel.
    if (auto* wheel = SpoonWheel.Get(); wheel && !listening) {
        wheel->onTorqueChange.AddListener({this, &BoilingPotTaskComponent::OnTorqueChange});
        listening = true;
    }
}

void BoilingPotTaskComponent::OnDisable() {
    if (auto* wheel = SpoonWheel.Get(); wheel && listening)
        wheel->onTorqueChange.RemoveListener({this, &BoilingPotTaskComponent::OnTorqueChange});
    listening = false;
    HeatCookingStation::OnDisable();
}

void BoilingPotTaskComponent::OnTorqueChange(engine::Vector3) {
    // The first turn after the heat came on has found the spoon.
    SetHighlight(false);
}

// The magnitude ignores the direction of the turn, so stirring either way counts. Without a wheel
// or body the spoon counts as standing still.
float BoilingPotTaskComponent::SpoonSpeed() const {
    auto* wheel = SpoonWheel.Get();
    engine::physics::Rigidbody* body = wheel ? wheel->wheel.Get() : nullptr;
    return body ? body->angularVelocity().magnitude() : 0.0f;
}

// A task config of another type gives null, and Fail then applies no penalties.
const std::vector<engine::Ref<BaseTaskSideEffectSO>>* BoilingPotTaskComponent::FailSideEffects() {
    auto* config = dynamic_cast<Stations::BoilingPotTaskSO*>(GetTaskConfig());
    return config ? &config->OverBoilSideEffects : nullptr;
}

void BoilingPotTaskComponent::UseTick() {
    auto* wheel = SpoonWheel.Get();
    if (!wheel) return;
    // The wheel has to be told when the stick is let go, hence the clear on every tick without
    // stick input.
    if (TaskInput().IsTasksJoystickPressed()) wheel->ChangeRotationFromJoystick(TickDelta(), TaskInput().GetTasksJoystickValues());
    else wheel->ClearRotationFromJoystick();
}

// The two thresholds are tested separately, so a slow spoon feeds both timers. With a minimum of 1
// and a maximum of 5, speed 3 adds to the goal only, 0.5 adds to goal and fail, and 6 adds to
// neither. The events fire on every heated tick, not just on a change, so listeners must tolerate
// repeats.
void BoilingPotTaskComponent::HeatStep() {
    const float goal = GoalTime(), fail = FailTime(), dt = TickDelta();
    const float speed = SpoonSpeed();
    if (speed < SpoonVelocityMax) {
        SetGoalTime(CurrentGoalTime.Get() + dt);
        OnInsideGoal.Invoke();
    } else {
        OnOutsideGoal.Invoke();
    }
    if (speed < SpoonVelocityMin) {
        SetFailTime(CurrentFailTime.Get() + dt);
        OnInsideFail.Invoke();
    } else {
        OnOutsideFail.Invoke();
    }
    // The goal is tested first, so a tick that fills both timers counts as success, and the else
    // keeps Fail from running after Complete has emptied the station.
    if (goal > 0 && CurrentGoalTime.Get() >= goal) Complete();
    else if (fail > 0 && CurrentFailTime.Get() >= fail) Fail();
}

void BoilingPotTaskComponent::Reflect(engine::FieldVisitor& v) {
    HeatCookingStation::Reflect(v);
    v("BoilingTag", BoilingTag);
    v("SpoonWheel", SpoonWheel);
    v("SpoonVelocityMin", SpoonVelocityMin);
    v("SpoonVelocityMax", SpoonVelocityMax);
    v("spoonMeshRenderer", spoonMeshRenderer);
}

// ---- FryingPanTaskComponent

void FryingPanTaskComponent::OnEnable() {
    HeatCookingStation::OnEnable();
    // Guards against a second registration on the pan's own grab event, as the pot does for its
    // wheel.
    if (!listening) {
        OnPanGrabbed.AddListener({this, &FryingPanTaskComponent::PanGrabbed});
        listening = true;
    }
}

void FryingPanTaskComponent::OnDisable() {
    if (listening) OnPanGrabbed.RemoveListener({this, &FryingPanTaskComponent::PanGrabbed});
    listening = false;
    HeatCookingStation::OnDisable();
}

void FryingPanTaskComponent::PanGrabbed() { SetHighlight(false); }

const std::vector<engine::Ref<BaseTaskSideEffectSO>>* FryingPanTaskComponent::FailSideEffects() {
    auto* config = dynamic_cast<Stations::FryingPanTaskSO*>(GetTaskConfig());
    return config ? &config->OverCookSideEffects : nullptr;
}

void FryingPanTaskComponent::onInteractFinish() {
    HeatCookingStation::onInteractFinish();
    isPanGrabbed = false;
}

void FryingPanTaskComponent::MovePanTo(float x) {
    const float half = PanGuideLength / 2;
    x = std::clamp(x, -half, half);
    engine::physics::Rigidbody* pan = PanRigidbody.Get();
    if (pan) {
        engine::Transform* t = pan->transform();
        engine::Vector3 local = t->localPosition();
        local.x = x;
        engine::Transform* parent = t->parent();
        // MovePosition works in world space, so the local target is converted through the parent
        // first.
        pan->MovePosition(parent ? parent->TransformPoint(local) : local);
    }
    PanPosX = x;
}

void FryingPanTaskComponent::ReleasePan() {
    isPanGrabbed = false;
    if (auto* local = ::Player::PlayerController::Local())
        local->SetGrabIKTarget(nullptr, ::Player::PlayerController::IKGrabType::ClosestHand);
}

void FryingPanTaskComponent::UseTick() {
    engine::physics::Rigidbody* pan = PanRigidbody.Get();
    // Without a pan body, the last stored PanPosX stands in for its position.
    const float panX = pan ? pan->transform()->localPosition().x : PanPosX.Get();
    // Navigate input takes precedence over the joystick; the two are not added together.
    engine::Vector2 stick = TaskInput().IsTasksNavigatePressed() ? TaskInput().GetTasksNavigateValues()
                            : TaskInput().IsTasksJoystickPressed() ? TaskInput().GetTasksJoystickValues()
                                                                   : engine::Vector2::zero;
    // The stick sets a speed, so it is scaled by tick time. The cursor below gives a distance and
    // is not.
    if (stick.x != 0) MovePanTo(panX + stick.x * PanBindingScaler * TickDelta());
    // The cursor drags the pan once a press lands on it.
    if (!TaskInput().IsTasksCursorClicked()) {
        if (isPanGrabbed) ReleasePan();
    } else if (!isPanGrabbed) {
        engine::physics::RaycastHit hit;
        // A miss leaves isPanGrabbed false, so the ray is cast again on each tick the press is
        // held, and sliding onto the pan also grabs it.
        if (auto* collider = PanCollider.Get(); collider && collider->Raycast(TaskInput().GetCursorRay(), hit, 10.0f)) {
            isPanGrabbed = true;
            OnPanGrabbed.Invoke();
            if (auto* local = ::Player::PlayerController::Local()) local->SetGrabIKTarget(IKGrabPoint.Get(), IKGrabType);
            // Stored at the grab so that the first drag tick measures only the movement since then
            // and the pan does not jump.
            prevMousePosition = TaskInput().NormalizedCursorPosition();
        }
    } else {
        const engine::Vector2 cursor = TaskInput().NormalizedCursorPosition();
        const float x = pan ? pan->transform()->localPosition().x : PanPosX.Get();
        // Moves by the cursor's change, not to its position: from 0.50 to 0.52 with a scaler of 2
        // shifts the pan by 0.04.
        MovePanTo(x + (cursor.x - prevMousePosition.x) * PanMouseScaler);
        prevMousePosition = cursor;
    }
    // Publishes the food's local pose, which the other peers copy in the render callbacks below.
    if (auto* visual = singleIngredient.Get()) {
        IngredientPos = visual->transform()->localPosition();
        IngredientRot = visual->transform()->localRotation();
    }
}

// Puts food that has left the pan back at its station offset. HeatStep calls this first, so the
// speed it measures belongs to food inside the pan.
void FryingPanTaskComponent::KeepFoodInPan() {
    engine::physics::Rigidbody* food = singleIngredientRigidbody.Get();
    engine::physics::SphereCollider* jail = ingredientJailCollider.Get();
    engine::physics::Collider* panCollider = PanCollider.Get();
    engine::Transform* root = IngredientRoot.Get();
    if (!food || !jail || !panCollider || !root) return;
    const engine::Vector3 at = food->transform()->position();
    const engine::Bounds bounds = panCollider->bounds();
    const engine::Vector3 centre = root->position();
    const float dx = at.x - centre.x, dz = at.z - centre.z;
    // Inside means above the bottom of the pan collider's bounds and horizontally closer to the
    // root than the jail radius; the jail collider supplies only that radius. With a radius of
    // 0.15, an offset of 0.09 and 0.12 is a distance of 0.15, which already counts as outside.
    const bool inside = at.y > bounds.center.y - bounds.extents.y && std::sqrt(dx * dx + dz * dz) < jail->radius();
    if (inside) return;
    IngredientPickupable* ingredient = GetIngredient();
    CookingIngredientSO* config = ingredient ? ingredient->IngredientConfig.Get() : nullptr;
    if (config)
        PlaceStationVisual(singleIngredient, config->GetBestPrefabFromTags(WithTag(ingredient->AllTags(), FryingTag.Get())), root,
                           &config->FryingPan.PrefabOffsets);
    // Without this the replaced food would keep the speed it had when it left and could fly
    // straight out again.
    food->SetVelocity(engine::Vector3::zero);
}

// Food moving within the speed band fills the goal timer, and food moving faster fills neither.
// Still food counts as cooking until the burn delay runs out, and after that fills the fail timer
// instead.
void FryingPanTaskComponent::HeatStep() {
    KeepFoodInPan();
    engine::physics::Rigidbody* food = singleIngredientRigidbody.Get();
    // With no food body there is no speed to judge, so neither timer moves.
    if (!food) return;
    const float dt = TickDelta();
    const float speed = food->velocity().magnitude();
    auto insideGoal = [&] {
        SetGoalTime(CurrentGoalTime.Get() + dt);
        // The event marks entering the goal state, while the time is added on every call.
        if (!wasInsideGoal) OnInsideGoal.Invoke();
        wasInsideGoal = true;
    };
    if (speed >= IngredientVelocityMin && speed <= IngredientVelocityMax) {
        // Movement within the band cancels the delay, so the next standstill gets the full time
        // again. With a delay of 3 seconds, food still for 2 and then moved has 3 more, not 1.
        BurnDelayTimer = engine::net::TickTimer::None();
        insideGoal();
    } else if (wasInsideGoal) {
        OnOutsideGoal.Invoke();
        wasInsideGoal = false;
    }
    if (speed < IngredientVelocityMin) {
        if (!BurnDelayTimer.Get().IsRunning())
            BurnDelayTimer = engine::net::TickTimer::CreateFromSeconds(Runner(), secondsBeforeStillFoodStartsToBurn);
        if (BurnDelayTimer.Get().Expired(Runner())) {
            SetFailTime(CurrentFailTime.Get() + dt);
            if (!wasInsideFail) OnInsideFail.Invoke();
            wasInsideFail = true;
        } else {
            insideGoal();
        }
    } else if (wasInsideFail) {
        OnOutsideFail.Invoke();
        wasInsideFail = false;
    }
    const float goal = GoalTime(), fail = FailTime();
    if (goal > 0 && CurrentGoalTime.Get() >= goal) {
        // Cleared before the run ends, so the next ingredient raises its inside events afresh. The
        // matching outside events come from ResetValues.
        wasInsideGoal = wasInsideFail = false;
        Complete();
    } else if (fail > 0 && CurrentFailTime.Get() >= fail) {
        wasInsideGoal = wasInsideFail = false;
        Fail();
    }
}

void FryingPanTaskComponent::ResetValues() {
    HeatCookingStation::ResetValues();
    // Centres the pan on its guide, so the next ingredient does not start from the last drag
    // position.
    MovePanTo(0);
}

void FryingPanTaskComponent::OnIngredientVisualBuilt() {
    engine::GameObject* visual = singleIngredient.Get();
    // HeatStep and KeepFoodInPan use this cached body. It has to be looked up again whenever the
    // visual is built, and it becomes null if the prefab has no rigidbody.
    singleIngredientRigidbody = visual ? visual->GetComponentInChildren<engine::physics::Rigidbody>() : nullptr;
}

void FryingPanTaskComponent::OnPanPosXChangedRender() {
    // The authority moves the pan through its rigidbody in MovePanTo; writing the transform there
    // as well would compete with that. Other peers just copy x and leave y and z alone.
    if (HasStateAuthority()) return;
    if (engine::physics::Rigidbody* pan = PanRigidbody.Get()) {
        engine::Vector3 local = pan->transform()->localPosition();
        local.x = PanPosX.Get();
        pan->transform()->SetLocalPosition(local);
    }
}

void FryingPanTaskComponent::OnIngredientPosChangedRender() {
    // Skipped on the authority, whose own food is the source of this position.
    if (auto* visual = singleIngredient.Get(); visual && !HasStateAuthority()) visual->transform()->SetLocalPosition(IngredientPos.Get());
}

void FryingPanTaskComponent::OnIngredientRotChangedRender() {
    if (auto* visual = singleIngredient.Get(); visual && !HasStateAuthority()) visual->transform()->SetLocalRotation(IngredientRot.Get());
}

// The pan position, the food's pose and the burn delay are run-time state and are not visited.
void FryingPanTaskComponent::Reflect(engine::FieldVisitor& v) {
    HeatCookingStation::Reflect(v);
    v("PanRigidbody", PanRigidbody);
    v("PanCollider", PanCollider);
    v("FryingTag", FryingTag);
    v("IKGrabPoint", IKGrabPoint);
    v("IKGrabType", IKGrabType);
    v("PanMouseScaler", PanMouseScaler);
    v("PanBindingScaler", PanBindingScaler);
    v("PanGuideLength", PanGuideLength);
    v("ingredientJailCollider", ingredientJailCollider);
    v("IngredientVelocityMin", IngredientVelocityMin);
    v("IngredientVelocityMax", IngredientVelocityMax);
    v("secondsBeforeStillFoodStartsToBurn", secondsBeforeStillFoodStartsToBurn);
    v("panMeshRenderer", panMeshRenderer);
    v("OnPanGrabbed", OnPanGrabbed);
}

} // namespace Orvane::Interactable
