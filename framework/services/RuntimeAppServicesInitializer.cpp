#include "framework/services/RuntimeAppServicesInitializer.h"

#include "engine/assets/TypeRegistry.h"
#include "framework/services/AppServices.h"
#include "framework/services/DynamicServiceRegistry.h"

namespace KestrumGames::Services {

void RuntimeAppServicesInitializer::OnEnable() { AppServices::SetInstance(std::make_shared<DynamicServiceRegistry>()); }

// Services go through their own handles; the reset only withdraws the registry.
void RuntimeAppServicesInitializer::OnDisable() { AppServices::Reset(); }

void RegisterServicesTypes() { engine::RegisterComponent<RuntimeAppServicesInitializer>(); }

} // namespace KestrumGames::Services
