/*
 * Adds the errand stations' configuration assets and components to the engine's type registry in a
 * single call.
 */
#include "game/stations/errands/ErrandRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/errands/DeliverPackage.h"
#include "game/stations/errands/EnterInteractable.h"

namespace Orvane::Interactable {

void RegisterErrandTypes() {
    // Both configuration classes live at global scope, outside this namespace, which the leading
    // :: spells out.
    engine::RegisterAsset<::DeliverPackageTaskSO>();
    engine::RegisterAsset<::EnterInteractableTaskSO>();
    engine::RegisterComponent<DeliverPackageTaskComponent>();
    engine::RegisterComponent<DeliverPackagePickupComponent>();
    engine::RegisterComponent<DeliverPackageDropoffComponent>();
    engine::RegisterComponent<EnterInteractableTaskComponent>();
    engine::RegisterComponent<EnterInteractableTaskHubComponent>();
    engine::RegisterComponent<EnterInteractableTaskRemoteComponent>();
}

} // namespace Orvane::Interactable
