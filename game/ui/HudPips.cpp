/*
 * Drives the HUD markers that point a player at rooms, tasks and help requests. Things that want a
 * marker are stored per room by static calls on the manager, which set a refresh flag; the
 * manager's Update also sets it when the local player's room or seat changes or a landing or
 * pregame begins, then destroys the displayed pips and builds new ones. Other rooms share one
 * summary pip each, while things in the player's own room get individual pips. Each pip announces
 * itself through an event when enabled and disabled, and Reposition places it from the camera and
 * rects its caller passes in. Room targets must be registered before a room pip can be shown for
 * them.
 */
#include "game/ui/HudPips.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/base/Exceptions.h"
#include "engine/core/Application.h"
#include "engine/core/EventListFields.h"
#include "engine/core/Instantiate.h"
#include "engine/render/Camera.h"
#include "engine/text/Format.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "framework/safearea/SafeAreaUtility.h"
#include "game/core/CrewHue.h"
#include "game/core/IRoomOccupant.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/mission/PlayStateBehaviour.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/mission/PregameStateBehaviour.h"
#include "game/utilities/EventManager.h"
#include "game/utilities/MathUtils.h"
#include "game/utilities/NetworkExtensions.h"

#include <any>
#include <cmath>

#include <algorithm>
#include <mutex>

