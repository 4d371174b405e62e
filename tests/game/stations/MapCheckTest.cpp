// The shipped map as a place a player meets: what the hands can use is where the aim looks and
// shows a body, what looks solid is solid and what is solid shows, the controls a station is
// worked with are framed by its focus camera, and every screen faces the one who reads it.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/LayerMask.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/rig/VirtualCamera.h"
#include "engine/ui/Canvas.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/InteractableControls.h"
#include "game/interactable/InteractableInputComponent.h"
#include "game/interactable/InteractableWheel.h"
#include "game/interactable/IPlayerTargetable.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/stations/cargo/ArrangeCargo.h"
#include "game/stations/hazards/ClearItemsTaskComponent.h"
#include "game/stations/repair/CoverPanelScrewComponent.h"
#include "game/ship/RoomEnvironmentProcessor.h"
#include "game/ship/RoomLockedConditionalObject.h"
#include "game/stations/botany/WaterPlants.h"
#include "game/stations/surgery/SurgeryTask.h"
#include "game/stations/surgery/SurgeryTools.h"
#include "tests/support/game/ShippedMapFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using Orvane::Interactable::IPlayerTargetable;
using Orvane::Interactable::InteractableInputComponent;

namespace {

std::string PathOf(const engine::GameObject* go) {
    std::string path = go->name();
    for (const engine::GameObject* p = go->parentObject(); p; p = p->parentObject()) path = p->name() + "/" + path;
    return path;
}

std::string Listed(const std::vector<std::string>& problems) {
    std::string all;
    for (const auto& p : problems) all += "\n  " + p;
    return all;
}

template <class T>
std::vector<T*> All(bool includeInactive) {
    std::vector<T*> out;
    for (auto* root : engine::World::Require().RootObjects())
        for (auto* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

bool Drawn(const engine::render::Renderer* r) {
    if (!r->enabled() || r->forceRenderingOff || !r->gameObject()->activeInHierarchy()) return false;
    if (auto* mesh = dynamic_cast<const engine::render::MeshRenderer*>(r)) {
        auto* filter = mesh->gameObject()->GetComponent<engine::render::MeshFilter>();
        return filter && filter->sharedMesh;
    }
    return true;
}

// A collider that stops a walking ape: solid, live, on a layer that meets the ape's.
bool Blocks(const engine::physics::Collider* c) {
    static const int player = engine::LayerMask::NameToLayer("Player");
    return c->enabled() && !c->isTrigger() && c->gameObject()->activeInHierarchy() &&
           !(c->excludeLayers().value & (1 << player)) &&
           !engine::physics::Physics::GetIgnoreLayerCollision(c->gameObject()->layer, player);
}

// The collider a control is pressed on with the cursor, if it has one.
engine::physics::Collider* PressedAt(InteractableInputComponent* control) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    if (auto* b = dynamic_cast<InteractableButtonComponent*>(control)) return b->collider.Get();
    if (auto* j = dynamic_cast<InteractableJoystickComponent*>(control)) return j->collider.Get();
    if (auto* k = dynamic_cast<InteractableKnobComponent*>(control)) return k->collider.Get();
    if (auto* s = dynamic_cast<InteractableSliderComponent*>(control)) return s->collider.Get();
    if (auto* w = dynamic_cast<InteractableWheelComponent*>(control)) return w->collider.Get();
    return nullptr;
}

// Where a control is worked: its collider or its stick (a control may sit on its station's
// root), else the control itself; none for a press without a place (a key or a pad button).
std::optional<engine::Vector3> WorkedAt(InteractableInputComponent* control) {
    if (engine::physics::Collider* c = PressedAt(control)) return c->bounds().center;
    const engine::Transform* at = control->transform();
    if (auto* j = dynamic_cast<Orvane::Interactable::InteractableJoystickComponent*>(control); j && j->stick.IsAlive())
        at = j->stick.Get();
    if (at == control->transform() && control->GetComponent<Orvane::Interactable::Interactable>()) return std::nullopt;
    return at->position();
}

// Whether the point shows, near enough to work at, in the camera's view on a 16:9 screen.
bool Framed(const engine::render::VirtualCamera& camera, engine::Vector3 point) {
    const engine::Transform* eye = camera.transform();
    const engine::Quaternion look = camera.lookAt.IsAlive()
                                        ? engine::Quaternion::LookRotation(camera.lookAt->position() - eye->position())
                                        : eye->rotation();
    const engine::Vector3 v = engine::Quaternion::Inverse(look) * (point - eye->position());
    if (v.z <= 0.1f || v.magnitude() > 3.0f) return false;
    const float halfV = camera.lens.fieldOfView / 2.0f * 3.14159265f / 180.0f;
    const float halfH = std::atan(std::tan(halfV) * 16.0f / 9.0f);
    return std::fabs(std::atan2(v.y, v.z)) < halfV * 0.95f && std::fabs(std::atan2(v.x, v.z)) < halfH * 0.95f;
}

class MapCheck : public ShippedMapFixture {
protected:
    bool LoadMap() {
        if (!ShippedMapFixture::LoadMap()) return false;
        for (auto* r : All<engine::render::Renderer>(false))
            if (Drawn(r)) drawn.push_back(r->bounds());
        return true;
    }

    // Whether the point lies in (or within 0.1 m of) something drawn, or of what `owner` draws
    // only at times (flames while a fire burns).
    bool Seen(engine::Vector3 p, const engine::GameObject* owner = nullptr) const {
        std::vector<engine::Bounds> boxes = drawn;
        if (owner)
            for (auto* r : owner->GetComponentsInChildren<engine::render::Renderer>(true)) boxes.push_back(r->bounds());
        for (engine::Bounds b : boxes) {
            b.Expand(0.2f);
            if (b.Contains(p)) return true;
        }
        return false;
    }

    // Whether the point lies in the box of that room.
    bool In(const Orvane::Map::RoomSO& room, engine::Vector3 p) const {
        for (auto* r : All<Orvane::Map::RoomEnvironmentProcessor>(true))
            if (r->RoomSO.Get() == &room)
                if (auto* box = r->gameObject()->GetComponent<engine::physics::Collider>(); box && box->bounds().Contains(p)) return true;
        return false;
    }

    std::vector<engine::Bounds> drawn;
};

#define LOAD_MAP_OR_SKIP() \
    if (!LoadMap()) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)"

TEST_F(MapCheck, EveryPlacedInteractableHasABodyAndAColliderWhereTheHandsAim) {
    LOAD_MAP_OR_SKIP();
    const int aim = engine::LayerMask::GetMask({"Interactable", "Pickupable"});
    std::vector<std::string> problems;
    int checked = 0;
    for (auto* t : All<IPlayerTargetable>(true)) {
        // Tasks an ape works only through their parts (the spots of a spill, the crates of a
        // bay) are never aimed at themselves.
        if (dynamic_cast<Orvane::Stations::ClearItemsTaskComponent*>(t) ||
            dynamic_cast<Orvane::Interactable::ArrangeCargoTaskComponent*>(t))
            continue;
        auto* go = dynamic_cast<engine::Component*>(t)->gameObject();
        ++checked;
        const engine::physics::Collider* aimed = nullptr;
        for (auto* c : go->GetComponents<engine::physics::Collider>())
            if (c->enabled() && (aim & (1 << go->layer))) aimed = c;
        if (!aimed) {
            problems.push_back(PathOf(go) + (go->GetComponent<engine::physics::Collider>() ? ": its collider is off the aim's layers"
                                                                                 : ": no collider"));
            continue;
        }
        if (!Seen(aimed->bounds().center, go))
            problems.push_back(PathOf(go) + ": nothing drawn where it is aimed at");
        // It stands in the room it reports for.
        auto* station = dynamic_cast<Orvane::Interactable::Interactable*>(t);
        if (station && station->RoomSO.IsAlive() && !In(*station->RoomSO, aimed->bounds().center))
            problems.push_back(PathOf(go) + ": stands outside its room " + station->RoomSO->name());
    }
    EXPECT_GT(checked, 40) << "the map's interactables were found";
    EXPECT_TRUE(problems.empty()) << Listed(problems);
}

TEST_F(MapCheck, WhatLooksSolidIsSolidAndNothingUnseenBlocksTheWay) {
    LOAD_MAP_OR_SKIP();
    std::vector<const engine::physics::Collider*> solid;
    for (auto* c : All<engine::physics::Collider>(false))
        if (Blocks(c)) solid.push_back(c);
    std::vector<std::string> problems;
    // Walls, floors, doors and station bodies: anything drawn at least 0.4 m across in two
    // directions that an ape can reach, except what lies flat on the deck (spills, decals).
    for (auto* r : All<engine::render::Renderer>(false)) {
        if (!Drawn(r) || !dynamic_cast<engine::render::MeshRenderer*>(r)) continue;
        const engine::Bounds b = r->bounds();
        const engine::Vector3 size = b.size();
        const int wide = (size.x >= 0.4f) + (size.y >= 0.4f) + (size.z >= 0.4f);
        const bool flat = b.max().y < 0.2f && size.y < 0.15f;
        if (wide < 2 || flat || b.min().y > 2.0f) continue;
        bool held = false;
        for (const auto* c : solid) {
            engine::Bounds cb = c->bounds();
            cb.Expand(0.2f);
            if (cb.Contains(b.center)) held = true;
        }
        if (!held) problems.push_back(PathOf(r->gameObject()) + ": drawn but an ape walks through it");
    }
    for (const auto* c : solid)
        if (!Seen(c->bounds().center)) problems.push_back(PathOf(c->gameObject()) + ": blocks the way unseen");
    // A placed interactable stands clear of walls and of other things.
    for (auto* t : All<IPlayerTargetable>(false)) {
        const engine::Transform* own = dynamic_cast<engine::Component*>(t)->transform();
        for (const auto* c : own->gameObject()->GetComponents<engine::physics::Collider>()) {
            if (!Blocks(c)) continue;
            engine::Bounds b = c->bounds();
            b.Expand(-0.1f);
            for (const auto* other : solid)
                if (other->transform()->root() != own->root() && b.Intersects(other->bounds()))
                    problems.push_back(PathOf(c->gameObject()) + ": stands inside " + PathOf(other->gameObject()));
        }
    }
    EXPECT_TRUE(problems.empty()) << Listed(problems);
}

TEST_F(MapCheck, EveryStationWorkedWithControlsFramesThemInItsFocusCamera) {
    LOAD_MAP_OR_SKIP();
    std::vector<std::string> problems;
    for (auto* control : All<InteractableInputComponent>(true)) {
        auto* station = control->Interactable.Get();
        if (!station) continue;
        auto* camera = station->focusCamera.Get();
        if (!camera) {
            problems.push_back(PathOf(control->gameObject()) + ": worked with the cursor but " + PathOf(station->gameObject()) +
                               " has no focus camera");
            continue;
        }
        if (const auto p = WorkedAt(control); p && !Framed(*camera, *p))
            problems.push_back(PathOf(control->gameObject()) + ": outside its station's focus camera");
        // What the cursor presses is big enough to hit: 4 cm across at least in two directions.
        if (auto* c = PressedAt(control)) {
            engine::Vector3 size = c->bounds().size();
            float e[] = {size.x, size.y, size.z};
            std::sort(std::begin(e), std::end(e));
            if (e[1] < 0.04f) problems.push_back(PathOf(control->gameObject()) + ": too small to press with the cursor");
        }
    }
    // Cover screws are turned with the cursor, which works for a station's focused user only.
    for (auto* screw : All<Orvane::Stations::CoverPanelScrewComponent>(true)) {
        auto* station = screw->gameObject()->GetComponentInParent<Orvane::Interactable::Interactable>(true);
        auto* camera = station ? station->focusCamera.Get() : nullptr;
        if (!camera)
            problems.push_back(PathOf(screw->gameObject()) + ": turned with the cursor but its station has no focus camera");
        else if (!Framed(*camera, screw->transform()->position()))
            problems.push_back(PathOf(screw->gameObject()) + ": outside its station's focus camera");
    }
    // A station's own screens are read in its focus camera.
    for (auto* canvas : All<engine::ui::Canvas>(true)) {
        auto* station = canvas->gameObject()->GetComponentInParent<Orvane::Interactable::Interactable>(true);
        if (!canvas->isRootCanvas() || canvas->renderMode() != engine::ui::RenderMode::WorldSpace || !station ||
            !station->focusCamera.IsAlive())
            continue;
        if (!Framed(*station->focusCamera, canvas->transform()->position()))
            problems.push_back(PathOf(canvas->gameObject()) + ": outside its station's focus camera");
    }
    // The user stands below the focus camera: an ape fits there, clear of walls and of other things.
    for (auto* station : All<Orvane::Interactable::Interactable>(true)) {
        auto* camera = station->focusCamera.Get();
        if (!camera) continue;
        engine::Vector3 spot = camera->transform()->position();
        spot.y = 0;
        for (auto* c : engine::physics::Physics::OverlapCapsule(spot + engine::Vector3(0, 0.5f, 0), spot + engine::Vector3(0, 1.4f, 0), 0.4f))
            if (Blocks(c) && !c->transform()->IsChildOf(station->transform()))
                problems.push_back(PathOf(station->gameObject()) + ": its user would stand in " + PathOf(c->gameObject()));
    }
    EXPECT_TRUE(problems.empty()) << Listed(problems);
}

TEST_F(MapCheck, EveryScreenFacesTheOneWhoReadsIt) {
    LOAD_MAP_OR_SKIP();
    std::vector<engine::Bounds> rooms;
    for (auto* room : All<Orvane::Map::RoomEnvironmentProcessor>(true))
        if (auto* box = room->gameObject()->GetComponent<engine::physics::Collider>()) rooms.push_back(box->bounds());
    std::vector<std::string> problems;
    int screens = 0;
    for (auto* canvas : All<engine::ui::Canvas>(true)) {
        if (!canvas->isRootCanvas() || canvas->renderMode() != engine::ui::RenderMode::WorldSpace) continue;
        ++screens;
        const engine::Transform* t = canvas->transform();
        // Its reader: the focus camera of the station it belongs to, else whoever stands in its room.
        auto* station = canvas->gameObject()->GetComponentInParent<Orvane::Interactable::Interactable>(true);
        engine::Vector3 reader;
        if (station && station->focusCamera.IsAlive()) {
            reader = station->focusCamera->transform()->position();
        } else {
            const engine::Bounds* in = nullptr;
            for (const auto& room : rooms)
                if (room.Contains(t->position())) in = &room;
            if (!in) {
                problems.push_back(PathOf(canvas->gameObject()) + ": stands in no room");
                continue;
            }
            reader = in->center;
            reader.y = t->position().y;
        }
        // The face is read looking along the canvas's forward.
        if (engine::Vector3::Dot(t->forward(), t->position() - reader) <= 0)
            problems.push_back(PathOf(canvas->gameObject()) + ": shows its back to its reader");
    }
    EXPECT_GT(screens, 0) << "the map's screens were found";
    EXPECT_TRUE(problems.empty()) << Listed(problems);
}

} // namespace

