/*
 * Sets two lists of scene objects active or inactive from the user manager's verified state, at
 * wake, at enable and on each account status change while enabled.
 */
#include "vellora/ui/VLAuthenticationGameObjectController.h"

#include "engine/core/FieldCodecs.h"
#include "vellora/user/VelloraUserManager.h"

namespace Vellora::Common {

void VLAuthenticationGameObjectController::Reflect(engine::FieldVisitor& v) {
    v("listGameObjectsIfAuth", listGameObjectsIfAuth);
    v("listGameObjectsIfNonAuth", listGameObjectsIfNonAuth);
}

void VLAuthenticationGameObjectController::OnEnable() {
    VelloraUserManager::OnAccountStatusChangeEvent() +=
        {this, &VLAuthenticationGameObjectController::Refresh};
    // Catches up with changes raised while the component was not subscribed.
    Refresh();
}

void VLAuthenticationGameObjectController::OnDisable() {
    VelloraUserManager::OnAccountStatusChangeEvent() -=
        {this, &VLAuthenticationGameObjectController::Refresh};
}

void VLAuthenticationGameObjectController::Refresh() {
    // Instance creates the manager when none is live, so the result is used without a null check.
    bool verified = VelloraUserManager::Instance()->IsVerified();
    for (auto& go : listGameObjectsIfAuth)
        if (auto* g = go.Get()) g->SetActive(verified);
    for (auto& go : listGameObjectsIfNonAuth)
        if (auto* g = go.Get()) g->SetActive(!verified);
}

} // namespace Vellora::Common
