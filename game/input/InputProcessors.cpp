/*
 * Turns per-second rates into per-step amounts, and gives bindings two more processor names whose
 * values pass through unchanged. Registration ties each class to the string by which a binding
 * names it.
 */
#include "game/input/InputProcessors.h"

#include "engine/core/Time.h"
#include "game/input/InputManager.h"
#include "game/input/NetworkInputUpdater.h"

namespace Orvane::Input {

engine::Vector2 DeltaTimeMultiplyProcessor::Process(engine::Vector2 value, const engine::input::InputControl*) {
    auto* manager = InputManager::Instance();
    bool perTick = manager && InputManager::IsInstantiated() &&
                   manager->updateType == InputManager::InputManagerUpdateType::OnNetworkTick;
    // The step has to match the rate at which input is pumped, or the summed value would drift
    // with the frame rate. Without a manager the frame time applies. A value of (180, 0) over a
    // 0.02 s step gives (3.6, 0).
    float dt = perTick ? NetworkInputUpdater::NetworkDeltaTime() : engine::Time::unscaledDeltaTime();
    return value * dt;
}

void DeltaTimeMultiplyProcessor::Initialize() {
    engine::input::InputProcessors::Register<DeltaTimeMultiplyProcessor>("DeltaTimeMultiply");
}

engine::Vector2 ScaleVector2MacOnly::Process(engine::Vector2 value, const engine::input::InputControl*) { return value; }

// Lets a binding set x and y by name; Process reads neither, so they leave the value alone.
void ScaleVector2MacOnly::DefineParameters(engine::input::InputParameters& parameters) {
    parameters.Add("x", x);
    parameters.Add("y", y);
}

void ScaleVector2MacOnly::Initialize() {
    engine::input::InputProcessors::Register<ScaleVector2MacOnly>("ScaleVector2MacOnly");
}

engine::Vector2 NativeMacMouseDeltaReplacer::Process(engine::Vector2 value, const engine::input::InputControl*) {
    return value;
}

void NativeMacMouseDeltaReplacer::Initialize() {
    engine::input::InputProcessors::Register<NativeMacMouseDeltaReplacer>("NativeMacMouseDeltaReplacer");
}

void RegisterInputProcessors() {
    DeltaTimeMultiplyProcessor::Initialize();
    ScaleVector2MacOnly::Initialize();
    NativeMacMouseDeltaReplacer::Initialize();
}

} // namespace Orvane::Input