TEST_F(MapCheck, LooksShowOnceStandOnWhatHoldsThemAndKeepTheirSize) {
    LOAD_MAP_OR_SKIP();
    std::vector<std::string> problems;
    // Before the crew's rooms are known, a room-locked object shows one of its looks.
    for (auto* locked : All<Orvane::Ship::RoomLockedConditionalObject>(true)) {
        auto anyActive = [](const auto& looks) {
            return std::any_of(looks.begin(), looks.end(), [](const auto& o) { return o.IsAlive() && o->activeSelf(); });
        };
        if (anyActive(locked->enableIfRoomEnabled) && anyActive(locked->disableIfRoomEnabled))
            problems.push_back(PathOf(locked->gameObject()) + ": shows its open and its closed look at once");
    }
    // A plant grows out of what it stands in: its body and where the water finds it sit above
    // the surface below.
    int plants = 0;
    for (auto* plant : All<Orvane::Interactable::WaterablePlantComponent>(true)) {
        ++plants;
        const engine::Vector3 at = plant->transform()->position();
        // The surface below: the nearest solid thing under it that is not the plant's own.
        const engine::physics::Collider* below = nullptr;
        float surface = 0;
        for (const auto& hit : engine::physics::Physics::RaycastAll(at + engine::Vector3(0, 3, 0), engine::Vector3::down, 6,
                                                          engine::physics::Physics::DefaultRaycastLayers,
                                                          engine::physics::QueryTriggerInteraction::Ignore))
            if (!hit.collider->transform()->IsChildOf(plant->transform()) && (!below || hit.point.y > surface)) {
                below = hit.collider.Get();
                surface = hit.point.y;
            }
        if (!below) {
            problems.push_back(PathOf(plant->gameObject()) + ": stands on nothing");
            continue;
        }
        for (auto* r : plant->GetComponentsInChildren<engine::render::Renderer>(true))
            if (r->bounds().center.y < surface)
                problems.push_back(PathOf(r->gameObject()) + ": sunk into " + PathOf(below->gameObject()));
        if (auto* c = plant->GetComponent<engine::physics::Collider>(); c && c->bounds().min().y < surface - 0.1f)
            problems.push_back(PathOf(plant->gameObject()) + ": its watering zone is sunk into " + PathOf(below->gameObject()));
    }
    EXPECT_GT(plants, 0) << "the garden's plants were found";
    // The surgery tray's tools lie on it at the size they have in the hand, in the table's view.
    int tools = 0;
    for (auto* slot : All<Orvane::Stations::SurgeryToolSlot>(true)) {
        engine::Transform* tool = slot->toolModel.Get();
        if (!tool) continue;
        ++tools;
        if ((tool->lossyScale() - tool->localScale()).magnitude() > 1e-4f)
            problems.push_back(PathOf(tool->gameObject()) + ": scaled again by what holds it");
        auto* station = slot->taskComponent.Get();
        auto* camera = station ? station->focusCamera.Get() : nullptr;
        if (camera && !Framed(*camera, tool->position()))
            problems.push_back(PathOf(tool->gameObject()) + ": outside its table's focus camera");
    }
    EXPECT_GT(tools, 0) << "the surgery tray's tools were found";
    EXPECT_TRUE(problems.empty()) << Listed(problems);
}

