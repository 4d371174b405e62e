/*
 * Runs two paths over one networked input record. Polling reads the devices or an installed sample
 * source, filters the move and gives the record to the runner; each tick then loads the runner's
 * input into CurrentFixedInput, or repeats or zeroes the last one. Two timers that LateUpdate
 * counts down gate the polling: the ignore window stops it altogether, while the movement lock
 * only zeroes the move. Spawned resets the state and registers for the runner's callbacks on the
 * peer with input authority, and Despawned undoes that registration.
 */
#include "game/player/PlayerInputBehaviour.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Application.h"
#include "engine/log/Log.h"
#include "engine/core/Time.h"
#include "engine/base/WorldLocal.h"
#include "engine/input/InputAction.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkRunner.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace Orvane::Player {

namespace {

// One source serves all behaviours that share the slot; it receives the behaviour as its argument
// so that it can tell them apart.
struct SampleSourceSlot {
    std::function<std::optional<PlayerInputBehaviour::Sample>(PlayerInputBehaviour&)> source;
};

bool Pressed(engine::input::InputAction* action) { return action && action->IsPressed(); }

} // namespace

// Passing an empty function brings the devices back, because ReadDevices tests the slot on each
// call.
void PlayerInputBehaviour::SetSampleSource(std::function<std::optional<Sample>(PlayerInputBehaviour&)> source) {
    engine::WorldStatic<SampleSourceSlot>().source = std::move(source);
}

bool PlayerInputBehaviour::HasActive(PlayerInputAction action) const {
    return PlayerInputActionExtensions::IsActive(action, CurrentFixedInput.Get());
}

bool PlayerInputBehaviour::WasActivated(PlayerInputAction action) const {
    return PlayerInputActionExtensions::WasActivated(action, CurrentFixedInput.Get(), previousFixedInput);
}

bool PlayerInputBehaviour::WasDeactivated(PlayerInputAction action) const {
    return PlayerInputActionExtensions::WasDeactivated(action, CurrentFixedInput.Get(), previousFixedInput);
}

// With setPreviousInputs both records become equal, so no edge shows until one of them changes.
// Without it, a button that differs from the previous record reads as just activated or
// deactivated.
void PlayerInputBehaviour::SetFixedInput(const PlayerInput& fixedInput, bool setPreviousInputs) {
    CurrentFixedInput = fixedInput;
    if (setPreviousInputs) previousFixedInput = fixedInput;
}

void PlayerInputBehaviour::LockMovementForSeconds(float cooldownSeconds) {
    // Locks overlap instead of adding up: with 0.5 s left, a request for 0.2 s changes nothing and
    // one for 2 s leaves 2 s.
    movementCooldown = std::max(movementCooldown, cooldownSeconds);
}

void PlayerInputBehaviour::TryExtendIgnoreInputWindow(const std::string& reason) {
    if (availableInputCooldownExtensionSeconds <= 0 || ignoreInputCooldown <= 0 || ignoreInputCooldown > 1.0f) return;
    if (!HasInputAuthority()) return;
    // Fills the window up to 1 s as far as the budget allows. With 0.3 s left and a budget of 5 s
    // it adds 0.7 s and leaves 4.3 s; with a budget of 0.4 s it stops at 0.7 s and the budget is
    // spent.
    float extension = std::min(availableInputCooldownExtensionSeconds, 1.0f - ignoreInputCooldown);
    if (extension <= 0) return;
    availableInputCooldownExtensionSeconds -= extension;
    ignoreInputCooldown += extension;
    engine::Debug::LogWarning(
        std::string("Detected simulation instability after resuming app. ") +
            fmt::format("Extending ignore input window by {0:.3f}s to {1:.3f}s ", extension, ignoreInputCooldown) +
            fmt::format("with remaining extension {0:.3f}s. ", availableInputCooldownExtensionSeconds) + "Reason:" + reason,
        this);
}

// Sets both values instead of adding to them, so a repeated call restarts the window and refills
// the budget.
void PlayerInputBehaviour::StartPostAppFocussedInputCooldown() {
    if (!IsValid() || !HasInputAuthority()) return;
    ignoreInputCooldown = postResumeAppInputCooldown;
    availableInputCooldownExtensionSeconds = maxInputCooldownExtensionDuringInstability;
    engine::Debug::LogWarning(fmt::format("Activating {0:.3f}s input ignore window with {1:.3f}s extension.",
                                          ignoreInputCooldown, availableInputCooldownExtensionSeconds),
                              this);
}

