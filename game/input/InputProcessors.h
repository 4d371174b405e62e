#pragma once
// The game's own value processors, named by the bindings of its action set. Register()
// runs once per process before the first scene loads (a start-up hook of RegisterInputTypes).
#include "engine/input/InputProcessor.h"

namespace Orvane::Input {

// Multiplies by the network tick's delta time while the input manager pumps per tick,
// else by the unscaled frame time: a hat switch scaled by 180 turns 180 units a second.
class DeltaTimeMultiplyProcessor : public engine::input::InputProcessorT<engine::Vector2> {
public:
    engine::Vector2 Process(engine::Vector2 value, const engine::input::InputControl* control) override;
    static void Initialize();
};

// Scales only on desktop Apple systems, which this program does not run on: passes through.
class ScaleVector2MacOnly : public engine::input::InputProcessorT<engine::Vector2> {
public:
    float x = 1.0f;
    float y = 1.0f;
    engine::Vector2 Process(engine::Vector2 value, const engine::input::InputControl* control) override;
    void DefineParameters(engine::input::InputParameters& parameters) override;
    static void Initialize();
};

// Registered for bindings that may name it; passes its value through here.
class NativeMacMouseDeltaReplacer : public engine::input::InputProcessorT<engine::Vector2> {
public:
    engine::Vector2 Process(engine::Vector2 value, const engine::input::InputControl* control) override;
    static void Initialize();
};

// Registers the three ("DeltaTimeMultiply", "ScaleVector2MacOnly", "NativeMacMouseDeltaReplacer").
void RegisterInputProcessors();

} // namespace Orvane::Input
