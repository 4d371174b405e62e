#pragma once
// The tutorial's debug control: in a debug run F8 skips to the next state, a stuck one too
// (a state whose routine failed stays where it is). Other runs ignore the key.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"

namespace Orvane::Tutorial {

class TutorialStateManager;

class TutorialDebugControls : public engine::Behaviour {
    ENGINE_COMPONENT(TutorialDebugControls)
public:
    engine::Ref<TutorialStateManager> manager;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Update() override;
};

} // namespace Orvane::Tutorial
