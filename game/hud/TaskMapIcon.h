#pragma once
// A marker over a task station for a top-down map: it sits above the station and looks
// straight down.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "game/interactable/Interactable.h"

namespace Orvane::Hud {

class TaskMapIcon : public engine::Behaviour {
    ENGINE_COMPONENT(TaskMapIcon)
public:
    engine::Ref<engine::Transform> target;
    engine::Ref<Interactable::Interactable> task;
    engine::Vector3 offset;

    void Init(Interactable::Interactable* taskStation);
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Hud
