/*
 * Runs a panel that picks switches at random, turns them off and expects them to be turned on in
 * the chosen order. A flipped switch asks its registered panel whether its turn had come, and a
 * flip out of order turns the chosen switches off again. Resets go through authority requests, so
 * their outcome arrives in callbacks. A TaskGoalValue above 1 marks the time in which the chosen
 * switches are still going off. Once they are all on, GetValue reports the goal and applies the
 * completion side effects a single time.
 */
#include "game/stations/panels/SystemReset.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/net/NetworkObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/interactable/TaskHighlighting.h"
#include "game/core/RoomSO.h"
#include "game/mission/TaskSideEffects.h"
#include "game/stations/panels/PanelHelpers.h"
#include "game/utilities/AuthorityHandler.h"

#include <algorithm>

// ---- room label

std::array<engine::Vector2, 4> RoomDecalSetter::UVsFor(DecalType decalType) {
    // Thirds as the atlas stores them.
    constexpr float kThird[4] = {0.0f, 0.33333334f, 0.6666667f, 1.0f};
    const int i = static_cast<int>(decalType);
    const int c = i % 3;
    const int r = i / 3;
    // The corners come as low left, low right, high left and high right, and row 0 is the top
    // third of V. Index 5 gives column 2 and row 1, so U runs from 0.667 to 1 and V from 0.333 to
    // 0.667. Only indices 0 to 8 stay inside kThird.
    return {engine::Vector2(kThird[c], kThird[2 - r]), engine::Vector2(kThird[c + 1], kThird[2 - r]),
            engine::Vector2(kThird[c], kThird[3 - r]), engine::Vector2(kThird[c + 1], kThird[3 - r])};
}

void RoomDecalSetter::Awake() {
    for (int i = 0; i < kDecalCount; ++i) uvOffsets[static_cast<size_t>(i)] = UVsFor(static_cast<DecalType>(i));
}

void RoomDecalSetter::SetDecal(DecalType decalType) {
    const int i = static_cast<int>(decalType);
    // Checked before the table is indexed; a value outside it leaves the mesh as it is.
    if (i < 0 || i >= kDecalCount) return;
    auto* filter = decalMesh.Get();
    if (!filter) return;
    auto mesh = filter->mesh();
    if (!mesh) return;
    const auto& uvs = uvOffsets[static_cast<size_t>(i)];
    mesh->SetUVs(0, std::vector<engine::Vector2>(uvs.begin(), uvs.end()));
}

void RoomDecalSetter::Reflect(engine::FieldVisitor& v) { v("decalMesh", decalMesh); }

namespace Orvane::Interactable {

void SystemResetTaskSO::Reflect(engine::FieldVisitor& v) {
    BaseTaskSO::Reflect(v);
    v("TaskCompleteSideEffects", TaskCompleteSideEffects);
}

namespace {
// The interactor's own client: where its avatar has input authority.
bool IsInteractorsPeer(PlayerInteractController* interactor) {
    auto* avatar = interactor ? interactor->GetComponent<engine::net::NetworkObject>() : nullptr;
    return avatar && avatar->HasInputAuthority();
}
} // namespace

// ---- switch

std::int32_t SystemResetSwitchComponent::GetValue(std::uint16_t) { return IsActive.Get() ? 1 : 0; }

void SystemResetSwitchComponent::setActive(bool active) {
    // Without state authority the flag keeps its value, and renderState then shows that stored
    // value, not the requested one.
    if (HasStateAuthority()) IsActive = active;
    renderState();
}

void SystemResetSwitchComponent::renderState() {
    if (IsActive.Get()) switchOn.Invoke();
    else switchOff.Invoke();
}

// Turns the switch off once authority over it is granted. Only then does onComplete run: it is not
// called without a handler, after a refusal or when the switch is gone.
void SystemResetSwitchComponent::ResetSwitch(std::function<void()> onComplete) {
    ::AuthorityHandler* handler = AuthorityHandler();
    if (!handler) return;
    // The callbacks can run after the switch is gone, so they hold a reference they can test and
    // not a bare pointer.
    engine::Ref<SystemResetSwitchComponent> self(this);
    handler->RequestAuthority(
        [self, onComplete = std::move(onComplete)] {
            SystemResetSwitchComponent* me = self.Get();
            if (!me) return;
            me->setActive(false);
            if (onComplete) onComplete();
        },
        [self] {
            if (SystemResetSwitchComponent* me = self.Get())
                engine::Debug::LogError("Failed to get authority to turn off switch " + me->gameObject()->name(), me);
        });
}

void SystemResetSwitchComponent::onInteractStart(PlayerInteractController* interactor) {
    // A peer that does not own the interactor stops here, so it neither judges nor announces the
    // flip.
    if (!IsInteractorsPeer(interactor)) return;
    setActive(true);
    auto* parent = systemResetParent.Get();
    if (parent && parent->CheckSwitchFlipIsValid(this)) {
        Rpc_NotifySwitchSuccess();
        return;
    }
    // The panel turns off just the switches it has chosen. One it did not choose, or one without a
    // panel, has to undo its own flip.
    ResetSwitch({});
    Rpc_NotifySwitchFailure();
}

void SystemResetSwitchComponent::onReset() {
    Stations::StationInteractable::onReset();
    // A switch at rest is on; recalculateGoal later turns off the ones it picks for a task.
    setActive(true);
}

void SystemResetSwitchComponent::OnNotifySwitchSuccess() { switchValid.Invoke(); }

void SystemResetSwitchComponent::OnNotifySwitchFailure() {
    switchInvalid.Invoke();
    Stations::Panels::ApplySideEffects(*this, invalidResetPenalties);
}

void SystemResetSwitchComponent::Reflect(engine::FieldVisitor& v) {
    Stations::StationInteractable::Reflect(v);
    v("switchOn", switchOn);
    v("switchOff", switchOff);
    v("switchValid", switchValid);
    v("switchInvalid", switchInvalid);
    v("invalidResetPenalties", invalidResetPenalties);
}

} // namespace Orvane::Interactable

