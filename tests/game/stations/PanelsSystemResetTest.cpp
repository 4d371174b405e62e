// The system-reset panel under the scheduler: dealing turns a few switches off and labels
// their rooms, players on other peers turn them back on in order (the scheduler counting the
// ordered progress), an out-of-order flip costs every peer its penalty and turns the chosen
// switches off again, and the completion side effects are applied once, by the panel's owner.
#include "tests/game/stations/PanelsFixture.h"

#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/interactable/TaskHighlighting.h"
#include "game/stations/panels/SystemReset.h"
#include "tests/support/WorldFixture.h"

using namespace panels_test;
using Orvane::Interactable::SystemResetSwitchComponent;
using Orvane::Interactable::SystemResetTaskSO;
using Decal = RoomDecalSetter::DecalType;

namespace {

// More switches than a task asks for: three are dealt, so two are left on, which gives the first
// test something that must stay untouched and the second one a wrong switch to flip.
constexpr int kSwitches = 5;
// One slot more than the three switches dealt, so the label check also meets a slot that has to
// stay dark.
constexpr int kResetSlots = 4;

// Members are initialised in declaration order, so the per-peer assets in cheer and config are
// filled before the prefab whose builder indexes them. The builders pick assets by Peer(), so a
// peer's objects refer to that peer's own copies.
struct ResetCrew : PanelCrew {
    std::vector<PlayerTaskSideEffectSo*> cheer = AddPlayerEffect("Cheer");
    std::vector<SystemResetTaskSO*> config = AddTask<SystemResetTaskSO>("SystemReset", [](SystemResetTaskSO& so) {
        so.RequiredProgressPerTask = 3;
    });
    // Switch 0 stands in the bridge, 1 in the hold, the others nowhere.
    testkit::ScopedPrefab switchPrefab{"test/ResetSwitch", [this](engine::GameObject& go) {
                                           // The object stays inactive while components are added
                                           // and fields set, and is activated last, so that
                                           // activation meets a finished setup. The panel's
                                           // builder keeps the same order.
                                           go.SetActive(false);
                                           go.AddComponent<AuthorityHandler>();
                                           auto* s = go.AddComponent<SystemResetSwitchComponent>();
                                           // One penalty per switch, so a single wrong flip adds
                                           // exactly one effect to an ape. The test's count of
                                           // effects rests on this.
                                           s->invalidResetPenalties.emplace_back(Here().dizzy);
                                           go.SetActive(true);
                                       }};
    testkit::ScopedPrefab panelPrefab{"test/ResetPanel", [this](engine::GameObject& go) {
                                          go.SetActive(false);
                                          go.AddComponent<AuthorityHandler>();
                                          auto* p = go.AddComponent<SystemResetTaskComponent>();
                                          config.at(Peer())->TaskCompleteSideEffects = {engine::Ref<BaseTaskSideEffectSO>(cheer.at(Peer()))};
                                          p->TaskConfig = config.at(Peer());
                                          // Only the two rooms that switches 0 and 1 stand in are
                                          // mapped. A switch without a room has no entry here, and
                                          // the test expects the Cockpit label for it.
                                          p->roomToDecalMappings.push_back({Here().bridge, Decal::Botany});
                                          p->roomToDecalMappings.push_back({Here().hold, Decal::CargoBay});
                                          // The indicator, status light and decal of a slot go
                                          // into three separate lists at the same index, so slot i
                                          // of one list belongs with slot i of the others.
                                          for (int i = 0; i < kResetSlots; ++i) {
                                              auto* slot = Child(go, (std::string("Slot") + std::to_string(i)).c_str());
                                              p->roomIndicatorObjects.emplace_back(Child(*slot, "Indicator"));
                                              p->statusLights.emplace_back(slot->AddComponent<Orvane::Interactable::TaskStageResult>());
                                              auto* filter = slot->AddComponent<engine::render::MeshFilter>();
                                              // A mesh of its own for each slot, because labelling
                                              // writes UVs into the mesh and slots with different
                                              // rooms must not share them. Its four corners match
                                              // the four UVs of a label, in the same order.
                                              auto quad = std::make_shared<engine::render::Mesh>();
                                              quad->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
                                              filter->sharedMesh = quad;
                                              auto* decal = slot->AddComponent<RoomDecalSetter>();
                                              decal->decalMesh = filter;
                                              p->roomDecals.emplace_back(decal);
                                          }
                                          go.SetActive(true);
                                      }};
    std::vector<NetworkId> switches;
    NetworkId panel;

