/*
 * Keeps the account root and the two network events in one record per world. The root enters that
 * record when it wakes and leaves it when destroyed, and the down and up notifications invoke the
 * events held beside it.
 */
#include "game/managers/PublisherAccount.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Ref.h"
#include "engine/core/WorldLocal.h"

namespace Vellora {

namespace {
struct Statics {
    engine::Ref<VLManager> instance;
    engine::Event<> down;
    engine::Event<> up;
};
Statics& S() { return engine::WorldStatic<Statics>(); }
} // namespace

VLManager* VLManager::Instance() { return S().instance.Get(); }

void VLManager::Reflect(engine::FieldVisitor& v) {
    Behaviour::Reflect(v);
    v("issueLocalToken", issueLocalToken);
}

void VLManager::Awake() {
    S().instance = this;
    // A token that is already set is kept; the local one fills an empty slot.
    if (issueLocalToken && userManager.currentAuthToken.empty()) userManager.currentAuthToken = "local";
}

void VLManager::OnDestroy() {
    // A root that woke later has taken the slot over, so the destruction of an older one must
    // leave it alone.
    if (S().instance.UncheckedPtr() == this) S().instance = nullptr;
}

void NetworkingEvents::NetworkDidGoDown() {
    if (!S().down.IsEmpty()) S().down.Invoke();
}
void NetworkingEvents::NetworkDidGoUp() {
    if (!S().up.IsEmpty()) S().up.Invoke();
}
engine::Event<>& NetworkingEvents::OnNetworkWentDown() { return S().down; }
engine::Event<>& NetworkingEvents::OnNetworkWentUp() { return S().up; }

} // namespace Vellora
