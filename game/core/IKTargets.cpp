/*
 * Hands the four limb targets to a field visitor, each under its member name.
 */
#include "game/core/IKTargets.h"

#include "engine/core/FieldCodecs.h"

namespace Orvane::Core {

void IKTargets::Reflect(engine::FieldVisitor& v) {
    v("leftHand", leftHand);
    v("rightHand", rightHand);
    v("leftFoot", leftFoot);
    v("rightFoot", rightFoot);
}

} // namespace Orvane::Core