TEST_F(MapCheck, TheApesHandsSearchAroundItsBodyWithoutTouchingAnything) {
    LOAD_MAP_OR_SKIP();
    auto* ape = engine::AssetDatabase::LoadPrefab("prefabs/Ape.prefab.json");
    ASSERT_NE(ape, nullptr);
    auto* hands = ape->GetComponent<Orvane::Interactable::PlayerInteractController>();
    ASSERT_NE(hands, nullptr);
    auto* nearby = hands->interactNearbyCollider.Get();
    ASSERT_NE(nearby, nullptr) << "the hands have no capsule for the nearby search";
    EXPECT_TRUE(nearby->transform()->IsChildOf(ape->transform()));
    EXPECT_TRUE(nearby->isTrigger()) << "it would stop the ape and what it walks into";
    EXPECT_EQ(nearby->excludeLayers().value, ~0) << "it would start contacts and trigger zones from afar";
    // Outside every query that looks for apes, walls or things to use.
    EXPECT_EQ(nearby->gameObject()->layer, engine::LayerMask::NameToLayer("Ignore Raycast"));
    const engine::Vector3 centre = ape->transform()->position() + engine::Vector3(0, 0.9f, 0);
    EXPECT_TRUE(nearby->bounds().Contains(centre)) << "it is not around the ape's body";
}
