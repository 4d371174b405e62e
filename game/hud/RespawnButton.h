#pragma once
// The pause menu's respawn: asks first, and the confirmation can only be pressed after 3 s;
// then the local ape warps back to its spawn point.
#include "engine/core/Behaviour.h"

namespace Vellora::Common {

class RespawnButton : public engine::Behaviour {
    ENGINE_COMPONENT(RespawnButton)
public:
    static constexpr float kConfirmDelaySeconds = 3.0f;

    void Respawn();

    void Methods(engine::MethodList& m) override;
};

} // namespace Vellora::Common