namespace Orvane::UI {

// Until this has supplied a target that is still alive, Reposition returns without moving the pip.
// With forceSmall the pip keeps scaleAtMaxDistance however near the player is.
void HudPipUiElement::Initialize(engine::Transform* target, bool forceSmall) {
    worldParent = engine::Ref<engine::Transform>(target);
    alwaysSmall = forceSmall;
}

// The flag is set before the quit check, so a second call does nothing whichever way the first one
// ended. While the application quits, the object is left for the shutdown to remove.
void HudPipUiElement::Uninitialize() {
    if (alreadyUninitialized) return;
    alreadyUninitialized = true;
    if (engine::Application::isQuitting()) return;
    try {
        if (auto* go = gameObject()) engine::Object::Destroy(go);
    } catch (const std::exception&) {
        // Already on its way out with its scene.
    }
}

// The payload holds a Ref to the base class even when the pip is a derived type, so a listener has
// to any_cast to exactly engine::Ref<HudPipUiElement>.
void HudPipUiElement::Register() {
    registered = true;
    Utilities::EventManager::TriggerEvent(RegisterEventKey, std::any(engine::Ref<HudPipUiElement>(this)));
}

// Both OnDisable and OnDestroy come here. The flag lets the first call raise the event and keeps
// the second silent, so listeners hear one removal per registration. It is cleared before the
// event goes out, so a listener that causes another Unregister does not loop.
void HudPipUiElement::Unregister() {
    if (!registered) return;
    registered = false;
    Utilities::EventManager::TriggerEvent(UnregisterEventKey, std::any(engine::Ref<HudPipUiElement>(this)));
}

// A rect assigned beforehand is kept; the lookup on the pip's own object is the fallback.
void HudPipUiElement::Awake() {
    if (!rectTransform.IsAlive()) rectTransform = engine::ui::RectTransform::Of(this);
}

void HudPipUiElement::OnEnable() { Register(); }
void HudPipUiElement::OnDisable() { Unregister(); }
void HudPipUiElement::OnDestroy() { Unregister(); }

// Decides in screen units whether the target is in view, then either places the pip over it or
// pushes it to the canvas border with the carrot turned towards the target. Does nothing when the
// target or the pip's own rect is gone. Without a playerPosition the pip takes its far-distance
// scale.
void HudPipUiElement::Reposition(const engine::render::Camera& cam, const engine::ui::RectTransform& screenRectTransform,
    const engine::ui::RectTransform& canvasRectTransform, std::optional<engine::Vector3> playerPosition) {
    engine::Transform* tracked = worldParent.Get();
    engine::ui::RectTransform* rect = rectTransform.Get();
    if (!tracked || !rect) return;
    const engine::Vector2 screen = screenRectTransform.rect().size();
    const engine::Vector2 canvas = canvasRectTransform.rect().size();
    const float W = screen.x, H = screen.y, CW = canvas.x, CH = canvas.y;
    // On very wide screens the in-view area is narrower than the screen. Were the cap 2, a screen
    // 3000 by 1000 would give a half width of 1000 instead of 1500.
    const float halfWidth = std::min(W, H * KestrumGames::UI::Common::SafeAreaUtility::kMaxSupportedAspectRatio) / 2;
    const float halfHeight = H / 2;

    engine::Vector3 viewport = cam.WorldToViewportPoint(tracked->position());
    if (viewport.z < 0) {
        viewport.x = -viewport.x;
        viewport.y = -viewport.y;
    }
    // Viewport coordinates run from 0 to 1 from a corner; this moves the origin to the centre.
    // With W = 1920, a viewport x of 0.75 becomes 1440 - 960 = 480.
    const float px = W * viewport.x - W / 2, py = H * viewport.y - H / 2;
    // The buffer shrinks the in-view area on all four sides, so a pip moves to the border before
    // its target has fully left. With a half width of 960 and a buffer of 50, a target at px = 920
    // already counts as off screen because the limit is 910.
    const float buffer = offscreenDetectionBuffer;
    const bool onScreen = px > -(halfWidth - buffer) && px < halfWidth - buffer && py > -(halfHeight - buffer) &&
                          py < halfHeight - buffer;
    if (!onScreen) {
        // The border position is worked out in canvas units, since it is compared with the canvas
        // edges below.
        const float cx = CW * viewport.x - CW / 2, cy = CH * viewport.y - CH / 2;
        const float angle = std::atan2(cy, cx);
        // Follows the line from the centre to the target until it meets the left or right edge. On
        // a 1920 by 1080 canvas, a target at (1200, 300) has a slope of 0.25, so the pip lands at
        // (960, 240).
        float X = cx > 0 ? CW / 2 : -CW / 2;
        float Y = X * std::tan(angle);
        // A steep line leaves through the top or bottom first, so Y is pinned there and X is
        // solved from the same slope. On a 1920 by 1080 canvas, a target at (500, 1000) has a
        // slope of 2; Y would be 1920, so the pip goes to (270, 540).
        if (Y > CH / 2) {
            Y = CH / 2;
            X = (CH / 2) / std::tan(angle);
        } else if (Y < -CH / 2) {
            Y = -CH / 2;
            X = (-CH / 2) / std::tan(angle);
        }
        rect->SetAnchoredPosition({X, Y});
        // The angle is converted from radians to degrees. The extra 90 makes straight down, at -90
        // degrees, the unrotated pose, which is also the pose used when the target is in view;
        // straight right gives 90.
        if (auto* carrot = carrotTransform.Get())
            carrot->transform()->SetLocalRotation(engine::Quaternion::Euler(0, 0, angle * 57.29578f + 90));
    } else {
        if (auto* carrot = carrotTransform.Get()) carrot->transform()->SetLocalRotation(engine::Quaternion::identity);
        // A pip that must not cover a visible target is parked a full canvas width and height from
        // its anchor. Deactivating it instead would run OnDisable and announce its removal.
        rect->SetAnchoredPosition(showWhenTrackedObjectIsOnScreen ? engine::Vector2(px, py + onScreenVerticalOffset)
                                                                  : engine::Vector2(CW, CH));
    }
    float scale = scaleAtMaxDistance;
    if (!alwaysSmall && playerPosition)
        scale = Utilities::MathUtils::MapToRangeClamped(engine::Vector3::Distance(*playerPosition, tracked->position()),
            distanceScalingMinDistance, distanceScalingMaxDistance, scaleAtMinDistance, scaleAtMaxDistance);
    rect->transform()->SetLocalScale({scale, scale, scale});
}

// The tracked target and the force-small choice are left out because Initialize sets them at run
// time.
void HudPipUiElement::Reflect(engine::FieldVisitor& v) {
    v("rectTransform", rectTransform);
    v("carrotTransform", carrotTransform);
    v("offscreenDetectionBuffer", offscreenDetectionBuffer);
    v("showWhenTrackedObjectIsOnScreen", showWhenTrackedObjectIsOnScreen);
    v("onScreenVerticalOffset", onScreenVerticalOffset);
    v("distanceScalingMinDistance", distanceScalingMinDistance);
    v("distanceScalingMaxDistance", distanceScalingMaxDistance);
    v("scaleAtMinDistance", scaleAtMinDistance);
    v("scaleAtMaxDistance", scaleAtMaxDistance);
}

// ---- room and help pips

engine::Color PlayerTint(engine::Color filter, float playerColorHueInDegrees) {
    float h = 0, sat = 0, val = 0;
    engine::Color::RGBToHSV(filter, h, sat, val);
    engine::Color tint = engine::Color::HSVToRGB(playerColorHueInDegrees / 360.0f, sat, val, true);
    tint.a = 1;
    return tint;
}

void ExternalHudPipPlayerNameplateUiElement::InitializePlayerInfo(const std::string& playerName,
    float playerColorHueInDegrees) {
    if (auto* label = playerNameLabel.Get()) label->SetPlainText(playerName);
    if (auto* plate = playerNameplate.Get()) plate->SetColor(PlayerTint(playerColorFilter, playerColorHueInDegrees));
}

void ExternalHudPipPlayerNameplateUiElement::Reflect(engine::FieldVisitor& v) {
    v("playerNameLabel", playerNameLabel);
    v("playerNameplate", playerNameplate);
    v("playerColorFilter", playerColorFilter);
}

// Raises one event from each pair, so every visual group is told to show or hide whatever state
// the prefab was saved in. Names are appended and earlier ones are not removed, so call it once on
// a fresh pip, as the manager does.
void ExternalHudPipUiElement::SetPipInfo(bool representsEmergencies, bool representsEmergentTask,
    bool representsHelpRequests, RelativeRoomLocation relativeRoomLocation,
    const std::vector<engine::net::PlayerRef>& requestingPlayers) {
    // An emergency outranks an emergent task: when both are present, the emergent visuals are told
    // to hide.
    if (representsEmergencies) {
        onDoesntRepresentOnlyNormalPips.Invoke();
        onRepresentsEmergency.Invoke();
        onDoesntRepresentEmergentTask.Invoke();
    } else if (representsEmergentTask) {
        onDoesntRepresentOnlyNormalPips.Invoke();
        onDoesntRepresentEmergency.Invoke();
        onRepresentsEmergentTask.Invoke();
    } else {
        onRepresentsOnlyNormalPips.Invoke();
        onDoesntRepresentEmergency.Invoke();
        onDoesntRepresentEmergentTask.Invoke();
    }
    // Help requests are independent of the choice above and can appear with any of the three. A
    // pip lacking the name list or the name prefab is shown as having no help request.
    if (representsHelpRequests && playerNameListRoot.IsAlive() && playerNameItemPrefab.IsAlive()) {
        for (engine::net::PlayerRef player : requestingPlayers) AddPlayerNameToPip(player);
        // The names just added change the size of the list, so its layout has to be worked out
        // again.
        if (auto* rect = engine::ui::RectTransform::Of(playerNameListRoot->gameObject()))
            engine::ui::LayoutRebuilder::MarkLayoutForRebuild(rect);
        onRepresentsHelpRequest.Invoke();
    } else {
        onDoesntRepresentHelpRequest.Invoke();
    }
    switch (relativeRoomLocation) {
    case RelativeRoomLocation::Downstairs: onRoomIsDownstairs.Invoke(); break;
    case RelativeRoomLocation::Upstairs: onRoomIsUpstairs.Invoke(); break;
    case RelativeRoomLocation::SameFloor: onRoomIsSameFloor.Invoke(); break;
    default: throw engine::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.",
                                                       "relativeRoomLocation");
    }
}

