// The conduit stations on three peers: the connect task's charged wire shocking the apes across
// it with a cooldown, sparing whoever holds a plug; sockets taking predicted plug moves, with a
// refused handshake rolled back; and the match task's lit slots.
#include "tests/game/interactable/ItemsFixture.h"

#include "engine/net/NetworkTransform.h"
#include "engine/physics/Physics.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/stations/conduits/ConduitSlots.h"
#include "game/stations/conduits/ConduitTasks.h"
#include "game/stations/conduits/ConduitWire.h"

#include <array>
#include <optional>
#include <set>

using namespace Orvane::Interactable;
using namespace Orvane::Stations;
using items_test::NetworkId;

namespace {

struct Wiring : items_test::Ship {
    std::vector<PickupableSO*> plugType;
    std::vector<ConnectConduitTaskSO*> connect;
    int slots = 3;
    bool stubborn = false;
    // The wire as the ship's: a 40-node rope that collides with the deck through its line's width.
    bool rope = false;
    // Plugs as the map's: a box that falls to the deck, its pose replicated.
    bool solidPlugs = false;
    // Slot events per peer: P plugged, E empty.
    std::vector<std::string> slotEvents = std::vector<std::string>(3);
    // A floating plug of this peer's plug type with a visual of its own.
    template <class Plug>
    void BuildPlug(engine::GameObject& go) {
        go.SetActive(false);
        go.AddComponent<AuthorityHandler>();
        auto* p = go.AddComponent<Plug>();
        p->Type = plugType.at(Peer());
        p->_rigidBody = go.AddComponent<engine::physics::Rigidbody>();
        p->_rigidBody->SetUseGravity(solidPlugs);
        if (solidPlugs) {
            go.AddComponent<engine::net::NetworkTransform>();
            auto* box = go.AddComponent<engine::physics::BoxCollider>();
            box->SetSize({0.12f, 0.12f, 0.2f});
            p->_collider = box;
        }
        auto* visual = engine::GameObject::Create("Visual");
        visual->transform()->SetParent(go.transform());
        p->Visual = visual;
        go.SetActive(true);
    }
    testkit::ScopedPrefab plugPrefab{"test/ConduitPlug",
                                     [this](engine::GameObject& go) { BuildPlug<Orvane::Interactable::ConnectConduitPlugPickupable>(go); }};
    testkit::ScopedPrefab station{"test/ConnectStation", [this](engine::GameObject& go) {
                                      go.SetActive(false);
                                      go.GetComponent<engine::net::NetworkObject>()->AllowStateAuthorityOverride = !stubborn;
                                      go.AddComponent<AuthorityHandler>();
                                      auto* s = go.AddComponent<ConnectConduitTaskComponent>();
                                      s->TaskConfig = connect.at(Peer());
                                      for (int i = 0; i < slots; ++i) {
                                          auto* g = engine::GameObject::Create("Slot");
                                          g->transform()->SetParent(go.transform());
                                          g->transform()->SetLocalPosition({float(i), 3, 5});
                                          g->AddComponent<AuthorityHandler>();
                                          auto* slot = g->AddComponent<ConnectConduitSlotComponent>();
                                          slot->ItemType = plugType.at(Peer());
                                          auto* root = engine::GameObject::Create("Seat");
                                          root->transform()->SetParent(g->transform());
                                          root->transform()->SetLocalPosition({0, 0, -0.5f});
                                          slot->ItemRoot = root->transform();
                                          slot->OnPlugged.AddPersistentListener([this] { slotEvents.at(Peer()) += "P"; });
                                          slot->OnEmpty.AddPersistentListener([this] { slotEvents.at(Peer()) += "E"; });
                                          s->Slots.push_back(slot);
                                      }
                                      auto* w = engine::GameObject::Create("Wire");
                                      w->transform()->SetParent(go.transform());
                                      w->AddComponent<AuthorityHandler>();
                                      auto* wire = w->AddComponent<ConnectConduitWireComponent>();
                                      wire->UsePBDRopePhysics = rope;
                                      if (rope) {
                                          auto* line = w->AddComponent<engine::render::LineRenderer>();
                                          line->widthMultiplier = 0.04f;
                                          wire->LineRenderer = line;
                                          wire->EnvironmentLayerMask = engine::physics::Physics::AllLayers;
                                      }
                                      wire->PlayerLayerMask = engine::physics::Physics::AllLayers;
                                      s->Wire = wire;
                                      go.SetActive(true);
                                  }};
    size_t Peer() {
        for (int i = 0; i < c.Count(); ++i)
            if (&c.World(i) == &engine::World::Require()) return static_cast<size_t>(i);
        throw std::logic_error("no peer's world is current");
    }
    NetworkId at, start, end;

