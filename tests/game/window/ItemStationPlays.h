#pragma once
// The stations a player works with things in hand: what is carried is taken from where it
// lies (aimed at, E), brought to the station's part that takes it and put there (aimed at, E).
#include "engine/assets/LayerMask.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/stations/botany/WaterPlants.h"
#include "game/stations/conduits/ConduitSlots.h"
#include "game/stations/conduits/ConduitTasks.h"
#include "game/stations/conduits/ConduitWire.h"
#include "game/stations/errands/DeliverPackage.h"
#include "game/stations/repair/CoverPanelScrewComponent.h"
#include "game/stations/repair/ReplaceItemTaskComponent.h"
#include "game/stations/repair/ReplaceScrewedItemTaskComponent.h"
#include "game/stations/repair/ReplaceScrewsTaskComponent.h"
#include "tests/game/window/PlayTest.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace window_test {

// What the hands hold (their item, else the one on the toolbelt), or null.
inline engine::GameObject* HeldObject(PlayTest& t) {
    return t.Here([]() -> engine::GameObject* {
        auto* hands = PlayTest::Hands();
        auto* item = hands ? hands->GetHeldPickupable() : nullptr;
        return item ? item->gameObject() : nullptr;
    });
}

// Stands the ape `step` from `target` on the first of its sides (in `target`'s own space, the
// front first) where it can stand, on the floor below, and turns the view onto it.
inline bool StandAndAim(PlayTest& t, engine::GameObject* target, float step = 1.3f) {
    if (!target) return false;
    const engine::Vector3 sides[] = {{0, 0, -step}, {0, 0, step}, {step, 0, 0}, {-step, 0, 0}};
    for (engine::Vector3 side : sides) {
        const auto spot = t.Here([&]() -> std::optional<engine::Vector3> {
            engine::Transform* at = target->transform();
            engine::Vector3 flat = at->rotation() * side;
            flat.y = 0;
            engine::Vector3 p = at->position() + flat.normalized() * step;
            engine::physics::RaycastHit ground;
            if (!engine::physics::Physics::Raycast(p + engine::Vector3(0, 1.0f, 0), engine::Vector3::down, ground, 4.0f,
                                          engine::physics::Physics::DefaultRaycastLayers & ~engine::LayerMask::GetMask({"Player"}),
                                          engine::physics::QueryTriggerInteraction::Ignore))
                return std::nullopt;
            return ground.point;
        });
        if (spot && t.Place(*spot) && t.Aim(target, 300)) return true;
    }
    return false;
}

// Presses E while the hands aim at `target` until `done` holds and stays so (what the hands
// predict is rolled back when the item's owner refuses): a small thing can slip out of the aim
// while the view settles, so the aim is taken again before each press.
inline bool PressOn(PlayTest& t, engine::GameObject* target, const std::function<bool()>& done, int presses = 3) {
    for (int i = 0; i < presses; ++i) {
        if (!t.Aim(target, 300)) continue;
        t.Interact();
        if (!t.FramesUntil(done, 60)) continue;
        t.Frames(30);
        if (done()) return true;
    }
    return false;
}

// Takes `item` into the hands: stands by it, aims and presses E.
inline bool TakeItem(PlayTest& t, engine::GameObject* item) {
    if (!StandAndAim(t, item)) {
        ADD_FAILURE() << "the hands never aimed at " << (item ? item->name() : "nothing");
        return false;
    }
    if (PressOn(t, item, [&] { return HeldObject(t) == item; })) return true;
    ADD_FAILURE() << "E did not take " << item->name();
    return false;
}

// Works `part` (a station, its socket, slot or hatch) with what is in hand: stands by it,
// aims at it and presses E until `done` holds.
inline bool UseOn(PlayTest& t, engine::GameObject* part, const std::function<bool()>& done) {
    if (!StandAndAim(t, part)) {
        ADD_FAILURE() << "the hands never aimed at " << (part ? part->name() : "nothing");
        return false;
    }
    return PressOn(t, part, done);
}