// The caller must have checked that the list root and the name prefab are alive. A player without
// registry data or a crew hue is left out of the list, while the pip still shows its help request.
void ExternalHudPipUiElement::AddPlayerNameToPip(engine::net::PlayerRef player) {
    auto* registry = Managers::PlayerRegistryManager::Instance();
    auto* data = registry ? registry->GetPlayerData(player) : nullptr;
    const std::optional<float> hue = Core::CrewHueOf(player);
    if (!data || !hue) return;
    auto* plate = engine::Instantiate(playerNameItemPrefab.Get(), playerNameListRoot.Get());
    if (!plate) return;
    // Makes the copy visible even when the item it was copied from is kept inactive.
    plate->gameObject()->SetActive(true);
    plate->InitializePlayerInfo(data->Nickname.Get().ToString(), *hue);
}

// The base call has to stay, or the placement and scaling fields would not reach the visitor.
void ExternalHudPipUiElement::Reflect(engine::FieldVisitor& v) {
    HudPipUiElement::Reflect(v);
    v("onRoomIsUpstairs", onRoomIsUpstairs);
    v("onRoomIsSameFloor", onRoomIsSameFloor);
    v("onRoomIsDownstairs", onRoomIsDownstairs);
    v("onRepresentsOnlyNormalPips", onRepresentsOnlyNormalPips);
    v("onDoesntRepresentOnlyNormalPips", onDoesntRepresentOnlyNormalPips);
    v("onRepresentsEmergency", onRepresentsEmergency);
    v("onDoesntRepresentEmergency", onDoesntRepresentEmergency);
    v("onRepresentsEmergentTask", onRepresentsEmergentTask);
    v("onDoesntRepresentEmergentTask", onDoesntRepresentEmergentTask);
    v("playerNameListRoot", playerNameListRoot);
    v("playerNameItemPrefab", playerNameItemPrefab);
    v("onRepresentsHelpRequest", onRepresentsHelpRequest);
    v("onDoesntRepresentHelpRequest", onDoesntRepresentHelpRequest);
}