// ---- panel

using Orvane::Interactable::SystemResetTaskSO;

void SystemResetTaskComponent::RoomToDecal::Reflect(engine::FieldVisitor& v) {
    v("RoomSO", RoomSO);
    v("DecalType", DecalType);
}

SystemResetTaskSO* SystemResetTaskComponent::GetConfig() { return dynamic_cast<SystemResetTaskSO*>(GetTaskConfig()); }

void SystemResetTaskComponent::Spawned() {
    StationInteractable::Spawned();
    for (Switch* s : engine::FindObjectsOfType<Switch>()) {
        // A switch listed twice could be chosen twice for one task, so a listed one is not added
        // again.
        const bool known = std::any_of(candidateSwitches.begin(), candidateSwitches.end(),
                                       [s](const engine::Ref<Switch>& c) { return c.Get() == s; });
        if (!known) candidateSwitches.emplace_back(s);
        s->RegisterParent(this);
    }
    // Covers listed switches that the search did not return.
    for (const auto& c : candidateSwitches)
        if (Switch* s = c.Get()) s->RegisterParent(this);
    setSwitchDecals();
}

// Keeps the order of CurrentTaskSwitches, on which the order test, the labels and the lights
// depend. References that do not resolve are left out, so the result can be shorter than the list.
std::vector<SystemResetTaskComponent::Switch*> SystemResetTaskComponent::ChosenSwitches() const {
    std::vector<Switch*> out;
    for (const auto& ref : CurrentTaskSwitches)
        if (Switch* s = ref.Get(Runner())) out.push_back(s);
    return out;
}

void SystemResetTaskComponent::recalculateGoal() {
    CurrentTaskSwitches.Clear();
    const SystemResetTaskSO* config = GetConfig();
    int n = config ? config->RequiredProgressPerTask : 0;
    // Drop candidates that are gone before shuffling, so a missing one is never chosen.
    std::erase_if(candidateSwitches, [](const engine::Ref<Switch>& s) { return !s.Get(); });
    const int count = static_cast<int>(candidateSwitches.size());
    // Swaps each place with a random one from itself onwards, which makes the first n entries a
    // random pick without repeats.
    for (int i = 0; i < count; ++i) std::swap(candidateSwitches[static_cast<size_t>(i)],
                                              candidateSwitches[static_cast<size_t>(engine::Random::Range(i, count))]);
    // Requiring 5 switches with 3 candidates picks 3, and a negative requirement picks none.
    n = std::clamp(n, 0, std::min(count, kMaxSwitches));
    for (int i = 0; i < n; ++i) CurrentTaskSwitches.Add(candidateSwitches[static_cast<size_t>(i)].Get());
    setSwitchDecals();
    // One more than the number of switches still to go off: with 3 it starts at 4, and each
    // completed reset takes away 1 until it rests at 1. It is set before the resets begin, because
    // setting it afterwards would overwrite any decrement already made.
    TaskGoalValue = n + 1;
    hasStarted = true;
    engine::Ref<SystemResetTaskComponent> self(this);
    setSwitchesToOff([self] {
        SystemResetTaskComponent* me = self.Get();
        if (me && me->HasStateAuthority()) me->TaskGoalValue = me->TaskGoalValue.Get() - 1;
    });
}

void SystemResetTaskComponent::setSwitchesToOff(std::function<void()> onComplete) {
    // Each switch gets its own copy of the callback, so it runs once per switch and not once for
    // the group.
    for (Switch* s : ChosenSwitches()) s->ResetSwitch(onComplete);
}

// The first mapping for a room wins, and a room without one gets the Cockpit label.
RoomDecalSetter::DecalType SystemResetTaskComponent::getDecalForRoom(const Orvane::Map::RoomSO* room) const {
    for (const auto& mapping : roomToDecalMappings)
        if (mapping.RoomSO.Get() == room) return mapping.DecalType;
    return RoomDecalSetter::DecalType::Cockpit;
}