// Carries the wire's two plugs into the two slots that light up.
inline void PlugTheConduit(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    auto& panel = static_cast<ConnectConduitTaskComponent&>(s);
    ASSERT_TRUE(t.FramesUntil([&] { return t.Here([&] { return panel.ActiveSlotIndices.Count() == 2; }); }, 120))
        << "no slots lit up";
    for (int k = 0; k < 2 && !t.watch.complete; ++k) {
        auto [plug, slot] = t.Here([&] {
            auto* wire = panel.Wire.Get();
            auto* p = wire && wire->Plugs.size() == 2 ? wire->Plugs[size_t(k)].Get() : nullptr;
            auto* sl = panel.Slots[panel.ActiveSlotIndices.Get(k)].Get();
            return std::pair{p ? p->gameObject() : nullptr, sl ? sl->gameObject() : nullptr};
        });
        ASSERT_NE(plug, nullptr);
        ASSERT_NE(slot, nullptr);
        ASSERT_TRUE(TakeItem(t, plug));
        ASSERT_TRUE(UseOn(t, slot, [&] { return t.Here([&] { return slot->GetComponent<ConnectConduitSlotComponent>()->IsPlugged.Get(); }); }))
            << "plug " << k << " did not go into " << slot->name();
    }
}

// Carries a plug of each wire into the slot lit in its colour.
inline void PlugTheMatches(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    auto& panel = static_cast<MatchConduitsTaskComponent&>(s);
    const int lit = t.Here([&] { return panel.ActiveSlotIndices.Count(); });
    ASSERT_GT(lit, 0) << "no slots lit up";
    for (int k = 0; k < lit && !t.watch.complete; ++k) {
        auto [plug, slot] = t.Here([&] {
            auto* sl = panel.Slots[panel.ActiveSlotIndices.Get(k)].Get();
            const int wire = sl ? sl->WireIndex.Get() - 1 : -1;
            auto* w = wire >= 0 && size_t(wire) < panel.Wires.size() ? panel.Wires[size_t(wire)].Get() : nullptr;
            auto* p = w && !w->Plugs.empty() ? w->Plugs[0].Get() : nullptr;
            return std::pair{p ? p->gameObject() : nullptr, sl ? sl->gameObject() : nullptr};
        });
        ASSERT_NE(plug, nullptr) << "no wire for lit slot " << k;
        ASSERT_NE(slot, nullptr);
        ASSERT_TRUE(TakeItem(t, plug));
        ASSERT_TRUE(UseOn(t, slot, [&] { return t.Here([&] { return slot->GetComponent<MatchConduitsSlotComponent>()->IsPlugged.Get(); }); }))
            << "the plug did not go into " << slot->name();
    }
}

// Puts down what is in hand (a short press of the right button).
inline bool PutDown(PlayTest& t) {
    if (!HeldObject(t)) return true;
    t.Exit();
    return t.FramesUntil([&] { return HeldObject(t) == nullptr; }, 120);
}

// The engine room's wrench, wherever it lies now.
inline engine::GameObject* Wrench(PlayTest& t) {
    return t.Here([] { return engine::GameObject::Find("EnginesWrench"); });
}

// Clicks each screw of a cover until every one is tight (or loose).
inline void TurnScrews(PlayTest& t, const std::vector<engine::Ref<Orvane::Stations::CoverPanelScrewComponent>>& screws,
                       bool tight) {
    for (int round = 0; round < 3; ++round)
        for (const auto& ref : screws) {
            auto* screw = t.Here([&]() -> engine::GameObject* {
                auto* s = ref.Get();
                return s && !s->IsUnused.Get() && s->IsScrewed.Get() != tight ? s->gameObject() : nullptr;
            });
            if (!screw) continue;
            t.ClickOn(screw);
            t.Frames(5);
        }
}