// The tint is computed once and shared by all elements; those that are no longer alive are passed
// over.
void HelpHudPipUiElement::InitializePlayerInfo(const std::string& playerName, float playerColorHueInDegrees) {
    if (auto* label = playerNameLabel.Get()) label->SetPlainText(playerName);
    const engine::Color tint = PlayerTint(playerColorFilter, playerColorHueInDegrees);
    for (const auto& element : playerColorElements)
        if (auto* graphic = element.Get()) graphic->SetColor(tint);
}

void HelpHudPipUiElement::Reflect(engine::FieldVisitor& v) {
    HudPipUiElement::Reflect(v);
    v("playerNameLabel", playerNameLabel);
    v("playerColorFilter", playerColorFilter);
    v("playerColorElements", playerColorElements);
}

// Finds the room's list or appends an empty one, so it does not return null. The result refers
// into a vector: a later call that appends can invalidate it, so don't hold it across another
// ListOf call. Empty lists may remain and the rebuild skips them.
HudPipManager::RoomTaskPips& HudPipManager::ListOf(Map::RoomSO* room) {
    for (auto& list : activeTaskPips)
        if (list.room.Get() == room) return list;
    activeTaskPips.push_back({engine::Ref<Map::RoomSO>(room), {}});
    return activeTaskPips.back();
}