// The flag is not read: losing focus opens the window just as gaining it does.
void PlayerInputBehaviour::OnApplicationFocus(bool) {
    if (engine::Application::isMobilePlatform()) StartPostAppFocussedInputCooldown();
}

PlayerInputBehaviour::Sample PlayerInputBehaviour::ReadDevices() {
    auto& slot = engine::WorldStatic<SampleSourceSlot>();
    if (slot.source) {
        if (auto sample = slot.source(*this)) return *sample;
        // An installed source replaces the devices entirely. When it returns nothing the sample is
        // neutral; the devices are not read as a fallback.
        return {};
    }
    Sample s;
    auto* maps = Orvane::Input::InputManager::Maps();
    if (!maps) return s;
    if (maps->Player.Move) s.move = maps->Player.Move->ReadValue<engine::Vector2>();
    s.jump = Pressed(maps->Player.Jump);
    s.drop = Pressed(maps->Player.Drop);
    s.interact = Pressed(maps->Player.Interact);
    s.item = Pressed(maps->Player.Item);
    return s;
}

std::optional<PlayerInput> PlayerInputBehaviour::PollInput() {
    // Leaves before the records shift, so a closed poll changes neither of them and OnInput sets
    // nothing on the runner.
    if (ignoreInputCooldown > 0) return std::nullopt;
    Sample s = ReadDevices();
    PlayerInput input;
    engine::Vector2 move = movementCooldown > 0 ? engine::Vector2{} : s.move;
    // Tests each component, not the length: (0.2, 0.02) passes unchanged, while (0.09, 0.09),
    // about 0.127 long, becomes zero.
    bool outside = move.x >= 0.1f || move.x <= -0.1f || move.y >= 0.1f || move.y <= -0.1f;
    input.MoveDirection = outside ? move : engine::Vector2{};
    input.SetJump(s.jump);
    input.SetDrop(s.drop);
    input.SetInteract(s.interact);
    input.SetItem(s.item);
    // Must come before the overwrite below; in the other order both records would be equal and no
    // edge would ever show after a poll.
    previousFixedInput = CurrentFixedInput.Get();
    CurrentFixedInput = input;
    return input;
}

void PlayerInputBehaviour::OnInput(engine::net::NetworkRunner*, engine::net::NetworkInput& networkInput) {
    if (!IsValid() || !HasInputAuthority()) return;
    if (auto polled = PollInput()) networkInput.Set(*polled);
}

void PlayerInputBehaviour::BeforeTick() {
    if (!Object() || !HasInputAuthority()) return;
    engine::net::NetworkRunner* runner = Runner();
    PlayerInput input;
    if (GetInput(input)) {
        CurrentFixedInput = input;
        // Resimulation can run the same tick repeatedly, so only forward ticks may touch the miss
        // counters.
        if (runner->IsForward()) {
            consecutiveMissedInputs = 0;
            secondsSinceLastVerifiedInput = 0;
        }
        return;
    }
    // Returns before the counting, so ticks without input during the window enter neither the
    // totals nor the log.
    if (ignoreInputCooldown > 0) {
        CurrentFixedInput = PlayerInput{};
        return;
    }
    if (runner->IsForward()) {
        ++consecutiveMissedInputs;
        ++totalMissedInputs;
        secondsSinceLastVerifiedInput += runner->DeltaTime();
        if (logMissingInputs && runner->Tick() >= std::max(0, missedInputLoggingStartedTick)) {
            engine::Debug::LogWarning(
                fmt::format("Missing input for {0} {1}. ", InputAuthority().raw, runner->Tick()) +
                    fmt::format("Consecutive: {0} ", consecutiveMissedInputs) +
                    fmt::format("Total: {0} ", totalMissedInputs) + "Repeating Last Known Input: " +
                    fmt::format("{0}", secondsSinceLastVerifiedInput <= maxRepeatedInputTime ? "True" : "False"),
                this);
        }
    }
    // With the 0.25 s limit and ticks of 0.1 s, the first two misses (0.1 and 0.2 s) repeat the
    // last input and the third (0.3 s) zeroes it.
    if (secondsSinceLastVerifiedInput > maxRepeatedInputTime) CurrentFixedInput = PlayerInput{};
}