// Works a cover with the wrench: takes the wrench, takes the cover and turns its screws.
inline void WorkCover(PlayTest& t, engine::GameObject* cover,
                      const std::vector<engine::Ref<Orvane::Stations::CoverPanelScrewComponent>>& screws, bool tight) {
    // Taken again where it left the hands on the way (seen after a row that dropped it).
    for (int take = 0; take < 2 && HeldObject(t) != Wrench(t); ++take) {
        ASSERT_TRUE(PutDown(t));
        ASSERT_TRUE(TakeItem(t, Wrench(t)));
        ASSERT_TRUE(StandAndAim(t, cover)) << "the hands never aimed at " << cover->name();
    }
    ASSERT_EQ(HeldObject(t), Wrench(t)) << "the wrench keeps leaving the hands";
    if (!PressOn(t, cover, [&] { return t.Using(); })) {
        const int why = t.Here([&] {
            Orvane::Interactable::InteractFailureType failure{};
            cover->GetComponent<Orvane::Interactable::Interactable>()->CanInteract(PlayTest::Hands(), failure);
            return int(failure);
        });
        FAIL() << "the wrench did not take " << cover->name() << " (refused: " << why << ")";
    }
    // Its view comes round to it.
    t.Frames(90);
    TurnScrews(t, screws, tight);
    t.FramesUntil([&] { return !t.Using(); }, 120);
}

// Refits a slot: takes out the broken part, puts it down, fetches a new one from the engine
// room's fuse dispenser and puts it in.
inline void RefitSlot(PlayTest& t, engine::GameObject* slot, const std::function<bool()>& holdsPart,
                      const std::function<bool()>& works) {
    ASSERT_TRUE(PutDown(t));
    if (t.Here(holdsPart)) {
        ASSERT_TRUE(UseOn(t, slot, [&] { return HeldObject(t) != nullptr; })) << "the broken part did not come out";
        ASSERT_TRUE(PutDown(t));
    }
    auto* dispenser = t.Here([] { return engine::GameObject::Find("FuseFabricator"); });
    ASSERT_NE(dispenser, nullptr);
    ASSERT_TRUE(UseOn(t, dispenser, [&] { return HeldObject(t) != nullptr; })) << "the dispenser gave no fuse";
    ASSERT_TRUE(UseOn(t, slot, [&] { return t.Here(works); })) << slot->name() << " does not work";
}

// Tightens the loose screws with the wrench.
inline void TightenLooseScrews(PlayTest& t, Orvane::Interactable::Interactable& s) {
    auto& panel = static_cast<Orvane::Stations::ReplaceScrewsTaskComponent&>(s);
    WorkCover(t, panel.gameObject(), panel.screws, true);
}

// Unscrews the fuse box's cover, refits the slots that do not work and screws it on again.
inline void ReplaceTheFuses(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    auto& box = static_cast<ReplaceItemTaskComponent&>(s);
    if (t.Here([&] { return box.IsCovered.Get(); })) WorkCover(t, box.gameObject(), box.Screws, false);
    ASSERT_FALSE(t.Here([&] { return box.IsCovered.Get(); })) << "the cover stayed on";
    for (const auto& ref : box.Slots) {
        auto* slot = ref.Get();
        if (!slot || t.Here([&] { return slot->IsNormal() || slot->IsUnused(); })) continue;
        RefitSlot(t, slot->gameObject(), [&] { return slot->Item() != nullptr; }, [&] { return slot->IsNormal(); });
    }
    WorkCover(t, box.gameObject(), box.Screws, true);
}

// Each broken fuse of the rack: its cover unscrewed, the fuse refitted, the cover screwed on.
inline void ReplaceTheScrewedFuses(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    auto& rack = static_cast<ReplaceScrewedItemTaskComponent&>(s);
    for (const auto& ref : rack.Slots) {
        auto* slot = ref.Get();
        auto* cover = slot ? slot->ReplaceScrewedItemCoverComponent.Get() : nullptr;
        if (!cover || t.Here([&] { return slot->IsStateNormal() && !cover->ShouldScrew(); }) ||
            t.Here([&] { return slot->IsStateUnused(); }))
            continue;
        if (t.Here([&] { return cover->ShouldUnscrew(); })) WorkCover(t, cover->gameObject(), cover->Screws, false);
        RefitSlot(t, slot->gameObject(), [&] { return slot->Item() != nullptr; }, [&] { return slot->IsStateNormal(); });
        if (t.Here([&] { return cover->ShouldScrew(); })) WorkCover(t, cover->gameObject(), cover->Screws, true);
    }
}

