#pragma once
// Pumps the input system once per forward network tick while the input manager is in its
// per-tick mode: at most once per rendered frame, on the frame's first forward tick, then
// runs the manager's input step. In the default per-frame mode it only learns the tick
// length. Destroying it returns the manager to the per-frame mode.
#include "engine/core/Routine.h"
#include "engine/net/NetworkBehaviour.h"

namespace Orvane::Input {

class NetworkInputUpdater : public engine::net::NetworkBehaviour {
    ENGINE_COMPONENT(NetworkInputUpdater)
public:
    // The network tick's delta time in seconds; 0 until the runner has a server tick. Per world.
    static float NetworkDeltaTime();
    static void SetNetworkDeltaTime(float value);

    void Spawned() override;
    void Despawned(engine::net::NetworkRunner* runner, bool hasState) override;
    void FixedUpdateNetwork() override;

    bool pumpedThisFrame() const { return isLastManualInputPumpPending; }

protected:
    void LateUpdate() override;
    void OnDestroy() override;

private:
    engine::Routine WaitForTickLength();

    bool isLastManualInputPumpPending = false;
    engine::Coroutine startupRoutine;
};

} // namespace Orvane::Input
