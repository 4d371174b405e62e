#pragma once
// The stations a player works with things in hand: what is carried is taken from where it
// lies (aimed at, E), brought to the station's part that takes it and put there (aimed at, E).
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/interactable/pickupable/Pickupable.h"
#include "game/stations/conduits/ConduitSlots.h"
#include "game/stations/conduits/ConduitTasks.h"
#include "game/stations/conduits/ConduitWire.h"
#include "tests/game/window/PlayTest.h"

#include <gtest/gtest.h>

#include <initializer_list>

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
            engine::RaycastHit ground;
            if (!engine::Physics::Raycast(p + engine::Vector3(0, 1.0f, 0), engine::Vector3::down, ground, 4.0f,
                                          engine::Physics::DefaultRaycastLayers & ~engine::LayerMask::GetMask({"Player"}),
                                          engine::QueryTriggerInteraction::Ignore))
                return std::nullopt;
            return ground.point;
        });
        if (spot && t.Place(*spot) && t.Aim(target, 300)) return true;
    }
    return false;
}

// Takes `item` into the hands: stands by it, aims and presses E.
inline bool TakeItem(PlayTest& t, engine::GameObject* item) {
    if (!StandAndAim(t, item)) {
        ADD_FAILURE() << "the hands never aimed at " << (item ? item->name() : "nothing");
        return false;
    }
    t.Interact();
    if (t.FramesUntil([&] { return HeldObject(t) == item; }, 120)) return true;
    ADD_FAILURE() << "E did not take " << item->name();
    return false;
}

// Works `part` (a station's socket, slot or hatch) with what is in hand: aims at it, presses E.
inline bool UseOn(PlayTest& t, engine::GameObject* part) {
    if (!StandAndAim(t, part)) {
        ADD_FAILURE() << "the hands never aimed at " << (part ? part->name() : "nothing");
        return false;
    }
    t.Interact();
    t.Frames(20);
    return true;
}

// Carries the wire's two plugs into the two slots that light up.
inline void PlugTheConduit(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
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
        ASSERT_TRUE(UseOn(t, slot));
        ASSERT_TRUE(t.FramesUntil([&] { return t.Here([&] { return slot->GetComponent<ConnectConduitSlotComponent>()->IsPlugged.Get(); }); },
                                  120))
            << "plug " << k << " did not go into " << slot->name();
    }
}

// Carries a plug of each wire into the slot lit in its colour.
inline void PlugTheMatches(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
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
        ASSERT_TRUE(UseOn(t, slot));
        ASSERT_TRUE(t.FramesUntil([&] { return t.Here([&] { return slot->GetComponent<MatchConduitsSlotComponent>()->IsPlugged.Get(); }); },
                                  120))
            << "the plug did not go into " << slot->name();
    }
}

} // namespace window_test