// Takes the waiting packages at the hatches and hands each in at a drop-off that lights up.
inline void DeliverThePackages(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    auto& station = static_cast<DeliverPackageTaskComponent&>(s);
    auto dropoffs = t.Here([&] {
        std::vector<engine::GameObject*> lit;
        for (const auto& d : station.AllDropoffs())
            if (d.IsAlive() && d->IsActive.Get()) lit.push_back(d->gameObject());
        return lit;
    });
    ASSERT_FALSE(dropoffs.empty()) << "no drop-off lit up";
    ASSERT_TRUE(UseOn(t, station.gameObject(), [&] { return HeldObject(t) != nullptr; })) << "no package came from the hatches";
    for (auto* dropoff : dropoffs)
        ASSERT_TRUE(UseOn(t, dropoff, [&] {
            return t.Here([&] { return !dropoff->GetComponent<DeliverPackageDropoffComponent>()->IsActive.Get(); });
        })) << dropoff->name() << " took no package";
}

// Turns the view with the mouse until it looks at `point`.
inline bool Face(PlayTest& t, engine::Vector3 point, int limit = 300) {
    for (int frame = 0, held = 0; frame < limit; ++frame) {
        const engine::Vector2 off = t.Here([&] {
            auto* camera = engine::render::Camera::main();
            if (!camera) return engine::Vector2{};
            const engine::Vector3 to = (point - camera->transform()->position()).normalized();
            const engine::Vector3 forward = camera->transform()->forward();
            auto yaw = [](engine::Vector3 d) { return std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg; };
            auto pitch = [](engine::Vector3 d) { return -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * engine::Mathf::Rad2Deg; };
            return engine::Vector2{std::remainder(yaw(to) - yaw(forward), 360.0f), pitch(to) - pitch(forward)};
        });
        if (std::abs(off.x) < 2 && std::abs(off.y) < 4) {
            if (++held >= 3) return true;
        } else {
            held = 0;
            t.Turn(off);
        }
        t.Frames(1);
    }
    return false;
}

// Turns the garden tank's wheel with the mouse (pressed on it, then round its hub) until the
// tank is full.
inline void FillTheTank(PlayTest& t, Orvane::Interactable::WaterTankComponent& tank) {
    auto* wheel = t.Here([&]() -> engine::GameObject* { return tank.wheel.IsAlive() ? tank.wheel->gameObject() : nullptr; });
    ASSERT_NE(wheel, nullptr);
    const auto hub = t.Here([&] {
        auto* camera = engine::render::Camera::main();
        return camera->WorldToScreenPoint(wheel->transform()->position());
    });
    const float cx = hub.x, cy = float(t.height()) - hub.y, r = 30;
    t.in.MouseTo(int(std::lround(cx + r)), int(std::lround(cy)));
    t.Frames(2);
    t.in.MouseButton(SDL_BUTTON_LEFT, true);
    float a = 0;
    for (int frame = 0; frame < 60 * 60 && !t.Here([&] { return tank.IsTankFull(); }); ++frame) {
        a += 0.2f;
        t.in.MouseTo(int(std::lround(cx + r * std::cos(a))), int(std::lround(cy - r * std::sin(a))));
        t.Frames(1);
    }
    t.in.MouseButton(SDL_BUTTON_LEFT, false);
    t.Frames(2);
}