    ResetCrew() {
        for (int i = 0; i < kSwitches; ++i) {
            switches.push_back(Spawn(0, switchPrefab));
            // The room is set by hand on every peer with that peer's own asset. This is finished
            // for all switches before the panel is spawned.
            for (int p = 0; p < c.Count(); ++p)
                c.In(p, [&] {
                    Switch(p, i)->RoomSO = i == 0 ? Here().bridge : i == 1 ? Here().hold : nullptr;
                    Switch(p, i)->setActive(true);
                });
        }
        panel = Spawn(0, panelPrefab);
    }
    // The network id names the same switch on every peer, but the pointer returned belongs to one
    // peer's runner. An index outside 0 to 4 throws from at().
    SystemResetSwitchComponent* Switch(int peer, int i) {
        return testkit::Find<SystemResetSwitchComponent>(c.Runner(peer), switches.at(static_cast<size_t>(i)));
    }
    SystemResetTaskComponent* Panel(int peer) { return testkit::Find<SystemResetTaskComponent>(c.Runner(peer), panel); }
    // The chosen switches' indices, in order, as `peer` sees them.
    std::vector<int> Chosen(int peer) {
        // Pointers are compared only within one peer, and indices are returned because those can
        // be compared between peers. A chosen switch that matches none of the five adds nothing,
        // so callers wait for a size of three before they use the result.
        return c.In(peer, [&] {
            std::vector<int> out;
            for (auto* s : Panel(peer)->ChosenSwitches())
                for (int i = 0; i < kSwitches; ++i)
                    if (Switch(peer, i) == s) out.push_back(i);
            return out;
        });
    }
    bool On(int peer, int i) { return c.In(peer, [&] { return Switch(peer, i)->IsActive.Get(); }); }
    // With `on` false this asks whether all of them are off. An empty list gives true, which is
    // why the waits below check the size first.
    bool AllOn(int peer, const std::vector<int>& which, bool on) {
        for (int i : which)
            if (On(peer, i) != on) return false;
        return true;
    }
    std::uint16_t Progress(std::uint16_t task) { return c.In(0, [&] { return TaskSystem::Instance()->GetTask(task).Progress; }); }
    // A use of switch i by `peer`'s ape (an instant one): done once that peer holds the switch.
    void Flip(int peer, int i) {
        // The use only starts here. The wait below ends at once if the peer already holds the
        // switch from an earlier flip, so the two extra steps are what give the flip itself time
        // to run. Callers still have to wait for other peers to see it.
        c.In(peer, [&] { Switch(peer, i)->Interact(Hands(peer)); });
        EXPECT_TRUE(c.StepUntil([&] { return c.In(peer, [&] { return Switch(peer, i)->HasStateAuthority(); }); }));
        c.Step(2);
    }
};

} // namespace

TEST(PanelsSystemReset, SwitchesTurnedOnInTheDealtOrderCompleteTheTaskOutOfOrderCostsEveryPeer) {
    ResetCrew crew;
    const std::uint16_t task = crew.StartTask(crew.config[0], crew.panel);
    ASSERT_NE(task, 0);
    std::vector<int> chosen;
    // Each poll overwrites `chosen`, so after the wait it holds the order that peer 2 last saw.
    // The later flips follow that order.
    ASSERT_TRUE(crew.c.StepUntil([&] {
        chosen = crew.Chosen(2);
        return chosen.size() == 3 && crew.AllOn(2, chosen, false);
    }));
    crew.c.Step(2);
    EXPECT_EQ(crew.c.In(0, [&] { return crew.Panel(0)->TaskGoalValue.Get(); }), 1) << "counted down as the switches went off";
    for (int i = 0; i < kSwitches; ++i)
        if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) {
            EXPECT_TRUE(crew.On(2, i)) << "switch " << i;
        }
    // Labels and indicators on another peer.
    crew.c.In(1, [&] {
        auto* p = crew.Panel(1);
        for (int slot = 0; slot < kResetSlots; ++slot) {
            SCOPED_TRACE(slot);
            EXPECT_EQ(p->roomIndicatorObjects[static_cast<size_t>(slot)]->activeSelf(), slot < 3);
            // Slot 3 has only its dark indicator to check. Going on would read chosen[3], past the
            // end of the three dealt switches.
            if (slot >= 3) continue;
            const int which = chosen[static_cast<size_t>(slot)];
            // For example, with switches 4, 0 and 1 dealt, the slots must read Cockpit, Botany and
            // CargoBay.
            const Decal decal = which == 0 ? Decal::Botany : which == 1 ? Decal::CargoBay : Decal::Cockpit;
            const auto want = RoomDecalSetter::UVsFor(decal);
            EXPECT_EQ(p->roomDecals[static_cast<size_t>(slot)]->decalMesh->mesh()->uv(),
                      std::vector<Vector2>(want.begin(), want.end()));
        }
    });

    // Out of order: the second chosen switch first. It goes off again and every peer's ape
    // takes the switch's penalty.
    crew.Flip(1, chosen[1]);
    // Each peer is asked about its own ape, so the wait ends only when the penalty has reached all
    // three, not just the peer that flipped.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.EffectsOn(0, 0) == 1 && crew.EffectsOn(1, 1) == 1 && crew.EffectsOn(2, 2) == 1; }));
    crew.c.Step(10);
    EXPECT_TRUE(crew.AllOn(0, chosen, false));
    EXPECT_TRUE(crew.AllOn(2, chosen, false));
    EXPECT_EQ(crew.Progress(task), 0);

    // In order, by two players: the scheduler counts 1, then 2, then completes.
    crew.Flip(1, chosen[0]);
    // The next flip comes from another peer, so the scheduler has to have counted this one first.
    // Otherwise the second switch could arrive early and be taken as out of order.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Progress(task) == 1; }));
    crew.Flip(2, chosen[1]);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Progress(task) == 2; }));
    EXPECT_FALSE(crew.TaskOver(task));
    crew.Flip(1, chosen[2]);
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.TaskOver(task); }));
    // The scheduler can be done with the task before the panel on another peer has let go of it,
    // so the reset state is read only after peer 2 sees no bound task.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(2, [&] { return crew.Panel(2)->BoundTaskId(); }) == 0; }));
    crew.c.Step(10);
    // Whichever peer held the panel last applied it, and only that one.
    EXPECT_EQ(crew.EffectsOn(0, 0) + crew.EffectsOn(1, 1) + crew.EffectsOn(2, 2), 4)
        << "three failure penalties and one completion side effect";
    EXPECT_FALSE(crew.c.In(0, [&] { return crew.Panel(0)->hasStarted.Get(); }));
    for (int i = 0; i < kSwitches; ++i) EXPECT_TRUE(crew.On(2, i)) << "the reset turns every switch on: " << i;
}

