#pragma once
// Sits on the ape's animated model, where its clips fire their events, and hands them to the
// avatar's animator bridge and effects.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Orvane::Player {
class PlayerAnimatorController;
} // namespace Orvane::Player
namespace Orvane::Player {

class PlayerFxController;

class PlayerAnimatorEventRelay : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerAnimatorEventRelay)
public:
    engine::Ref<PlayerAnimatorController> controller;
    engine::Ref<PlayerFxController> fxController;

    void OnFidgetAnimationEnd();
    void OnFidgetAnimationCanStart();
    void OnPlayEatingFx();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

} // namespace Orvane::Player