    Wiring() {
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                plugType.push_back(engine::Asset::CreateInstance<PickupableSO>());
                content[static_cast<size_t>(i)].items->pickupableSos.push_back(plugType.back());
                auto* t = engine::Asset::CreateInstance<ConnectConduitTaskSO>();
                t->SetName("ConnectConduit");
                content[static_cast<size_t>(i)].manifest->Tasks.push_back(t);
                connect.push_back(t);
                // A deck to stand on: an ape that falls out of the world takes its plug with it.
                auto* floor = engine::GameObject::Create("Floor");
                floor->transform()->SetPosition({0, -0.5f, 0});
                floor->AddComponent<engine::physics::BoxCollider>()->SetSize({100, 1, 100});
            });
    }
    // The station and its two plugs, the cable along x at height 1 from 0 to 6 (through the apes
    // of peers 1 and 2, standing at x 2 and 4).
    void Build() {
        at = Spawn(0, station);
        // A colliding rope lies behind the slots, clear of the apes, which it would break on.
        const float z = rope ? 8.0f : 0.0f;
        start = Spawn(0, plugPrefab, {0, 1, z});
        end = Spawn(0, plugPrefab, {6, 1, z});
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                auto* wire = Wire(i);
                wire->Plugs = {Plug(i, start), Plug(i, end)};
                Plug(i, start)->WireComponent = wire;
                Plug(i, end)->WireComponent = wire;
            });
    }
    ConnectConduitTaskComponent* Station(int peer) { return At<ConnectConduitTaskComponent>(peer, at); }
    ConnectConduitWireComponent* Wire(int peer) { return Station(peer)->Wire.Get(); }
    Orvane::Interactable::BaseConduitPlugPickupable* Plug(int peer, NetworkId id) { return At<Orvane::Interactable::BaseConduitPlugPickupable>(peer, id); }
    NetworkId ApeId(int owner) { return c.In(0, [&] { return ApeOf(0, owner)->Object()->Id(); }); }
    // Seconds of cooldown left for `owner`'s ape, as peer `viewer` sees the wire.
    std::optional<float> Cooldown(int viewer, int owner) {
        const NetworkId ape = ApeId(owner);
        return c.In(viewer, [&]() -> std::optional<float> {
            auto& list = Wire(viewer)->PlayerCooldowns;
            for (int k = 0; k < list.Count(); ++k)
                if (list.Get(k).Id == ape) return list.Get(k).Time;
            return std::nullopt;
        });
    }
    std::uint16_t Deal() {
        return c.In(0, [&] {
            std::vector<TaskSystem::Station*> pool{Station(0)};
            return TaskSystem::Instance()->CreateNewTask(connect[0], 120, pool).TaskId;
        });
    }
};

TEST(ConnectConduit, TheChargedWireShocksApesAcrossItOncePerCooldown) {
    Wiring w;
    w.Build();
    ASSERT_NE(w.Deal(), 0);
    ASSERT_TRUE(w.c.StepUntil([&] { return w.c.In(2, [&] { return w.Wire(2)->IsCharged.Get(); }); })) << "the dealt task charges";
    ASSERT_TRUE(w.c.StepUntil([&] { return w.Cooldown(0, 1).has_value() && w.Cooldown(0, 2).has_value(); }));
    ASSERT_TRUE(w.c.StepUntil([&] {
        return w.c.In(1, [&] { return w.ApeOf(1, 1)->StunType.Get() == ::Player::PlayerController::StunTypeEnum::Shock; });
    })) << "the shock reaches the ape's own peer";
    EXPECT_FALSE(w.Cooldown(0, 0).has_value()) << "the cable starts inside that ape: no ray meets it";

    // Over two seconds of ticks, a new shock (a cooldown that jumps back up) never comes before
    // the last one's 0.5 s have run out.
    std::optional<float> last = w.Cooldown(0, 1);
    int shocks = 1, ticksSince = 0;
    const int tickRate = w.c.Runner(0)->TickRate();
    for (int frame = 0; frame < 120; ++frame) {
        const int before = w.c.Runner(0)->Tick();
        w.c.Step();
        ticksSince += w.c.Runner(0)->Tick() - before;
        const std::optional<float> now = w.Cooldown(0, 1);
        if (now && (!last || *now > *last)) {
            EXPECT_GE(ticksSince, tickRate / 2 - 1) << "shocked again before the cooldown ran out";
            ++shocks;
            ticksSince = 0;
        }
        last = now;
    }
    EXPECT_GE(shocks, 3) << "an ape left standing across the cable is shocked again after each cooldown";
}

