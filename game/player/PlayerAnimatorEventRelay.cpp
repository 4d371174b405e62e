/*
 * Passes each of three animation callbacks straight on to the animator controller or the effects
 * controller, and drops the call when the reference to that target yields nothing.
 */
#include "game/player/PlayerAnimatorEventRelay.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "game/player/PlayerAnimatorController.h"
#include "game/player/PlayerFxController.h"

namespace Orvane::Player {

void PlayerAnimatorEventRelay::OnFidgetAnimationEnd() {
    if (auto* c = controller.Get()) c->OnFidgetAnimationEnd();
}

void PlayerAnimatorEventRelay::OnFidgetAnimationCanStart() {
    if (auto* c = controller.Get()) c->OnFidgetAnimationCanStart();
}

void PlayerAnimatorEventRelay::OnPlayEatingFx() {
    if (auto* fx = fxController.Get()) fx->OnPlayEatingFx();
}

void PlayerAnimatorEventRelay::Reflect(engine::FieldVisitor& v) {
    v("controller", controller);
    v("fxController", fxController);
}

// The base class registers its methods first, then each handler is listed under a text name. The
// strings are separate from the C++ names, so renaming a handler leaves its registered name
// unchanged.
void PlayerAnimatorEventRelay::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("OnFidgetAnimationEnd", &PlayerAnimatorEventRelay::OnFidgetAnimationEnd);
    m("OnFidgetAnimationCanStart", &PlayerAnimatorEventRelay::OnFidgetAnimationCanStart);
    m("OnPlayEatingFx", &PlayerAnimatorEventRelay::OnPlayEatingFx);
}

} // namespace Orvane::Player
