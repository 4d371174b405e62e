#pragma once
// Publishes a fresh registry while it is enabled and withdraws it when disabled.
#include "engine/core/Behaviour.h"

namespace KestrumGames::Services {

class RuntimeAppServicesInitializer : public engine::Behaviour {
    ENGINE_COMPONENT(RuntimeAppServicesInitializer)

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Registers the library's component types by name, for content scenes.
void RegisterServicesTypes();

} // namespace KestrumGames::Services