TEST(ConnectConduit, AHolderIsNeverShockedAndIsSparedRightAfterLettingGo) {
    Wiring w;
    w.Build();
    w.Deal();
    ASSERT_TRUE(w.c.StepUntil([&] { return w.c.In(0, [&] { return w.Wire(0)->IsCharged.Get(); }); }));
    w.PickUp(2, w.end);
    ASSERT_TRUE(w.c.StepUntil([&] { return w.c.In(2, [&] { return w.Wire(2)->HasStateAuthority(); }); }))
        << "picking a plug up hands its wire to the holder";
    // Long enough for any cooldown from before the pick-up to run out.
    w.c.Step(90);
    for (int frame = 0; frame < 60; ++frame) {
        w.c.Step();
        ASSERT_FALSE(w.Cooldown(2, 2).has_value()) << "the holder is never shocked";
    }
    w.c.In(2, [&] { w.Plug(2, w.end)->Drop({}, true, false, 1.0f); });
    ASSERT_TRUE(w.c.StepUntil([&] { return w.Cooldown(2, 2).has_value(); }));
    EXPECT_GT(*w.Cooldown(2, 2), 0.4f) << "spared for the stun time plus the cooldown at once";
}

TEST(ConnectConduit, SetupActivatesSlotZeroAndAFreeOtherSlotAndBlowsTheRest) {
    Wiring w;
    w.slots = 4;
    w.Build();
    w.Deal();
    ASSERT_TRUE(w.c.StepUntil([&] { return w.c.In(1, [&] { return w.Station(1)->ActiveSlotIndices.Count() == 2; }); }));
    w.c.In(1, [&] {
        auto* s = w.Station(1);
        const int second = s->ActiveSlotIndices.Get(1);
        EXPECT_EQ(s->ActiveSlotIndices.Get(0), 0);
        EXPECT_GE(second, 1);
        for (int i = 0; i < 4; ++i) {
            const bool active = i == 0 || i == second;
            EXPECT_EQ(s->Slots[size_t(i)]->IsActive.Get(), active) << i;
            EXPECT_EQ(s->Slots[size_t(i)]->IsBlownFuse.Get(), !active) << i;
        }
        EXPECT_FALSE(s->IsCircuitClosed());
    });
}


struct SlotUse : Wiring {
    ConnectConduitSlotComponent* Slot(int peer) { return Station(peer)->Slots[1].Get(); }
    void Use(int peer) {
        c.In(peer, [&] { Slot(peer)->Interact(Hands(peer)); });
    }
    bool Held(int peer, NetworkId plug) {
        return c.In(peer, [&] { return Hands(peer)->GetHeldPickupable() == Plug(peer, plug); });
    }
};