void SystemResetTaskComponent::setSwitchDecals() {
    const std::vector<Switch*> chosen = ChosenSwitches();
    for (size_t i = 0; i < chosen.size() && i < roomDecals.size(); ++i)
        if (auto* decal = roomDecals[i].Get()) decal->SetDecal(getDecalForRoom(chosen[i]->RoomSO.Get()));
    const SystemResetTaskSO* config = GetConfig();
    const int required = config ? config->RequiredProgressPerTask : CurrentTaskSwitches.Count();
    // With 4 required and 3 candidates the first 3 indicators show.
    const int shown = std::min(required, static_cast<int>(candidateSwitches.size()));
    for (size_t i = 0; i < roomIndicatorObjects.size(); ++i)
        if (auto* indicator = roomIndicatorObjects[i].Get()) indicator->SetActive(static_cast<int>(i) < shown);
}

bool SystemResetTaskComponent::CheckSwitchFlipIsValid(Switch* flippedSwitch) {
    const std::vector<Switch*> chosen = ChosenSwitches();
    if (chosen.empty()) {
        resetOnFailure();
        return false;
    }
    // With A, B and C chosen and only A on before the flip, flipping B is valid, because the walk
    // meets B before any switch that is off. Flipping C meets B first, still off, and resets the
    // panel.
    for (Switch* s : chosen) {
        if (s == flippedSwitch) return true;
        if (!s->IsActive.Get()) {
            resetOnFailure();
            return false;
        }
    }
    // The chosen switches are all on and the flipped one is not among them, so the flip is refused
    // but the panel keeps its progress.
    return false;
}

void SystemResetTaskComponent::resetOnFailure() {
    ::AuthorityHandler* handler = AuthorityHandler();
    if (!handler) return;
    engine::Ref<SystemResetTaskComponent> self(this);
    handler->RequestAuthority(
        [self] {
            // The empty callback leaves TaskGoalValue alone, since no count was set up for this
            // reset.
            if (SystemResetTaskComponent* me = self.Get()) me->setSwitchesToOff({});
        },
        [self] {
            if (SystemResetTaskComponent* me = self.Get())
                engine::Debug::LogError("Failed to get authority to reset panel " + me->gameObject()->name(), me);
        });
}

std::uint16_t SystemResetTaskComponent::GetProgress(std::uint16_t taskId) {
    // Still turning the chosen switches off: a switch that has not gone off yet is no progress.
    if (TaskGoalValue.Get() > 1) return 0;
    std::uint16_t count = 0;
    int chosen = 0;
    bool stopped = false;
    for (const auto& ref : CurrentTaskSwitches) {
        Switch* s = ref.Get(Runner());
        if (!s) continue;
        ++chosen;
        if (stopped) continue;
        // Only the unbroken run from the first switch counts: on, off, on gives 1.
        if (s->GetValue(taskId) == 1) ++count;
        else stopped = true;
    }
    // The scheduler completes and resets the panel on this count, so the goal test (and
    // with it the completion side effects) runs here before that can happen.
    if (!stopped && chosen > 0) GetValue(taskId);
    return count;
}

std::int32_t SystemResetTaskComponent::GetValue(std::uint16_t) {
    if (TaskGoalValue.Get() > 1) return 0;
    for (Switch* s : ChosenSwitches())
        if (!s->IsActive.Get()) return 0;
    if (hasStarted.Get() && HasStateAuthority()) {
        // Cleared before the effects are applied, so later calls, which also come from GetProgress
        // and FixedUpdate, do not apply them again.
        hasStarted = false;
        if (const SystemResetTaskSO* config = GetConfig())
            Orvane::Stations::Panels::ApplySideEffects(*this, config->TaskCompleteSideEffects);
    }
    return 1;
}

void SystemResetTaskComponent::onReset() {
    StationInteractable::onReset();
    for (const auto& c : candidateSwitches)
        if (Switch* s = c.Get()) s->Reset();
    // A reset switch is left on, which would make the panel look solved. With this cleared,
    // GetValue applies no completion effects for it.
    hasStarted = false;
}

void SystemResetTaskComponent::FixedUpdate() {
    StationInteractable::FixedUpdate();
    if (!IsValidAndNotUnloading()) return;
    updateVisuals();
    // The goal test also runs where nothing else asks for the panel's value.
    if (hasStarted.Get() && HasStateAuthority() && IsActiveTask()) GetValue(TaskId.Get());
}

void SystemResetTaskComponent::updateVisuals() {
    const std::vector<Switch*> chosen = ChosenSwitches();
    for (size_t i = 0; i < statusLights.size() && i < chosen.size(); ++i)
        if (auto* light = statusLights[i].Get()) {
            // Invoked on each fixed step and not just on a change, so listeners have to cope with
            // repeats.
            if (chosen[i]->IsActive.Get()) light->OnCompleted.Invoke();
            else light->OnNotCompleted.Invoke();
        }
}

void SystemResetTaskComponent::Reflect(engine::FieldVisitor& v) {
    StationInteractable::Reflect(v);
    v("roomIndicatorObjects", roomIndicatorObjects);
    v("statusLights", statusLights);
    v("roomDecals", roomDecals);
    v("candidateSwitches", candidateSwitches);
    v("roomToDecalMappings", roomToDecalMappings);
}
