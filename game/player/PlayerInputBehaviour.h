#pragma once
// Turns this client's devices into its avatar's network input and hands each simulated tick's
// input to the avatar's code. Polling reads the Player action map (dead zone: the move passes
// whole once one component reaches 0.1). A missing tick input repeats the last one for up to
// maxRepeatedInputTime while the ignore window is closed; with the window open it is zero at
// once. The window opens on a focus change on phones and is topped up to 1 s while the
// simulation looks unstable, from a limited budget.
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkRunnerCallbacks.h"
#include "engine/net/Networked.h"
#include "engine/net/SimulationInterfaces.h"
#include "game/input/CursorManager.h"
#include "game/player/PlayerInput.h"

#include <functional>
#include <optional>
#include <string>

namespace Orvane::Player {

class PlayerInputBehaviour : public engine::net::NetworkBehaviour,
                             public engine::net::INetworkRunnerCallbacks,
                             public engine::net::IBeforeTick,
                             public engine::net::IBeforeAllTicks {
    ENGINE_COMPONENT(PlayerInputBehaviour)
public:
    float maxRepeatedInputTime = 0.25f;
    float postResumeAppInputCooldown = 2.0f;
    float maxInputCooldownExtensionDuringInstability = 5.0f;
    bool logMissingInputs = false;

    engine::net::Networked<PlayerInput> CurrentFixedInput{this, "CurrentFixedInput"};

    PlayerInput FixedInput() const { return CurrentFixedInput.Get(); }
    bool IsInputOnCooldown() const { return ignoreInputCooldown > 0; }
    bool IsMovementOnCooldown() const { return movementCooldown > 0; }

    bool HasActive(PlayerInputAction action) const;
    bool WasActivated(PlayerInputAction action) const;
    bool WasDeactivated(PlayerInputAction action) const;
    void SetFixedInput(const PlayerInput& fixedInput, bool setPreviousInputs);
    void LockMovementForSeconds(float cooldownSeconds);
    void TryExtendIgnoreInputWindow(const std::string& reason);
    void StartPostAppFocussedInputCooldown();
    // The polled record, or none while the ignore window is open.
    std::optional<PlayerInput> PollInput();

    // A source of the move and buttons other than the input manager (scripted tests and bots).
    struct Sample {
        engine::Vector2 move;
        bool jump = false, drop = false, interact = false, item = false;
    };
    static void SetSampleSource(std::function<std::optional<Sample>(PlayerInputBehaviour&)> source);

    void OnInput(engine::net::NetworkRunner* runner, engine::net::NetworkInput& input) override;
    void BeforeTick() override;
    void BeforeAllTicks(bool resimulation, int tickCount) override;
    void Spawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void Render() override;
    void Reflect(engine::FieldVisitor& v) override;

    float ignoreInputCooldownLeft() const { return ignoreInputCooldown; }
    float extensionBudgetLeft() const { return availableInputCooldownExtensionSeconds; }
    int TotalMissedInputs() const { return totalMissedInputs; }

protected:
    void LateUpdate() override;
    void OnApplicationFocus(bool focused) override;

private:
    void ResetInputState();
    Sample ReadDevices();

    PlayerInput previousFixedInput;
    float secondsSinceLastVerifiedInput = 0;
    float ignoreInputCooldown = 0;
    float movementCooldown = 0;
    float availableInputCooldownExtensionSeconds = 0;
    float previousRenderTime = 0;
    int consecutiveMissedInputs = 0;
    int totalMissedInputs = 0;
    int missedInputLoggingStartedTick = 0;
    engine::Ref<engine::net::NetworkRunner> subscribedRunner;
};

// Switches a cursor layer when the scene has a cursor manager (headless peers and tests may not).
void SetCursorLayerIfPresent(Orvane::Input::CursorStateLayer layer, bool active);

} // namespace Orvane::Player