TEST(ConduitSlot, APredictedPlugInIsShownAtOnceThenConfirmedAndPulledOutAgain) {
    SlotUse w;
    w.Build();
    w.PickUp(1, w.start);
    // Carrying the plug made this peer the wire's, and so the station's, owner: the use is
    // confirmed at once.
    w.Use(1);
    ASSERT_TRUE(w.c.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (!w.c.In(i, [&] { return w.Slot(i)->IsPlugged.Get() && w.Plug(i, w.start)->IsSlotted.Get(); })) return false;
        return true;
    }));
    const NetworkId plugged = w.c.In(2, [&] { return w.Slot(2)->ItemId.Get(); });
    EXPECT_EQ(plugged, w.start);
    w.c.In(1, [&] {
        EXPECT_EQ(w.Slot(1)->PredictiveItemVisual(), nullptr);
        EXPECT_FALSE(w.Wire(1)->HasPredictivePlugs());
        EXPECT_EQ(w.Plug(1, w.start)->transform()->position(), w.Slot(1)->ItemRoot->position()) << "seated";
    });
    w.c.Step(5);
    for (auto& e : w.slotEvents) e.clear();

    // Out again: in the hand at once, then the socket is empty on every peer.
    w.Use(1);
    ASSERT_TRUE(w.c.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (w.c.In(i, [&] { return w.Slot(i)->IsPlugged.Get() || w.Plug(i, w.start)->IsSlotted.Get(); })) return false;
        return w.Held(1, w.start);
    }));
    EXPECT_FALSE(w.c.In(0, [&] { return w.Slot(0)->ItemId.Get().IsValid(); }));
    // And back in: the id is restored, and every peer saw empty then plugged.
    w.Use(1);
    ASSERT_TRUE(w.c.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (!w.c.In(i, [&] { return w.Slot(i)->IsPlugged.Get(); })) return false;
        return true;
    }));
    EXPECT_EQ(w.c.In(2, [&] { return w.Slot(2)->ItemId.Get(); }), w.start);
    w.c.Step(5);
    for (const auto& e : w.slotEvents) EXPECT_EQ(e, "EP");
}

TEST(ConduitSlot, ARefusedPlugInPutsThePlugBackInTheHand) {
    SlotUse w;
    w.stubborn = true;
    w.Build();
    w.PickUp(1, w.start);
    w.Use(1);
    w.c.In(1, [&] {
        // While the handshake is pending: the copy sits in the socket and the cable ends there.
        ASSERT_NE(w.Slot(1)->PredictiveItemVisual(), nullptr);
        EXPECT_TRUE(w.Wire(1)->HasPredictivePlugs());
        EXPECT_EQ(w.Wire(1)->GetStartPosition(), w.Slot(1)->ItemRoot->position());
    });
    // The station's owner never lets go: the handshake times out and the prediction is undone.
    ASSERT_TRUE(w.c.StepUntil([&] { return w.c.In(1, [&] { return w.Slot(1)->PredictiveItemVisual() == nullptr; }); }, 600));
    w.c.Step(5);
    EXPECT_TRUE(w.Held(1, w.start));
    w.c.In(1, [&] {
        EXPECT_FALSE(w.Wire(1)->HasPredictivePlugs());
        EXPECT_FALSE(w.Slot(1)->IsPlugged.Get());
        EXPECT_FALSE(w.Plug(1, w.start)->IsSlotted.Get());
    });
}

TEST(ConduitRope, TheCableFollowsTheHandsCopyThroughARemakeAndARollback) {
    Wiring w;
    w.Build();
    auto* hands = w.Hands(1);
    auto* plug = w.Plug(1, w.start);
    auto* wire = w.Wire(1);
    auto copy = [&] { return w.c.In(1, [&] { return hands->HoldingPickupableVisual(); }); };
    auto drawnAt = [&] { return w.c.In(1, [&] { return wire->GetStartPosition(); }); };
    // A predicted pick-up: the hands show their copy and the cable is drawn to it.
    w.c.In(1, [&] {
        hands->PredictivelyHoldItem(plug, false);
        wire->SetPredictivePlugs(Orvane::Interactable::BaseConduitPlugPickupable::GetPredictivePlugTransforms(plug, hands));
    });
    w.c.Step(1);
    ASSERT_NE(copy(), nullptr);
    EXPECT_EQ(drawnAt(), w.c.In(1, [&] { return copy()->transform()->position(); }));

    // The hands remake the copy (as on a slot change); the old one is freed at the frame's end
    // while the cable, drawn every frame, still follows the prediction.
    w.c.In(1, [&] { hands->ShowPickupableVisual(plug); });
    w.c.Step(3);
    ASSERT_NE(copy(), nullptr);
    EXPECT_EQ(drawnAt(), w.c.In(1, [&] { return copy()->transform()->position(); })) << "the copy of now";

    // Rolled back before any grant: the copy goes and the cable falls back to the plug itself.
    w.c.In(1, [&] { hands->PredictiveRollbackPickup(plug); });
    w.c.Step(3);
    EXPECT_EQ(copy(), nullptr);
    EXPECT_TRUE(w.c.In(1, [&] { return wire->HasPredictivePlugs(); }));
    EXPECT_EQ(drawnAt(), w.c.In(1, [&] { return plug->transform()->position(); }));
}

