#include "game/ui/HudPips.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "game/session/GameManager.h"

#include <algorithm>
#include <mutex>

namespace Orvane::UI {

void HudPipUiElement::Initialize(engine::Transform* target, bool forceSmall) {
    worldParent = engine::Ref<engine::Transform>(target);
    alwaysSmall = forceSmall;
}

void HudPipUiElement::Uninitialize() {
    if (alreadyUninitialized) return;
    alreadyUninitialized = true;
    engine::Object::Destroy(gameObject());
}

void HudPipUiElement::Reflect(engine::FieldVisitor& v) {
    v("offscreenDetectionBuffer", offscreenDetectionBuffer);
    v("showWhenTrackedObjectIsOnScreen", showWhenTrackedObjectIsOnScreen);
    v("onScreenVerticalOffset", onScreenVerticalOffset);
    v("distanceScalingMinDistance", distanceScalingMinDistance);
    v("distanceScalingMaxDistance", distanceScalingMaxDistance);
    v("scaleAtMinDistance", scaleAtMinDistance);
    v("scaleAtMaxDistance", scaleAtMaxDistance);
}

HudPipManager::RoomTaskPips& HudPipManager::ListOf(Map::RoomSO* room) {
    for (auto& list : activeTaskPips)
        if (list.room.Get() == room) return list;
    activeTaskPips.push_back({engine::Ref<Map::RoomSO>(room), {}});
    return activeTaskPips.back();
}

void HudPipManager::AddTaskPip(IHudPipable* thing) {
    HudPipManager* self = Instance();
    if (!self || !thing) return;
    Map::RoomSO* room = thing->PipRoomSO();
    if (!room || !thing->PipHudPipPrefab()) return;
    if (thing->PipIsEmergency() || thing->PipIsEmergent()) {
        GameManager* gm = GameManager::Instance();
        auto settings = gm ? gm->GetMissionSettings() : std::nullopt;
        if (!settings || !settings->ShowTaskPips()) return;
    }
    auto& pips = self->ListOf(room).pips;
    std::erase_if(pips, [](const TaskPip& p) { return !p.IsAlive(); });
    if (dynamic_cast<engine::Object*>(thing) && std::find(pips.begin(), pips.end(), thing) == pips.end())
        pips.emplace_back(thing);
    self->shouldRefreshPips = true;
}

void HudPipManager::RemoveTaskPip(IHudPipable* thing) {
    HudPipManager* self = Instance();
    if (!self || !thing) return;
    Map::RoomSO* room = thing->PipRoomSO();
    if (!room) return;
    auto& pips = self->ListOf(room).pips;
    std::erase_if(pips, [&](const TaskPip& p) { return !p.IsAlive() || p.UncheckedPtr() == thing; });
    self->shouldRefreshPips = true;
}

void HudPipManager::RegisterRoomPipTarget(Map::RoomSO* room, engine::Transform* pipTargetTransform) {
    HudPipManager* self = Instance();
    if (!self || !room) return;
    if (self->RoomPipTargetOf(room)) {
        engine::Debug::LogError("Room " + room->name() + " already has a pip target; the first one stays", self);
        return;
    }
    self->roomPipTargets.push_back({engine::Ref<Map::RoomSO>(room), engine::Ref<engine::Transform>(pipTargetTransform)});
}

std::vector<IHudPipable*> HudPipManager::TaskPipsIn(const Map::RoomSO* room) const {
    std::vector<IHudPipable*> out;
    for (const auto& list : activeTaskPips) {
        if (list.room.Get() != room) continue;
        for (const auto& p : list.pips)
            if (IHudPipable* thing = p.Get()) out.push_back(thing);
    }
    return out;
}

engine::Transform* HudPipManager::RoomPipTargetOf(const Map::RoomSO* room) const {
    for (const auto& t : roomPipTargets)
        if (t.room.Get() == room) return t.target.Get();
    return nullptr;
}

void HudPipManager::Reflect(engine::FieldVisitor& v) {
    v("returnToSeatsPipPrefab", returnToSeatsPipPrefab);
    v("cockpitRoom", cockpitRoom);
    v("returnToSeatsPipLocation", returnToSeatsPipLocation);
}

void HudPipManager::OnOnDestroy() {
    activeTaskPips.clear();
    roomPipTargets.clear();
}

} // namespace Orvane::UI

namespace Orvane::Map {

void OffscreenTaskRoomPipTarget::Reflect(engine::FieldVisitor& v) { v("room", room); }

void OffscreenTaskRoomPipTarget::Start() { UI::HudPipManager::RegisterRoomPipTarget(room.Get(), transform()); }

} // namespace Orvane::Map

namespace Orvane::UI {

void RegisterHudPipTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<HudPipUiElement>();
        engine::RegisterComponent<HudPipManager>();
        engine::RegisterComponent<Map::OffscreenTaskRoomPipTarget>();
    });
}

} // namespace Orvane::UI