void PlayerInputBehaviour::BeforeAllTicks(bool resimulation, int tickCount) {
    // Ten or more forward ticks in one batch count as a stall. Resimulation is left out because
    // replaying many ticks is normal there.
    if (!resimulation && tickCount >= 10) TryExtendIgnoreInputWindow(fmt::format("Too many forward ticks ({0})", tickCount));
}

void PlayerInputBehaviour::Render() {
    if (ignoreInputCooldown <= 0 || !Runner()) return;
    float now = Runner()->LocalRenderTime();
    if (now < previousRenderTime)
        TryExtendIgnoreInputWindow(fmt::format("Negative render delta time ({0:.3f}s)", now - previousRenderTime));
    previousRenderTime = now;
}

void PlayerInputBehaviour::LateUpdate() {
    float unscaled = engine::Time::unscaledDeltaTime();
    // A frame of 1 s or more is not subtracted, since one long suspension would otherwise use up
    // the whole window. Unscaled time keeps the window running while the game's time scale is
    // zero; the movement lock below uses scaled time and stands still then.
    if (ignoreInputCooldown > 0 && unscaled < 1.0f) ignoreInputCooldown = std::max(0.0f, ignoreInputCooldown - unscaled);
    if (movementCooldown > 0) movementCooldown = std::max(0.0f, movementCooldown - engine::Time::deltaTime());
}

void PlayerInputBehaviour::ResetInputState() {
    CurrentFixedInput = PlayerInput{};
    previousFixedInput = PlayerInput{};
    secondsSinceLastVerifiedInput = 0;
    ignoreInputCooldown = 0;
    consecutiveMissedInputs = 0;
    totalMissedInputs = 0;
    availableInputCooldownExtensionSeconds = 0;
    previousRenderTime = 0;
}

void PlayerInputBehaviour::Spawned() {
    ResetInputState();
    engine::net::NetworkRunner* runner = Runner();
    // Holds back the missing-input log for five times the tick rate: spawned at tick 100 with a
    // rate of 60, it may start at tick 400.
    missedInputLoggingStartedTick = runner->Tick() + 5 * runner->TickRate();
    if (HasInputAuthority()) {
        // Removing first keeps a repeated spawn from registering this object twice.
        runner->RemoveCallbacks(this);
        runner->AddCallbacks(this);
        subscribedRunner = runner;
        SetCursorLayerIfPresent(Orvane::Input::CursorStateLayer::Game, true);
        Orvane::Input::InputManager::InitializeLookSensitivity();
        Orvane::Input::InputManager::InitializeFromInputIconsBindings();
    }
    // The order matters: switching everyone off after the owner was switched on would take the
    // owner's replication away again.
    ReplicateToAll(false);
    ReplicateTo(InputAuthority(), true);
}

void PlayerInputBehaviour::Despawned(engine::net::NetworkRunner*, bool) {
    // Only a peer that had input authority in Spawned holds this reference, so the others skip the
    // cursor and callback cleanup.
    if (subscribedRunner.IsAlive()) {
        SetCursorLayerIfPresent(Orvane::Input::CursorStateLayer::Game, false);
        subscribedRunner->RemoveCallbacks(this);
    }
    subscribedRunner = nullptr;
    previousFixedInput = PlayerInput{};
    secondsSinceLastVerifiedInput = 0;
    ignoreInputCooldown = 0;
    consecutiveMissedInputs = totalMissedInputs = 0;
    availableInputCooldownExtensionSeconds = 0;
    previousRenderTime = 0;
}

void PlayerInputBehaviour::Reflect(engine::FieldVisitor& v) {
    v("maxRepeatedInputTime", maxRepeatedInputTime);
    v("postResumeAppInputCooldown", postResumeAppInputCooldown);
    v("maxInputCooldownExtensionDuringInstability", maxInputCooldownExtensionDuringInstability);
    v("logMissingInputs", logMissingInputs);
}

void SetCursorLayerIfPresent(Orvane::Input::CursorStateLayer layer, bool active) {
    if (Orvane::Input::CursorManager::Instance()) Orvane::Input::CursorManager::SetLayerActive(layer, active);
}

} // namespace Orvane::Player