// The ship's rope on three peers: only the wire's state authority lays it around the room, and
// once both plugs are seated the cable against its panel checks nothing and sleeps everywhere.
TEST(ConduitRope, ASeatedCableAgainstItsPanelChecksNothingAndSleepsOnEveryPeer) {
    SlotUse w;
    w.rope = true;
    w.Build();
    for (int i = 0; i < 3; ++i)
        w.c.In(i, [&] {
            // The panel's face, 2 cm behind the seats at z 4.5.
            auto* panel = engine::GameObject::Create("Panel");
            panel->transform()->SetPosition({1, 3, 5.02f});
            panel->AddComponent<engine::physics::BoxCollider>()->SetSize({4, 1, 1});
        });
    auto rope = [&](int peer) { return w.c.In(peer, [&] { return w.Wire(peer)->Rope(); }); };
    auto seat = [&](NetworkId plug, int slot) {
        w.PickUp(1, plug);
        w.c.In(1, [&] { w.Station(1)->Slots[size_t(slot)]->Interact(w.Hands(1)); });
        ASSERT_TRUE(w.c.StepUntil([&] {
            for (int i = 0; i < 3; ++i)
                if (!w.c.In(i, [&] { return w.Plug(i, plug)->IsSlotted.Get(); })) return false;
            return true;
        }));
    };
    seat(w.start, 1);
    const long heldChecks = rope(1)->CollisionChecks();
    seat(w.end, 2);
    EXPECT_GT(rope(1)->CollisionChecks(), heldChecks) << "the holder's cable met the panel while a plug was out";
    EXPECT_EQ(rope(2)->CollisionChecks(), 0) << "a peer that never owned the wire checks nothing";

    // The cable swings to rest against the panel, then stays asleep but for its probe steps.
    ASSERT_TRUE(w.c.StepUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (!rope(i)->IsSleeping()) return false;
        return true;
    }, 3000));
    std::array<long, 3> checks{}, solved{};
    for (int i = 0; i < 3; ++i) {
        checks[size_t(i)] = rope(i)->CollisionChecks();
        solved[size_t(i)] = rope(i)->SolvedSteps();
    }
    const int frames = 20 * RopeSimulation::kSleepProbeSteps;
    w.c.Step(frames);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("peer " + std::to_string(i));
        EXPECT_EQ(rope(i)->CollisionChecks(), checks[size_t(i)]);
        EXPECT_TRUE(rope(i)->IsSleeping());
        EXPECT_LE(rope(i)->SolvedSteps() - solved[size_t(i)], frames / RopeSimulation::kSleepProbeSteps + 1);
    }
}

// The match panel: four slots with lamps and two wires of two plugs each.
struct Matching : Wiring {
    std::vector<MatchConduitsTaskSO*> match;
    // Per peer: the lamp materials of colour 0, colour 1 and of a slot wanting nothing.
    std::vector<std::array<std::shared_ptr<engine::render::Material>, 3>> lamps;
    testkit::ScopedPrefab matchPlug{"test/MatchPlug",
                                    [this](engine::GameObject& go) { BuildPlug<Orvane::Interactable::MatchConduitsPlugPickupable>(go); }};
    testkit::ScopedPrefab panel{"test/MatchPanel", [this](engine::GameObject& go) {
                                    go.SetActive(false);
                                    go.AddComponent<AuthorityHandler>();
                                    auto* s = go.AddComponent<MatchConduitsTaskComponent>();
                                    s->TaskConfig = match.at(Peer());
                                    for (int i = 0; i < 4; ++i) {
                                        auto* g = engine::GameObject::Create("Slot");
                                        g->transform()->SetParent(go.transform());
                                        g->transform()->SetLocalPosition({float(i), 1, 1});
                                        g->AddComponent<AuthorityHandler>();
                                        auto* slot = g->AddComponent<MatchConduitsSlotComponent>();
                                        slot->ItemType = plugType.at(Peer());
                                        slot->MatchConduitsTaskComponent = s;
                                        slot->SlotLightRenderer = g->AddComponent<engine::render::MeshRenderer>();
                                        slot->EmptySlotLightMaterial = lamps.at(Peer())[2];
                                        auto* root = engine::GameObject::Create("Seat");
                                        root->transform()->SetParent(g->transform());
                                        slot->ItemRoot = root->transform();
                                        s->Slots.push_back(slot);
                                    }
                                    for (int k = 0; k < 2; ++k) {
                                        auto* w = engine::GameObject::Create("Wire");
                                        w->transform()->SetParent(go.transform());
                                        w->AddComponent<AuthorityHandler>();
                                        auto* wire = w->AddComponent<MatchConduitsWireComponent>();
                                        wire->UsePBDRopePhysics = false;
                                        s->Wires.push_back(wire);
                                    }
                                    go.SetActive(true);
                                }};
    NetworkId plugs[2][2];

