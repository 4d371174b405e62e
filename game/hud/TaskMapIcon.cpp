/*
 * Places a map marker once, when Init is given its task station; nothing here moves it afterwards.
 */
#include "game/hud/TaskMapIcon.h"

#include "engine/core/FieldCodecs.h"
#include "engine/math/Quaternion.h"

namespace Orvane::Hud {

void TaskMapIcon::Init(Interactable::Interactable* taskStation) {
    task = taskStation;
    target = taskStation ? taskStation->transform() : nullptr;
    // Without a station both references are cleared, and the marker stays where it was.
    if (!taskStation) return;
    transform()->SetPosition(taskStation->transform()->position() + offset);
    transform()->SetRotation(engine::Quaternion::LookRotation(engine::Vector3::down, engine::Vector3::forward));
}

void TaskMapIcon::Reflect(engine::FieldVisitor& v) {
    v("target", target);
    v("task", task);
    v("offset", offset);
}

} // namespace Orvane::Hud