// Stores the thing under its current room and leaves the drawing to the next Update, so several
// additions in one frame cost a single rebuild. Without a manager, a room or a prefab the request
// is dropped, not queued.
void HudPipManager::AddTaskPip(Core::IHudPipable* thing) {
    HudPipManager* self = Instance();
    if (!self || !thing) return;
    Map::RoomSO* room = thing->PipRoomSO();
    if (!room || !thing->PipHudPipPrefab()) return;
    // Emergencies and emergent tasks need the mission's consent, and missing settings count as a
    // refusal. The check happens on adding, so a later change of settings does not bring back
    // something refused here.
    if (thing->PipIsEmergency() || thing->PipIsEmergent()) {
        Session::GameManager* gm = Session::GameManager::Instance();
        auto settings = gm ? gm->GetMissionSettings() : std::nullopt;
        if (!settings || !settings->ShowTaskPips()) return;
    }
    auto& pips = self->ListOf(room).pips;
    // Dead entries go first, so the duplicate search below compares against living things.
    std::erase_if(pips, [](const TaskPip& p) { return !p.IsAlive(); });
    // Things that are not engine objects are ignored, and adding the same thing twice keeps one
    // entry.
    if (dynamic_cast<engine::Object*>(thing) && std::find(pips.begin(), pips.end(), thing) == pips.end())
        pips.emplace_back(thing);
    self->shouldRefreshPips = true;
}

// Searches the list of the room the thing reports now, so it must still report the room it was
// added under. The entry is matched by address, and dead entries in that list are dropped along
// the way.
void HudPipManager::RemoveTaskPip(Core::IHudPipable* thing) {
    HudPipManager* self = Instance();
    if (!self || !thing) return;
    Map::RoomSO* room = thing->PipRoomSO();
    if (!room) return;
    auto& pips = self->ListOf(room).pips;
    std::erase_if(pips, [&](const TaskPip& p) { return !p.IsAlive() || p.UncheckedPtr() == thing; });
    self->shouldRefreshPips = true;
}

// While a room's first target is alive, a second registration is logged and ignored.
void HudPipManager::RegisterRoomPipTarget(Map::RoomSO* room, engine::Transform* pipTargetTransform) {
    HudPipManager* self = Instance();
    if (!self || !room) return;
    if (self->RoomPipTargetOf(room)) {
        engine::Debug::LogError("Room " + room->name() + " already has a pip target; the first one stays", self);
        return;
    }
    self->roomPipTargets.push_back({engine::Ref<Map::RoomSO>(room), engine::Ref<engine::Transform>(pipTargetTransform)});
}

// Returns raw pointers to the things alive at this moment; use them at once and don't store them.
std::vector<Core::IHudPipable*> HudPipManager::TaskPipsIn(const Map::RoomSO* room) const {
    std::vector<Core::IHudPipable*> out;
    for (const auto& list : activeTaskPips) {
        if (list.room.Get() != room) continue;
        for (const auto& p : list.pips)
            if (Core::IHudPipable* thing = p.Get()) out.push_back(thing);
    }
    return out;
}

engine::Transform* HudPipManager::RoomPipTargetOf(const Map::RoomSO* room) const {
    for (const auto& t : roomPipTargets)
        if (t.room.Get() == room) return t.target.Get();
    return nullptr;
}

// ---- the rebuild