    Matching() {
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                lamps.push_back({std::make_shared<engine::render::Material>("Amber"), std::make_shared<engine::render::Material>("Cyan"),
                                 std::make_shared<engine::render::Material>("Off")});
                auto* t = engine::Asset::CreateInstance<MatchConduitsTaskSO>();
                t->SetName("MatchConduits");
                t->Wires.resize(2);
                t->Wires[0].SlotLightMaterial = lamps.back()[0];
                t->Wires[1].SlotLightMaterial = lamps.back()[1];
                content[static_cast<size_t>(i)].manifest->Tasks.push_back(t);
                match.push_back(t);
            });
        at = Spawn(0, panel);
        for (int k = 0; k < 2; ++k)
            for (int e = 0; e < 2; ++e) plugs[k][e] = Spawn(0, matchPlug, {float(2 * k + e), 1, 0});
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                for (int k = 0; k < 2; ++k) {
                    auto* wire = Panel(i)->Wires[size_t(k)].Get();
                    wire->Plugs = {Plug(i, plugs[k][0]), Plug(i, plugs[k][1])};
                    for (auto id : plugs[k]) Plug(i, id)->WireComponent = wire;
                }
            });
    }
    MatchConduitsTaskComponent* Panel(int peer) { return At<MatchConduitsTaskComponent>(peer, at); }
    MatchConduitsSlotComponent* SlotAt(int peer, int index) { return Panel(peer)->Slots[size_t(index)].Get(); }
    // The lamps as peer `peer` shows them: A amber, C cyan, - off, ? anything else.
    std::string Lamps(int peer) {
        return c.In(peer, [&] {
            std::string out;
            for (int j = 0; j < 4; ++j) {
                auto m = SlotAt(peer, j)->SlotLightRenderer->sharedMaterial();
                const auto& l = lamps[size_t(peer)];
                out += m == l[0] ? 'A' : m == l[1] ? 'C' : m == l[2] ? '-' : '?';
            }
            return out;
        });
    }
    std::uint16_t DealMatch() {
        return c.In(0, [&] {
            std::vector<TaskSystem::Station*> pool{Panel(0)};
            return TaskSystem::Instance()->CreateNewTask(match[0], 120, pool).TaskId;
        });
    }
    int Completions() {
        return c.In(0, [&] { return TaskSystem::Instance()->GetNumTimesTaskSoWasCompletedByTeam(match[0]); });
    }
    // Peer 1 carries `plug` into slot `index` and every peer sees it plugged there.
    void PlugIn(NetworkId plug, int index) {
        PickUp(1, plug);
        c.In(1, [&] { SlotAt(1, index)->Interact(Hands(1)); });
        ASSERT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < 3; ++i)
                if (c.In(i, [&] { return SlotAt(i, index)->ItemId.Get(); }) != plug) return false;
            return true;
        }));
    }
};

