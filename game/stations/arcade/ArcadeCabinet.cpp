/*
 * Gives the arcade cabinets their common behaviour: number conversions with defined results, stick
 * and banner helpers, the use cycle of the task component, and a state machine with a delayed
 * switch. Task input reaches the start button on the authority's tick, and the button's callback
 * then leads to OnStartPressed in the concrete cabinet. Screen changes go through one pending
 * slot, a state id plus a timer, which the state machine's tick applies and clears.
 */
#include "game/stations/arcade/ArcadeCabinet.h"

#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkRunner.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/utilities/NetworkExtensions.h"

#include <cmath>
#include <limits>

namespace Orvane::Stations::Arcade {

std::int32_t TruncateToInt32(double value) {
    constexpr double lo = static_cast<double>(std::numeric_limits<std::int32_t>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    if (std::isnan(value)) return std::numeric_limits<std::int32_t>::min();
    const double t = std::trunc(value);
    // The range is tested after truncation, and both bounds are exact as doubles. So 2147483647.9
    // becomes 2147483647 and passes, while 2147483648.0 gives INT32_MIN instead of an undefined
    // cast.
    if (t < lo || t > hi) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(t);
}

std::int32_t FloorToInt32(float value) { return TruncateToInt32(std::floor(static_cast<double>(value))); }

std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    // Signed overflow is undefined, so the sum is taken in unsigned arithmetic, which wraps:
    // INT32_MAX plus 1 gives INT32_MIN.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t WrappingSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t WrappingMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::int32_t StartPressSeed(const engine::net::NetworkRunner* runner) {
    const float tick = runner && runner->IsRunning() ? static_cast<float>(runner->Tick()) : 0.0f;
    const float product = tick * engine::Time::realtimeSinceStartup();
    return TruncateToInt32(static_cast<double>(product));
}

void FeedStick(Orvane::Interactable::InteractableJoystickComponent* joystick, Orvane::Interactable::ITaskInput& input) {
    if (!joystick) return;
    if (input.IsTasksNavigatePressed())
        joystick->ChangeJoystick(input.GetTasksNavigateValues());
    else if (input.IsTasksJoystickPressed())
        joystick->ChangeJoystick(input.GetTasksJoystickValues());
    else if (!joystick->IsJoystickComponentClicked())
        joystick->ResetDirection();
}

void SyncBanner(bool active, bool& showing, bool force, const engine::EventList<>& onActive,
                const engine::EventList<>& onNotActive) {
    // Without this test the events would be raised on every call; `force` lets a newly entered
    // screen raise one even when the remembered value already matches.
    if (!force && active == showing) return;
    showing = active;
    if (active)
        onActive.Invoke();
    else
        onNotActive.Invoke();
}

void AddHighlightMaterial(engine::render::Renderer* renderer, const std::shared_ptr<engine::render::Material>& material) {
    if (!renderer || !material) return;
    auto list = renderer->sharedMaterials();
    // The renderer gets its own copy, so later changes to this highlight do not reach the material
    // passed in.
    list.push_back(std::make_shared<engine::render::Material>(*material));
    renderer->SetSharedMaterials(std::move(list));
}

void RemoveHighlightMaterial(engine::render::Renderer* renderer) {
    if (!renderer) return;
    auto list = renderer->sharedMaterials();
    // The last entry goes whatever it is, so a removal must pair with an earlier add. The first
    // material always stays: base and highlight become base, and base alone is left as it is.
    if (list.size() <= 1) return;
    list.pop_back();
    renderer->SetSharedMaterials(std::move(list));
}

// ---- task component

void ArcadeTaskComponent::SetTaskInput(Orvane::Interactable::ITaskInput* source) {
    input_ = source;
    if (auto* j = CabinetJoystick()) j->SetTaskInput(source);
    if (auto* b = CabinetStartButton()) b->SetTaskInput(source);
}

void ArcadeTaskComponent::Awake() {
    Interactable::Awake();
    if (auto* button = CabinetStartButton()) {
        // The callback holds a Ref and tests it on each press, so it does not rely on the
        // component still existing. Peers without state authority ignore the press.
        engine::Ref<ArcadeTaskComponent> self(this);
        button->AddWasPressedCallback({this, [self](Orvane::Interactable::InteractableButtonComponent*) {
            ArcadeTaskComponent* me = self.Get();
            if (me && me->HasStateAuthority()) me->OnStartPressed();
        }});
    }
}

void ArcadeTaskComponent::FixedUpdateNetwork() {
    Interactable::FixedUpdateNetwork();
    if (!Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(this) || !HasStateAuthority()) return;
    if (!IsInteracting()) return;
    // The submit state is passed on every tick of use, pressed or not, so the button also learns
    // of the release.
    if (auto* button = CabinetStartButton()) button->BindingDown(TaskInput().IsTasksSubmitClicked());
}

void ArcadeTaskComponent::onInteractFinish() {
    if (auto* j = CabinetJoystick()) j->ResetDirection();
    if (auto* b = CabinetStartButton()) b->ResetDown();
    SetCabinetPaused(true);
}

// ---- state-machine component

ArcadeStateMachine::ArcadeStateMachine(const char* delayName, const char* delayedStateIdName)
    : delay_(this, delayName), delayedStateId_(this, delayedStateIdName, 0) {}

// Until this has run, machine_ is null: ActiveStateId gives -1 and the tick below does nothing.
void ArcadeStateMachine::CollectStateMachines(std::vector<std::shared_ptr<engine::netfsm::StateMachine>>& machines) {
    machine_ = engine::netfsm::StateMachine::Create(MachineName(), MachineStates());
    machines.push_back(machine_);
}

// Applies the pending switch once its timer has expired or was never started. A negative id means
// that nothing is pending, and the id is set back to -1 afterwards so that one request acts once.
void ArcadeStateMachine::FixedUpdateNetwork() {
    if (!HasStateAuthority() || !machine_) return;
    if (delayedStateId_.Get() < 0) return;
    const engine::net::TickTimer delay = delay_;
    if (!delay.ExpiredOrNotRunning(Runner())) return;
    const int target = delayedStateId_.Get();
    if (machine_->ActiveStateId() != target) machine_->ForceActivateState(target);
    delayedStateId_ = -1;
}

// Clearing the timer keeps an earlier delayed request from holding this one back. With `forceNow`
// the id is still stored; the next tick finds that state already active and merely clears it.
void ArcadeStateMachine::RequestState(const engine::netfsm::StateBehaviour* state, bool forceNow) {
    if (!state || state->StateId() < 0 || !HasStateAuthority()) return;
    delay_ = engine::net::TickTimer::None();
    delayedStateId_ = state->StateId();
    if (forceNow && machine_ && machine_->ActiveStateId() != state->StateId()) machine_->ForceActivateState(state->StateId());
}

// There is a single slot, so the newest request replaces the one waiting: a switch due in 5
// seconds is lost if another state is requested after 2.
void ArcadeStateMachine::RequestStateAfter(const engine::netfsm::StateBehaviour* state, float seconds) {
    if (!state || state->StateId() < 0 || !HasStateAuthority()) return;
    delay_ = engine::net::TickTimer::CreateFromSeconds(Runner(), seconds);
    delayedStateId_ = state->StateId();
}

} // namespace Orvane::Stations::Arcade