void HudPipManager::Update() {
    // With no current room the last known one is kept, so pips don't flicker while the player is
    // between rooms.
    if (Map::RoomSO* room = Core::LocalPlayerCurrentRoom()) {
        if (room != localPlayerLocation.Get()) shouldRefreshPips = true;
        localPlayerLocation = room;
    }
    auto* gm = Session::GameManager::Instance();
    auto* machine = gm ? Mission::MatchMachine(gm) : nullptr;
    auto* state = machine ? machine->ActiveState() : nullptr;
    PlayerNetworkData* local = PlayerNetworkData::Local();
    const bool localValid = Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(local);
    auto* play = dynamic_cast<Mission::PlayStateBehaviour*>(state);
    const bool landing = play && play->HasLandingStarted();
    const bool pregame = dynamic_cast<Mission::PregameStateBehaviour*>(state) && localValid;
    // Tests for the moment a landing or pregame starts, so it has to run before the two flags are
    // overwritten below.
    if ((landing && !isInLandingSequence) || (pregame && !isInPregame)) shouldRefreshPips = true;
    isInLandingSequence = landing;
    isInPregame = pregame;
    // The validity test must come first, because it keeps IsReady from being read on a missing or
    // unloading player.
    const bool seated = localValid && local->IsReady.Get();
    if (seated != wasLocalPlayerSeated) shouldRefreshPips = true;
    wasLocalPlayerSeated = seated;
    if (!shouldRefreshPips) return;
    RefreshDisplayedPips();
    shouldRefreshPips = false;
}

// Records each new pip in displayedHudElements, which is how the next rebuild finds and destroys
// it; a pip created elsewhere would stay behind. Returns null when there is no template or the
// copy fails.
HudPipUiElement* HudPipManager::CreatePip(HudPipUiElement* pipTemplate, engine::Transform* target, bool forceSmall) {
    if (!pipTemplate) return nullptr;
    auto* pip = engine::Instantiate(pipTemplate);
    if (!pip) return nullptr;
    pip->Initialize(target, forceSmall);
    displayedHudElements.emplace_back(pip);
    return pip;
}

void HudPipManager::ClearDisplayedPips() {
    for (auto& element : displayedHudElements)
        if (auto* pip = element.Get()) pip->Uninitialize();
    displayedHudElements.clear();
}

// Starts from nothing each time, so no pip has to be matched with its earlier self.
void HudPipManager::RefreshDisplayedPips() {
    ClearDisplayedPips();
    Map::RoomSO* here = localPlayerLocation.Get();
    // During a landing or pregame the task pips give way to one hint: go to the cockpit or, once
    // there, sit down.
    if (isInLandingSequence || isInPregame) {
        engine::Transform* cockpitTarget = RoomPipTargetOf(cockpitRoom.Get());
        PlayerNetworkData* local = PlayerNetworkData::Local();
        // An unknown location counts as being outside the cockpit. If the cockpit has no target,
        // an unseated player gets the seat hint instead.
        if (here != cockpitRoom.Get() && cockpitTarget) {
            if (auto* pip = dynamic_cast<ExternalHudPipUiElement*>(CreatePip(roomPipPrefab.Get(), cockpitTarget, true)))
                pip->SetPipInfo(false, false, false, ExternalHudPipUiElement::RelativeRoomLocation::Upstairs, {});
        } else if (Extensions::NetworkBehaviourExtensions::IsValidAndNotUnloading(local) && !local->IsReady.Get()) {
            CreatePip(returnToSeatsPipPrefab.Get(), returnToSeatsPipLocation.Get(), false);
        }
        return;
    }
    // CreatePip raises the registration event inside this loop, so nothing listening may add or
    // remove task pips in response: that could alter the lists being walked.
    for (auto& list : activeTaskPips) {
        Map::RoomSO* room = list.room.Get();
        std::erase_if(list.pips, [](const TaskPip& p) { return !p.IsAlive(); });
        // The player's own room is skipped because its things get individual pips below.
        if (!room || room == here || list.pips.empty()) continue;
        engine::Transform* target = RoomPipTargetOf(room);
        if (!target) {
            engine::Debug::LogError(engine::Format(
                "Room {0} has not registered a pip target! Add an OffscreenTaskRoomPipTarget to the scene.", room->name()), this);
            continue;
        }
        auto* pip = dynamic_cast<ExternalHudPipUiElement*>(CreatePip(roomPipPrefab.Get(), target, true));
        if (!pip) continue;
        // Stays SameFloor when the player's room is unknown. From floor 1, a room on floor 0 is
        // Downstairs and one on floor 2 is Upstairs.
        auto location = ExternalHudPipUiElement::RelativeRoomLocation::SameFloor;
        if (here && room->floorNumber < here->floorNumber) location = ExternalHudPipUiElement::RelativeRoomLocation::Downstairs;
        else if (here && room->floorNumber > here->floorNumber) location = ExternalHudPipUiElement::RelativeRoomLocation::Upstairs;
        // One pip stands for the whole room, so a single emergency among several ordinary tasks
        // marks it as an emergency.
        bool emergencies = false, emergent = false, help = false;
        std::vector<engine::net::PlayerRef> requesters;
        for (const auto& held : list.pips) {
            Core::IHudPipable* thing = held.Get();
            if (!thing) continue;
            emergencies = emergencies || thing->PipIsEmergency();
            emergent = emergent || thing->PipIsEmergent();
            if (thing->PipIsHelpRequest()) {
                help = true;
                // A help request that cannot name its player still marks the room, but adds no
                // name.
                if (auto* request = dynamic_cast<IHudHelpRequestPip*>(thing)) requesters.push_back(request->RequestingPlayer());
            }
        }
        pip->SetPipInfo(emergencies, emergent, help, location, requesters);
    }
    if (!here) return;
    for (Core::IHudPipable* thing : TaskPipsIn(here)) {
        // Things in the same room use their own prefab and are not forced small, so they scale
        // with distance.
        HudPipUiElement* pip = CreatePip(thing->PipHudPipPrefab(), thing->PipRoot(), false);
        auto* helpPip = dynamic_cast<HelpHudPipUiElement*>(pip);
        auto* request = dynamic_cast<IHudHelpRequestPip*>(thing);
        // Name and colour need both a help request that knows its player and a prefab of the help
        // type; otherwise the pip stays as the prefab defines it.
        if (thing->PipIsHelpRequest() && helpPip && request)
            helpPip->InitializePlayerInfo(request->PlayerName(), request->PlayerColorHueInDegrees());
    }
}