TEST(MatchConduits, ADealLightsOneSlotPerColourOnEveryPeerAndOnlyTheRightPlugsComplete) {
    Matching w;
    ASSERT_TRUE(w.c.StepUntil([&] { return w.Lamps(2) == "----"; })) << "dark before a task";
    ASSERT_NE(w.DealMatch(), 0);
    ASSERT_TRUE(w.c.StepUntil([&] { return w.c.In(2, [&] { return w.Panel(2)->ActiveSlotIndices.Count() == 2; }); }));
    const int amber = w.c.In(0, [&] { return int(w.Panel(0)->ActiveSlotIndices.Get(0)); });
    const int cyan = w.c.In(0, [&] { return int(w.Panel(0)->ActiveSlotIndices.Get(1)); });
    ASSERT_NE(amber, cyan);
    std::string expected = "----";
    expected[size_t(amber)] = 'A';
    expected[size_t(cyan)] = 'C';
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.c.StepUntil([&] { return w.Lamps(i) == expected; })) << i << ": " << w.Lamps(i);

    // A cyan plug in the amber slot satisfies nothing.
    w.PlugIn(w.plugs[1][0], amber);
    w.c.Step(10);
    EXPECT_EQ(w.Completions(), 0);
    EXPECT_TRUE(w.c.In(0, [&] { return w.Panel(0)->IsActive.Get(); }));
    // Out again, and either plug of the right wire in each lit slot ends the task.
    w.c.In(1, [&] { w.SlotAt(1, amber)->Interact(w.Hands(1)); });
    ASSERT_TRUE(w.c.StepUntil([&] { return !w.c.In(0, [&] { return w.SlotAt(0, amber)->IsPlugged.Get(); }); }));
    w.c.In(1, [&] { w.Hands(1)->GetHeldPickupable()->Drop({}, true, false, 1.0f); });
    w.c.Step(5);
    w.PlugIn(w.plugs[0][1], amber);
    w.c.Step(10);
    EXPECT_EQ(w.Completions(), 0) << "one colour of two";
    w.PlugIn(w.plugs[1][0], cyan);
    ASSERT_TRUE(w.c.StepUntil([&] { return w.Completions() == 1; }));
    EXPECT_FALSE(w.c.In(2, [&] { return w.Panel(2)->IsActive.Get(); }));
    EXPECT_EQ(w.Lamps(1), expected) << "the lamps stay until the next deal";
}

} // namespace

namespace {

struct DeckPlugs : Wiring {
    DeckPlugs() {
        solidPlugs = true;
        Build();
    }
    struct Body {
        engine::Vector3 position, velocity;
        bool kinematic;
    };
    Body BodyOf(int peer) {
        return c.In(peer, [&] {
            auto* plug = Plug(peer, start);
            return Body{plug->transform()->position(), plug->RigidBody()->velocity(), plug->RigidBody()->isKinematic()};
        });
    }
};

TEST(ConduitPlug, ALooseBodyFollowsItsAuthorityOnWatchingPeersAndRestsWhereverTheAuthorityMoves) {
    DeckPlugs d;
    d.c.Step(240);
    const auto master = d.BodyOf(0);
    EXPECT_FALSE(master.kinematic);
    EXPECT_NEAR(master.position.y, 0.06f, 0.02f) << "on the deck";
    for (int peer : {1, 2}) {
        const auto copy = d.BodyOf(peer);
        EXPECT_TRUE(copy.kinematic) << "peer " << peer << ": the replicated pose moves the copy";
        EXPECT_LT(copy.velocity.magnitude(), 0.01f) << "peer " << peer << ": no speed gathered while it lies still";
        EXPECT_NEAR(copy.position.y, 0.06f, 0.02f) << "peer " << peer;
    }

    // The plug's authority moves to peer 1 without anyone holding it: its body is freed there
    // with nothing gathered and stays on the deck; peer 0 now watches.
    d.c.In(1, [&] { d.Plug(1, d.start)->GetComponent<AuthorityHandler>()->RequestAuthority({}, {}); });
    ASSERT_TRUE(d.c.StepUntil([&] { return d.c.In(1, [&] { return d.Plug(1, d.start)->HasStateAuthority(); }); }, 600));
    d.c.Step(120);
    const auto owner = d.BodyOf(1);
    EXPECT_FALSE(owner.kinematic);
    EXPECT_NEAR(owner.position.y, 0.06f, 0.02f) << "still on the deck";
    EXPECT_LT(owner.velocity.magnitude(), 0.05f);
    EXPECT_TRUE(d.BodyOf(0).kinematic);
    EXPECT_NEAR(d.BodyOf(0).position.y, 0.06f, 0.02f);
}

} // namespace
