/*
 * Binds type names to the package delivery and entering classes through the engine's type
 * registry, assets first and then components. The entering components live in Orvane::Stations but
 * are registered under an Orvane::Interactable name, so each string stands on its own and can't be
 * derived from the C++ type; keep it when a class is moved or renamed.
 */
#include "game/stations/errands/ErrandRegistration.h"

#include "engine/assets/TypeRegistry.h"
#include "game/stations/errands/DeliverPackage.h"
#include "game/stations/errands/EnterInteractable.h"

namespace Orvane::Stations {

void RegisterErrandTypes() {
    engine::RegisterAsset<DeliverPackageTaskSO>("DeliverPackageTaskSO");
    engine::RegisterAsset<EnterInteractableTaskSO>("EnterInteractableTaskSO");
    engine::RegisterComponent<DeliverPackageTaskComponent>("Orvane::Interactable::DeliverPackageTaskComponent");
    engine::RegisterComponent<DeliverPackagePickupComponent>("Orvane::Interactable::DeliverPackagePickupComponent");
    engine::RegisterComponent<DeliverPackageDropoffComponent>("Orvane::Interactable::DeliverPackageDropoffComponent");
    engine::RegisterComponent<EnterInteractableTaskComponent>("Orvane::Interactable::EnterInteractableTaskComponent");
    engine::RegisterComponent<EnterInteractableTaskHubComponent>("Orvane::Interactable::EnterInteractableTaskHubComponent");
    engine::RegisterComponent<EnterInteractableTaskRemoteComponent>("Orvane::Interactable::EnterInteractableTaskRemoteComponent");
}

} // namespace Orvane::Stations