TEST(PanelsSystemReset, AnUnchosenSwitchResetsThePanelUntilEveryChosenOneIsOn) {
    ResetCrew crew;
    const std::uint16_t task = crew.StartTask(crew.config[0], crew.panel);
    std::vector<int> chosen;
    ASSERT_TRUE(crew.c.StepUntil([&] {
        chosen = crew.Chosen(1);
        return chosen.size() == 3 && crew.AllOn(1, chosen, false);
    }));
    // Finds the lowest index that was not dealt: 3 for the switches 0, 1 and 2, or 1 for 2, 0 and
    // 4. With three of five dealt the search stops at 3 at the latest.
    int stray = 0;
    while (std::find(chosen.begin(), chosen.end(), stray) != chosen.end()) ++stray;
    crew.Flip(1, chosen[0]);
    // Both the replicated switch and the counted progress must be there, so that the reset that
    // follows has something to undo in each.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.On(2, chosen[0]) && crew.Progress(task) == 1; }));
    // With chosen switches still off, the stray switch resets the panel and goes off itself.
    crew.Flip(2, stray);
    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.On(1, stray) && !crew.On(1, chosen[0]); }));
    EXPECT_TRUE(crew.c.StepUntil([&] { return crew.Progress(task) == 0; }));
    // Once every chosen one is on the task is complete and the panel reset: every switch on.
    for (int i : chosen) crew.Flip(1, i);
    // The stray switch is still off while the three chosen ones are flipped, so completion cannot
    // depend on it.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.TaskOver(task); }));
    // Nobody flipped the stray switch again, so seeing it on shows that the panel's reset did it.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.On(1, stray) && crew.AllOn(1, chosen, true); }));
}

class RoomDecalTest : public testkit::WorldFixture {};

TEST_F(RoomDecalTest, EachLabelTakesItsAtlasCell) {
    struct Case {
        Decal decal;
        std::array<Vector2, 4> uvs;
    };
    // One and two thirds, the cell borders of an atlas three cells wide and three high. The
    // corners of a case run from low to high u at the low v, then the same at the high v, which is
    // the vertex order of the panel's quads.
    const float t = 0.33333334f, tt = 0.6666667f;
    const Case cases[] = {
        {Decal::Mechanical, {{{0, tt}, {t, tt}, {0, 1}, {t, 1}}}},
        {Decal::Cockpit, {{{tt, tt}, {1, tt}, {tt, 1}, {1, 1}}}},
        {Decal::Medical, {{{tt, t}, {1, t}, {tt, tt}, {1, tt}}}},
        {Decal::CargoBay, {{{t, 0}, {tt, 0}, {t, t}, {tt, t}}}},
        {Decal::Computer, {{{tt, 0}, {1, 0}, {tt, t}, {1, t}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.decal));
        EXPECT_EQ(RoomDecalSetter::UVsFor(k.decal), k.uvs);
    }
}