// Fills the tank at its wheel, takes the hose's nozzle and holds its spray onto the dry
// plants, two at a time, refilling the tank when it runs dry.
inline void WaterThePlants(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    auto& garden = static_cast<WaterPlantsTaskComponent&>(s);
    auto* tank = t.Here([&] { return garden.waterTank.Get(); });
    auto* nozzle = t.Here([&]() -> engine::GameObject* {
        return garden.wateringHoseNozzle.IsAlive() ? garden.wateringHoseNozzle->gameObject() : nullptr;
    });
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(nozzle, nullptr);
    // Between two neighbouring plants, the spray reaches both.
    std::vector<std::pair<engine::GameObject*, engine::GameObject*>> pairs;
    t.Here([&] {
        for (size_t i = 0; i + 1 < garden.plants.size(); i += 2)
            pairs.emplace_back(garden.plants[i]->gameObject(), garden.plants[i + 1]->gameObject());
    });
    auto dry = [&](engine::GameObject* plant) {
        return t.Here([&] { return !plant->GetComponent<WaterablePlantComponent>()->IsFullyWatered(); });
    };
    for (int round = 0; round < 4 && !t.watch.complete; ++round) {
        ASSERT_TRUE(PutDown(t));
        ASSERT_TRUE(StandAndAim(t, garden.gameObject())) << "the hands never aimed at the tank";
        ASSERT_TRUE(PressOn(t, garden.gameObject(), [&] { return t.Using(); })) << "E did not take the garden";
        t.Frames(90);
        FillTheTank(t, *tank);
        t.Exit();
        t.FramesUntil([&] { return !t.Using(); }, 120);
        ASSERT_TRUE(TakeItem(t, nozzle));
        for (auto [a, b] : pairs) {
            if (!dry(a) && !dry(b)) continue;
            const auto [between, bed] = t.Here([&] {
                const engine::Vector3 mid = (a->transform()->position() + b->transform()->position()) * 0.5f;
                return std::pair{mid, garden.transform()->TransformDirection(engine::Vector3(0, 0, 1))};
            });
            // Stands before the bed, faces the two plants and walks up to it.
            ASSERT_TRUE(t.Place(engine::Vector3(between.x, 0, between.z) - bed * 1.3f));
            Face(t, between);
            t.Hold(SDL_SCANCODE_W, 12);
            t.FramesUntil([&] { return !(dry(a) || dry(b)) || t.Here([&] { return tank->TankAmount() <= 0; }); }, 60 * 15);
        }
    }
}

// The ape of a second game that joins the crew in this process (headless, standing where it
// arrives) when the crew is alone, as the master's world shows it; null when it does not join.
inline engine::GameObject* SecondApe(PlayTest& t, bool& joined) {
    auto& p = t.p;
    joined = p.c.Count() < 2;
    if (joined) {
        const int i = p.Add();
        AddPlayerDevices(p, i);
        p.Start(i, false, false, p.Code(0));
        if (!p.c.StepUntil([&] { return p.Joined(i) && p.In(i, [] { return PlayTest::Ape() != nullptr; }); }, 1200))
            return nullptr;
        t.Frames(30);
    }
    return t.Here([]() -> engine::GameObject* {
        for (auto* ape : engine::FindObjectsOfType<Player::PlayerController>())
            if (ape != PlayTest::Ape()) return ape->gameObject();
        return nullptr;
    });
}

// Takes a reflex hammer off its rack and taps the other ape with it (the item's use, the left
// button) from in front of it, a step away.
inline void PlayReflexCheck(PlayTest& t, Orvane::Interactable::Interactable& s) {
    bool joined = false;
    engine::GameObject* other = SecondApe(t, joined);
    ASSERT_NE(other, nullptr) << "the second game did not join";
    if (joined) {
        // Dealt again with the crew of two: alone, there was nobody to reach.
        const std::uint16_t alone = t.watch.id;
        t.p.In(0, [&] {
            if (auto* tasks = ::TaskSystem::Instance(); tasks && tasks->DoesTaskExist(alone)) tasks->RemoveTask(alone);
        });
        t.Frames(10);
        ASSERT_TRUE(t.Deal(&s)) << "the master dealt no task to it";
    }
    ASSERT_FALSE(t.watch.complete) << "done before anybody was reached";
    auto* rack = t.Here([] { return engine::GameObject::Find("HammerRack"); });
    ASSERT_NE(rack, nullptr);
    ASSERT_TRUE(UseOn(t, rack, [&] { return HeldObject(t) != nullptr; })) << "the rack gave no hammer";
    const engine::Vector3 sides[] = {{0, 0, -0.9f}, {0, 0, 0.9f}, {0.9f, 0, 0}, {-0.9f, 0, 0}};
    for (int swing = 0; swing < 8 && !t.watch.complete; ++swing) {
        const engine::Vector3 at = t.Here([&] { return other->transform()->position(); });
        if (!t.Place(at + sides[swing % 4])) continue;
        Face(t, at + engine::Vector3(0, 1.0f, 0), 120);
        t.in.Click(SDL_BUTTON_LEFT);
        t.FramesUntil([&] { return t.watch.complete; }, 90);
    }
}

} // namespace window_test