// The pip lists and room targets are left out, as they are filled at run time.
void HudPipManager::Reflect(engine::FieldVisitor& v) {
    v("roomPipPrefab", roomPipPrefab);
    v("returnToSeatsPipPrefab", returnToSeatsPipPrefab);
    v("cockpitRoom", cockpitRoom);
    v("returnToSeatsPipLocation", returnToSeatsPipLocation);
}

// Displayed pips are separate objects, so they are destroyed explicitly before the lists are
// emptied.
void HudPipManager::OnOnDestroy() {
    ClearDisplayedPips();
    activeTaskPips.clear();
    roomPipTargets.clear();
}

} // namespace Orvane::UI

namespace Orvane::UI {

void OffscreenTaskRoomPipTarget::Reflect(engine::FieldVisitor& v) { v("room", room); }

// The manager has to exist by now: without an instance the registration is dropped and not tried
// again.
void OffscreenTaskRoomPipTarget::Start() { HudPipManager::RegisterRoomPipTarget(room.Get(), transform()); }

} // namespace Orvane::UI

namespace Orvane::UI {

// Later calls do nothing, so several start-up paths may call it.
void RegisterHudPipTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterComponent<HudPipUiElement>();
        engine::RegisterComponent<ExternalHudPipUiElement>();
        engine::RegisterComponent<HelpHudPipUiElement>();
        engine::RegisterComponent<ExternalHudPipPlayerNameplateUiElement>();
        engine::RegisterComponent<HudPipManager>();
        // Registered under an explicit name in Orvane::Map although the class lives in Orvane::UI.
        // Renaming or moving the class does not change this string, and whatever looks the type up
        // by name depends on it.
        engine::RegisterComponent<OffscreenTaskRoomPipTarget>("Orvane::Map::OffscreenTaskRoomPipTarget");
    });
}

} // namespace Orvane::UI
