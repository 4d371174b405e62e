// The repair stations on three peers: the loose-screws emergency screwed shut through its
// input-update callback with scripted cursor clicks, and its room changes.
#include "tests/game/interactable/InteractableFixture.h"

#include "engine/physics/BoxCollider.h"
#include "game/interactable/InteractableInputComponent.h"
#include "game/ship/EnvironmentManager.h"
#include "game/ship/RoomEnvironmentProcessor.h"
#include "game/stations/repair/CoverPanelScrewComponent.h"
#include "game/stations/repair/ReplaceItemLayout.h"
#include "game/stations/repair/ReplaceItemTaskComponent.h"
#include "game/stations/repair/ReplaceScrewedItemTaskComponent.h"
#include "game/stations/repair/ReplaceScrewsTaskComponent.h"

#include <algorithm>
#include <string>

using namespace Orvane::Interactable;
using namespace Orvane::Stations;
using engine::Vector2;
using engine::Vector3;

namespace {

// A cursor that clicks once per Click(): the click is seen by the next input update only.
struct ClickInput : ITaskInput {
    // The starting ray runs along z at x = 100, far from the screws at x -1 to 1, so an update
    // that comes before any Aim hits none of them.
    engine::Ray ray{Vector3(100, 0, 0), Vector3(0, 0, 1)};
    bool clicked = false;
    bool IsTasksCursorClicked() override { return clicked; }
    // Reads the same flag as IsTasksCursorClicked. If a test leaves clicked true over several
    // frames, this reports a fresh click on each of them, so the script itself supplies no press
    // edge.
    bool WasTasksCursorJustClicked() override { return clicked; }
    bool CurrentDeviceTypeIsGamepad() override { return false; }
    bool IsUsingVirtualCursor() override { return false; }
    Vector2 GetTasksJoystickValues() override { return {}; }
    Vector2 GetTasksMouseDelta() override { return {}; }
    Vector2 GetTasksNavigateValues() override { return {}; }
    Vector2 CursorPosition() override { return {}; }
    Vector2 NormalizedCursorPosition() override { return {}; }
    engine::Ray GetCursorRay() override { return ray; }
    // Stands in for a real camera plane: the answer is the given point moved up by one, so the
    // result is fixed and does not depend on the ray.
    Vector3 RaycastCursorToCameraFacingPlane(Vector3 p) override { return p + Vector3(0, 1, 0); }
    void ResetTaskTouchDelta() override {}
    // Aims straight ahead from (x, 0, 0); screws sit at z 5.
    void Aim(float x) { ray = engine::Ray(Vector3(x, 0, 0), Vector3(0, 0, 1)); }
};

// Builds three screws as children of go and appends them to the station's own list from left to
// right. That order matters: character i of the look strings below is the screw at x = i - 1, so
// "-+-" means that only the middle one is tight.
void AddScrews(engine::GameObject& go, std::vector<engine::Ref<CoverPanelScrewComponent>>& screws) {
    for (float x : {-1.0f, 0.0f, 1.0f}) {
        auto* g = engine::GameObject::Create("Screw");
        g->transform()->SetParent(go.transform());
        // The position is set after the parent, so it counts from the station. With boxes 0.5 wide
        // at x -1, 0 and 1, a ray aimed at one of these values meets that screw alone, and a ray
        // at x = 5 meets none.
        g->transform()->SetLocalPosition({x, 0, 5});
        auto* box = g->AddComponent<engine::physics::BoxCollider>();
        box->SetSize({0.5f, 0.5f, 0.5f});
        auto* screw = g->AddComponent<CoverPanelScrewComponent>();
        screw->screwCollider = box;
        screws.push_back(screw);
    }
}

// Gives the station a camera on a child object of its own, which is switched off once the
// component is wired, so the camera starts out inactive.
void AddFocusCamera(engine::GameObject& go, Orvane::Interactable::Interactable& station) {
    auto* cam = engine::GameObject::Create("FocusCamera");
    cam->transform()->SetParent(go.transform());
    station.focusCamera = cam->AddComponent<engine::render::VirtualCamera>();
    cam->SetActive(false);
}

// Holds one set of task assets per peer and the prefabs built from them. The constructor fills the
// vectors in peer order; the prefab callbacks read them later, when a test spawns a station, and
// pick their entry with Peer(). A new asset vector must therefore be filled for every peer, in the
// same order, before anything that uses it is spawned.
struct RepairCrew : interact_test::Crew {
    std::vector<Orvane::Stations::ReplaceScrewsTaskSO*> screwsTask;
    std::vector<PickupableSO*> screwdriver;
    // Read while the looseScrews prefab is being built, so a test has to set it before it spawns
    // the station.
    bool needsTool = false;
    // A prefab callback receives only the new object, so the peer is found by comparing the
    // address of the current world with each peer's world. It throws when none matches, rather
    // than letting a callback wire in another peer's asset.
    size_t Peer() {
        for (int i = 0; i < c.Count(); ++i)
            if (&c.World(i) == &engine::World::Require()) return static_cast<size_t>(i);
        throw std::logic_error("no peer's world is current");
    }
    testkit::ScopedPrefab room{"test/BridgeRoom", [this](engine::GameObject& go) {
                                   // The object is inactive while its components are added and
                                   // wired, and is switched on last, so activation finds the
                                   // fields already set. The station prefabs below keep the same
                                   // order.
                                   go.SetActive(false);
                                   go.AddComponent<Orvane::Map::RoomEnvironmentProcessor>()->RoomSO = Here().bridge;
                                   go.SetActive(true);
                               }};
    testkit::ScopedPrefab looseScrews{"test/LooseScrews", [this](engine::GameObject& go) {
                                          go.SetActive(false);
                                          go.AddComponent<AuthorityHandler>();
                                          auto* station = go.AddComponent<ReplaceScrewsTaskComponent>();
                                          // Each peer has its own instance of the task asset, so
                                          // the station must take the one made in its own world;
                                          // at() throws if the constructor has not filled that
                                          // entry.
                                          station->TaskConfig = screwsTask.at(Peer());
                                          station->RoomSO = Here().bridge;
                                          // The list of required items stays empty unless a test
                                          // asks for the tool, and so the other tests can use the
                                          // station with empty hands.
                                          if (needsTool) station->requiredPickupables.push_back(screwdriver.at(Peer()));
                                          AddFocusCamera(go, *station);
                                          AddScrews(go, station->screws);
                                          go.SetActive(true);
                                      }};
    std::vector<Orvane::Stations::ReplaceItemTaskSO*> replaceTask;
    testkit::ScopedPrefab replaceStation{"test/ReplaceStation", [this](engine::GameObject& go) {
                                             go.SetActive(false);
                                             go.AddComponent<AuthorityHandler>();
                                             auto* station = go.AddComponent<ReplaceItemTaskComponent>();
                                             station->TaskConfig = replaceTask.at(Peer());
                                             AddFocusCamera(go, *station);
                                             AddScrews(go, station->Screws);
                                             // Two slots, as many as the task's TotalCount. They
                                             // lie at z -2, behind the cursor ray, which starts at
                                             // z 0 and runs towards positive z, so the scripted
                                             // clicks are aimed at the screws only. No part is put
                                             // into them.
                                             for (float x : {-1.0f, 1.0f}) {
                                                 auto* g = engine::GameObject::Create("Slot");
                                                 g->transform()->SetParent(go.transform());
                                                 g->transform()->SetLocalPosition({x, 0, -2});
                                                 station->Slots.push_back(g->AddComponent<ReplaceItemSlotComponent>());
                                             }
                                             go.SetActive(true);
                                         }};
    std::vector<Orvane::Stations::ReplaceScrewedItemTaskSO*> screwedTask;
    // Here the player uses the cover and not the station: the focus camera and the screws hang on
    // the cover's object, while the task configuration and the slot list belong to the station.
    testkit::ScopedPrefab screwedStation{"test/ScrewedStation", [this](engine::GameObject& go) {
                                             go.SetActive(false);
                                             go.AddComponent<AuthorityHandler>();
                                             auto* station = go.AddComponent<ReplaceScrewedItemTaskComponent>();
                                             station->TaskConfig = screwedTask.at(Peer());
                                             auto* slotGo = engine::GameObject::Create("Slot");
                                             slotGo->transform()->SetParent(go.transform());
                                             auto* slot = slotGo->AddComponent<ReplaceScrewedItemSlotComponent>();
                                             auto* coverGo = engine::GameObject::Create("Cover");
                                             coverGo->transform()->SetParent(go.transform());
                                             auto* cover = coverGo->AddComponent<ReplaceScrewedItemCoverComponent>();
                                             AddFocusCamera(*coverGo, *cover);
                                             AddScrews(*coverGo, cover->Screws);
                                             // The links run both ways: slot and cover each know
                                             // the station and each other. All four are set before
                                             // the object is switched on; a new slot and cover
                                             // pair needs the same four.
                                             slot->ReplaceScrewedItemTaskComponent = station;
                                             slot->ReplaceScrewedItemCoverComponent = cover;
                                             cover->ReplaceScrewedItemTaskComponent = station;
                                             cover->ReplaceScrewedItemSlotComponent = slot;
                                             station->Slots.push_back(slot);
                                             go.SetActive(true);
                                         }};
    // One input per peer. Stations are given a pointer to an entry and read it in later frames, so
    // the entries must stay in place for as long as a station can be updated.
    ClickInput input[3];
    engine::net::NetworkId roomId;

    // Makes the three task assets and the tool once in each peer's world and lists the tasks in
    // that peer's manifest before any station exists. The loop runs in peer order, which makes
    // index i of every vector belong to peer i.
    RepairCrew() {
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                auto* t = engine::Asset::CreateInstance<Orvane::Stations::ReplaceScrewsTaskSO>();
                t->SetName("LooseScrews");
                t->Category = BaseTaskSO::TaskCategory::EmergentTask;
                content[static_cast<size_t>(i)].manifest->Tasks.push_back(t);
                screwsTask.push_back(t);
                screwdriver.push_back(engine::Asset::CreateInstance<PickupableSO>());
                auto* r = engine::Asset::CreateInstance<Orvane::Stations::ReplaceItemTaskSO>();
                r->SetName("ReplaceFuses");
                // Two slots count, of which one should be broken, and there is a cover panel as a
                // further goal: 2 + 1 gives the goal value of 3 that the replacement test reads.
                r->TotalCount = 2;
                r->NumBroken = 1;
                r->HasCoverPanel = true;
                // AddScrews always places three screws, so with two in use the third, at x = 1, is
                // the unused one and shows as u.
                r->NumScrews = 2;
                content[static_cast<size_t>(i)].manifest->Tasks.push_back(r);
                replaceTask.push_back(r);
                auto* sc = engine::Asset::CreateInstance<Orvane::Stations::ReplaceScrewedItemTaskSO>();
                sc->SetName("ScrewedFuse");
                sc->TotalCount = 1;
                sc->NumBroken = 1;
                // Again two of the three screws are used, so tightening the ones at x -1 and 0 is
                // enough to finish this task.
                sc->NumScrews = 2;
                content[static_cast<size_t>(i)].manifest->Tasks.push_back(sc);
                screwedTask.push_back(sc);
            });
        // The match makes the session's objects valid for the stations' work.
        c.In(0, [&] { c.Runner(0)->Spawn(std::string("testkit/Match")); });
        // The room is spawned before any station, and its id is kept because Emergency() looks the
        // room up on each peer by it.
        roomId = Spawn(0, room);
        // Environment managers are plain local objects, not spawned ones, so each peer has to
        // create its own in its own world.
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [] { engine::GameObject::Create("Environment")->AddComponent<EnvironmentManager>(); });
    }
    // Finds the station on one peer and hands it that peer's scripted input on every call, so no
    // test has to attach the input separately. The callers run it inside c.In(peer), so that the
    // peer's world is the current one.
    ReplaceScrewsTaskComponent* Screws(int peer, engine::net::NetworkId at) {
        auto* s = testkit::Find<ReplaceScrewsTaskComponent>(c.Runner(peer), at);
        s->SetTaskInput(&input[peer]);
        return s;
    }
    // The room's emergency value as one peer sees it. It reads 0 while no change applies and -1
    // while one open station has taken its unit.
    std::int16_t Emergency(int peer) {
        return c.In(peer, [&] { return testkit::Find<Orvane::Map::RoomEnvironmentProcessor>(c.Runner(peer), roomId)->EmergencyValue.Get(); });
    }
    // The screws as peer `peer` sees them: + tight, - loose; then the cover.
    std::string Look(int peer, engine::net::NetworkId at) {
        return c.In(peer, [&] {
            std::string out;
            auto* s = Screws(peer, at);
            for (auto& screw : s->screws) out += screw->IsScrewed.Get() ? "+" : "-";
            return out + (s->IsCovered.Get() ? " covered" : " open");
        });
    }
    // Creates the task on peer 0 with a pool that holds only this station, which leaves no other
    // station to be chosen. The returned id is what GetValue later asks for, and 0 would mean that
    // no task was made.
    std::uint16_t Deal(engine::net::NetworkId at) {
        return c.In(0, [&] {
            std::vector<TaskSystem::Station*> pool{Screws(0, at)};
            return TaskSystem::Instance()->CreateNewTask(screwsTask[0], 60, pool).TaskId;
        });
    }
    // One input update of peer 1's station, clicking at x when given.
    void Update(engine::net::NetworkId at, std::optional<float> clickAt) {
        c.In(1, [&] {
            // The flag is raised for this single OnInputUpdate and lowered again before the
            // callback returns, so frames stepped afterwards see no press and cannot turn a second
            // screw.
            input[1].clicked = clickAt.has_value();
            if (clickAt) input[1].Aim(*clickAt);
            Screws(1, at)->OnInputUpdate();
            input[1].clicked = false;
        });
    }
    bool Settled(engine::net::NetworkId at, const std::string& look) {
        // All three comparisons stand in one condition, so the peers have to agree at the same
        // step; a look that reaches them one after another and changes again in between does not
        // count.
        return c.StepUntil([&] { return Look(0, at) == look && Look(1, at) == look && Look(2, at) == look; });
    }
};

// Follows one emergency from start to end: closed at spawn, opened by the deal, tightened click by
// click by peer 1, closed by the last screw and counted once as completed. Peer 1 does the work
// while peer 0 deals the task, so the results also have to travel between peers.
TEST(LooseScrews, DealtOpenThenScrewedShutClickByClickThroughTheInputUpdate) {
    RepairCrew crew;
    const auto at = crew.Spawn(0, crew.looseScrews);
    ASSERT_TRUE(crew.Settled(at, "+++ covered")) << "spawned closed";
    // Withdrawing a change that was never applied would lift the value to 1 here.
    EXPECT_EQ(crew.Emergency(0), 0) << "closing at spawn withdraws nothing";
    const std::uint16_t task = crew.Deal(at);
    ASSERT_NE(task, 0);
    ASSERT_TRUE(crew.Settled(at, "--- open"));
    // Opening takes one unit from the room, 0 to -1. It is awaited on its own, since the room's
    // value may reach peer 0 at another step than the station's look.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Emergency(0) == -1; }));

    crew.c.In(1, [&] { crew.Screws(1, at)->Interact(crew.Hands(1)); });
    // Both conditions are needed before the first click: the station has to count peer 1 as its
    // user, and the clicks change networked screw state, which peer 1 should do only once it holds
    // the authority.
    ASSERT_TRUE(crew.c.StepUntil([&] {
        return crew.c.In(1, [&] { return crew.Screws(1, at)->IsLocalPlayerInteracting() && crew.Screws(1, at)->HasStateAuthority(); });
    }));
    // The rows are played in order on one station, so each look includes what earlier rows did:
    // after "-+-" the click at x = -1 gives "++-". Inserting or moving a row changes the looks of
    // those after it.
    struct Click {
        const char* label;
        std::optional<float> at;
        const char* look;
    } clicks[] = {
        {"a click beside every screw", 5.0f, "--- open"},
        {"aimed at a screw without a click", std::nullopt, "--- open"},
        {"the middle screw", 0.0f, "-+- open"},
        {"the middle screw again: already tight, never loosened", 0.0f, "-+- open"},
        {"the left screw", -1.0f, "++- open"},
    };
    for (const auto& k : clicks) {
        SCOPED_TRACE(k.label);
        crew.Update(at, k.at);
        // Read on peer 1 with no step in between, so the change has to come from the input update
        // itself and not from a later frame.
        EXPECT_EQ(crew.c.In(1, [&] { return crew.Look(1, at); }), k.look);
    }
    // Two of three screws are tight at this point, and the task's value still has to be 0:
    // progress comes with the closed cover, not with single screws.
    EXPECT_EQ(crew.c.In(1, [&] { return crew.Screws(1, at)->GetValue(task); }), 0);
    crew.Update(at, 1.0f);
    ASSERT_TRUE(crew.Settled(at, "+++ covered")) << "the last screw closes the cover";
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.Emergency(0) == 0; })) << "the room change is withdrawn";
    // Nothing in this test calls EndInteract, so the station itself has to let the player go once
    // it is closed.
    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.c.In(1, [&] { return crew.Screws(1, at)->IsInteracting(); }); }));
    // Completion is counted by the task system on peer 0, and it is looked up with peer 0's own
    // asset because the other peers hold different instances.
    ASSERT_TRUE(crew.c.StepUntil([&] {
        return crew.c.In(0, [&] { return TaskSystem::Instance()->GetNumTimesTaskSoWasCompletedByTeam(crew.screwsTask[0]); }) == 1;
    }));
    // The extra steps give a late second withdrawal time to arrive; it would show as 1 instead of
    // 0.
    crew.c.Step(10);
    EXPECT_EQ(crew.Emergency(0), 0) << "completion closes nothing twice";
}

// A half-finished repair is not kept. Two tight screws are loosened again when the player leaves,
// the station stays open, and the room's change stays applied exactly once.
TEST(LooseScrews, LeavingHalfWayLoosensEveryScrewAndAppliesTheRoomChangeOnce) {
    RepairCrew crew;
    const auto at = crew.Spawn(0, crew.looseScrews);
    crew.Deal(at);
    ASSERT_TRUE(crew.Settled(at, "--- open"));
    crew.c.In(1, [&] { crew.Screws(1, at)->Interact(crew.Hands(1)); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return crew.Screws(1, at)->HasStateAuthority(); }); }));
    crew.Update(at, 0.0f);
    crew.Update(at, 1.0f);
    // Waiting for all peers here proves that the two tightened screws were really shared, so the
    // loose look after leaving is a reset and not a click that never arrived.
    ASSERT_TRUE(crew.Settled(at, "-++ open"));
    crew.c.In(1, [&] { crew.Screws(1, at)->EndInteract(); });
    ASSERT_TRUE(crew.Settled(at, "--- open"));
    // A second apply (the hook and a direct call for one change) takes one unit, not two.
    crew.c.In(1, [&] { crew.Screws(1, at)->ApplyEmergencyChange(); });
    // The steps let a repeated change reach peer 0, where the value would read -2.
    crew.c.Step(10);
    EXPECT_EQ(crew.Emergency(0), -1);
}

// Nothing here gives peer 1 the screwdriver, so the station has to refuse, and the reason it
// writes into the out parameter is what gets checked.
TEST(LooseScrews, TheToolIsRequiredWhenTheStationNamesOne) {
    RepairCrew crew;
    crew.needsTool = true;
    const auto at = crew.Spawn(0, crew.looseScrews);
    crew.Deal(at);
    ASSERT_TRUE(crew.Settled(at, "--- open"));
    const InteractFailureType refusal = crew.c.In(1, [&] {
        InteractFailureType f;
        crew.Screws(1, at)->CanInteract(crew.Hands(1), f);
        return f;
    });
    EXPECT_EQ(refusal, InteractFailureType::RequiredPickupable);
}

} // namespace

namespace {

// The cover's screws (+ tight, - loose, u unused), the station's cover, and each slot: its
// state letter and c when covered.
std::string LookReplace(RepairCrew& crew, int peer, engine::net::NetworkId at) {
    // Unused is tested before tight, so an unused screw shows as u whatever its IsScrewed says.
    // The slot letter is picked by the numeric state, with 1 to 4 giving N, B, E and U and 0
    // giving a question mark; a change to the order of SlotState must be matched in this string.
    return crew.c.In(peer, [&] {
        auto* s = testkit::Find<ReplaceItemTaskComponent>(crew.c.Runner(peer), at);
        std::string out;
        for (auto& screw : s->Screws) out += screw->IsUnused.Get() ? "u" : screw->IsScrewed.Get() ? "+" : "-";
        out += s->IsCovered.Get() ? " covered" : " open";
        for (auto& slot : s->Slots)
            out += std::string(" ") + "?NBEU"[static_cast<int>(slot->State.Get())] + (slot->IsCovered.Get() ? "c" : "");
        return out;
    });
}

// The cover is one part of the task here: loosening its used screws takes it off the station and
// off both slots, and a failed task puts it back on all of them.
TEST(ReplaceItem, UnscrewingOpensTheCoverAndAnEndedTaskClosesStationAndSlotsAlike) {
    RepairCrew crew;
    const auto at = crew.Spawn(0, crew.replaceStation);
    auto settled = [&](const std::string& look) {
        // Peers 0 and 2 are compared because peer 1 does the clicking; its own view is checked
        // directly after each click.
        return crew.c.StepUntil([&] { return LookReplace(crew, 0, at) == look && LookReplace(crew, 2, at) == look; });
    };
    // Slots without parts are empty; the third screw is unused.
    ASSERT_TRUE(settled("++u covered Ec Ec"));
    const std::uint16_t task = crew.c.In(0, [&] {
        std::vector<TaskSystem::Station*> pool{testkit::Find<ReplaceItemTaskComponent>(crew.c.Runner(0), at)};
        return TaskSystem::Instance()->CreateNewTask(crew.replaceTask[0], 60, pool).TaskId;
    });
    ASSERT_NE(task, 0);
    // Must run inside c.In(peer) like Screws(), and it too attaches the peer's input on every
    // lookup.
    auto station = [&](int peer) {
        auto* s = testkit::Find<ReplaceItemTaskComponent>(crew.c.Runner(peer), at);
        s->SetTaskInput(&crew.input[peer]);
        return s;
    };
    EXPECT_EQ(crew.c.In(0, [&] { return station(0)->TaskGoalValue.Get(); }), 3) << "two used slots and the cover";
    crew.c.In(1, [&] { station(1)->Interact(crew.Hands(1)); });
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return station(1)->IsLocalPlayerInteracting(); }); }));
    // One press seen by one input update, as in RepairCrew::Update, but for the replacement
    // station. Three calls at -1, 1 and 0 touch each screw once.
    auto click = [&](float x) {
        crew.c.In(1, [&] {
            crew.input[1].clicked = true;
            crew.input[1].Aim(x);
            station(1)->OnInputUpdate();
            crew.input[1].clicked = false;
        });
    };
    click(-1);
    EXPECT_EQ(LookReplace(crew, 1, at), "-+u covered Ec Ec") << "slots not working: a click loosens";
    click(1);
    EXPECT_EQ(LookReplace(crew, 1, at), "-+u covered Ec Ec") << "the unused screw changes nothing that counts";
    click(0);
    ASSERT_TRUE(settled("--u open E E")) << "the last used screw takes the cover off";
    // With the cover off, the screwing is over, and the station ends the use without a call from
    // the test.
    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.c.In(1, [&] { return station(1)->IsInteracting(); }); }));
    // Taking the cover off is preparation, not progress: with no working part in a slot and the
    // cover open, none of the three goals is met.
    EXPECT_EQ(crew.c.In(0, [&] { return station(0)->GetValue(task); }), 0);

    // The task fails while the cover is off.
    crew.c.In(0, [&] { station(0)->Rpc_NotifyComplete(false); });
    // Closing restores the cover flags only: the two used screws stay loose, which is why the look
    // is "--u" and not the "++u" seen at spawn.
    ASSERT_TRUE(settled("--u covered Ec Ec"));
}

} // namespace

namespace {

// Unlike the tests above, this one never calls OnInputUpdate. It sets the input and steps the
// session, so the press is read by the real frame updates, and a press held over many frames must
// still turn only one screw.
TEST(ScrewedReplacement, AHeldPressTurnsOneScrewAndTheLastTightScrewEndsTheTask) {
    RepairCrew crew;
    const auto at = crew.Spawn(0, crew.screwedStation);
    auto station = [&](int peer) { return testkit::Find<ReplaceScrewedItemTaskComponent>(crew.c.Runner(peer), at); };
    // The cover is what reads the cursor here, so the input is attached to it and not to the
    // station.
    auto cover = [&](int peer) {
        auto* c = station(peer)->Slots[0]->ReplaceScrewedItemCoverComponent.Get();
        c->SetTaskInput(&crew.input[peer]);
        return c;
    };
    auto look = [&](int peer) {
        return crew.c.In(peer, [&] {
            std::string out;
            for (auto& screw : cover(peer)->Screws) out += screw->IsUnused.Get() ? "u" : screw->IsScrewed.Get() ? "+" : "-";
            return out;
        });
    };
    ASSERT_TRUE(crew.c.StepUntil([&] { return look(0) == "++u" && look(2) == "++u"; })) << "spawned tight, third unused";
    const std::uint16_t task = crew.c.In(0, [&] {
        std::vector<TaskSystem::Station*> pool{station(0)};
        return TaskSystem::Instance()->CreateNewTask(crew.screwedTask[0], 60, pool).TaskId;
    });
    ASSERT_NE(task, 0);
    // The slot has no part: it is laid out empty behind a loose cover.
    ASSERT_TRUE(crew.c.StepUntil([&] { return look(2) == "--u"; }));
    EXPECT_FALSE(crew.c.In(1, [&] { return cover(1)->IsPickable(crew.Hands(1)); })) << "nothing to screw on an empty slot";
    // A working part arrives (set directly here): the cover now wants screwing.
    crew.c.In(0, [&] { station(0)->Slots[0]->State = ReplaceItemSlotComponent::SlotState::Normal; });
    // The slot's new state is set on peer 0 and has to reach peer 1 before its cover asks to be
    // screwed shut; an earlier Interact could still meet the refusal checked above.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return cover(1)->ShouldScrew(); }); }));
    crew.c.In(1, [&] { cover(1)->Interact(crew.Hands(1)); });
    // The authority is checked on the station and the use on the cover, because these are two
    // components and the player holds one through the other.
    ASSERT_TRUE(crew.c.StepUntil([&] { return crew.c.In(1, [&] { return station(1)->HasStateAuthority() && cover(1)->IsLocalPlayerInteracting(); }); }));

    crew.input[1].Aim(-1);
    crew.input[1].clicked = true;
    // The scripted input reports a fresh click in each of these ten frames, so one turned screw
    // means that the cover finds the start of a press by itself.
    crew.c.Step(10);
    EXPECT_EQ(look(1), "+-u") << "ten frames of one press turn one screw";
    // The middle screw is still loose and now under the cursor, so only the missing new press
    // keeps it from turning.
    crew.input[1].Aim(0);
    crew.c.Step(10);
    EXPECT_EQ(look(1), "+-u") << "moving a held press finds no new edge";
    crew.input[1].clicked = false;
    // Two frames without a press let the cover notice the release; without them the next press
    // would look like the old one going on. The aim stays on the middle screw.
    crew.c.Step(2);
    crew.input[1].clicked = true;
    ASSERT_TRUE(crew.c.StepUntil([&] { return look(0) == "++u"; }));
    crew.input[1].clicked = false;
    ASSERT_TRUE(crew.c.StepUntil([&] { return !crew.c.In(1, [&] { return cover(1)->IsInteracting(); }); })) << "the last screw ends the use";
    ASSERT_TRUE(crew.c.StepUntil([&] {
        return crew.c.In(0, [&] { return TaskSystem::Instance()->GetNumTimesTaskSoWasCompletedByTeam(crew.screwedTask[0]); }) == 1;
    }));
}

} // namespace

namespace {

using Orvane::Stations::LayOutReplaceSlots;
using Orvane::Stations::ReplaceSlotLayout;

// N normal, B broken, E empty, U unused.
std::string Letters(const std::vector<ReplaceSlotLayout>& layout) {
    // ReplaceSlotLayout counts from 0 for N, so this string has no leading filler, unlike the one
    // in LookReplace that is indexed by SlotState.
    std::string out;
    for (auto l : layout) out += "NBEU"[static_cast<int>(l)];
    return out;
}

TEST(ReplaceItemLayout, FixedGeneratorTable) {
    // parts[i] tells whether slot i holds a part, and total is how many slots from the front are
    // in use. A row with no expected text depends on the draws and is held only to the general
    // rules at the end of the loop.
    struct Case {
        const char* label;
        std::vector<bool> parts;
        int total, broken;
        std::int32_t seed;
        const char* expected;
    } cases[] = {
        {"nothing to break: every used slot works", {true, true, true}, 3, 0, 7, "NNN"},
        {"as many to break as slots: all break", {true, true, true}, 3, 3, 7, "BBB"},
        {"more to break than slots", {true, true}, 2, 5, 7, "BB"},
        {"an empty slot stays empty and counts as broken", {false, true, true}, 3, 1, 7, "ENN"},
        {"the unused tail counts in the slots left", {true, true, true, true}, 2, 2, 1, nullptr},
        {"the last slots break when the draws kept them", {true, true, true}, 3, 1, 7, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new generator for each row keeps the result tied to that row's seed, so rows can be
        // added or moved without changing the others.
        engine::net::NetworkRNG rng(c.seed);
        const std::string got = Letters(LayOutReplaceSlots(c.parts, c.total, c.broken, rng));
        ASSERT_EQ(got.size(), c.parts.size());
        if (c.expected) {
            EXPECT_EQ(got, c.expected);
        }
        // Whatever the draws: the tail is unused, and at most the wanted number break.
        for (size_t i = static_cast<size_t>(c.total); i < got.size(); ++i) EXPECT_EQ(got[i], 'U');
        // Empty slots are added to the broken ones because the layout counts them against the
        // wanted number: in "ENN" one break was wanted and the empty slot already supplies it. The
        // bound below takes the larger of the two, since slots that start empty can outnumber the
        // wanted breaks.
        const auto broken = std::count(got.begin(), got.end(), 'B') + std::count(got.begin(), got.end(), 'E');
        EXPECT_LE(broken, std::max(c.broken, static_cast<int>(std::count(c.parts.begin(), c.parts.end(), false))));
    }
}

// Works the layout out a second time from the same random numbers and compares slot by slot, over
// 40 seeds. It pins down when a draw is taken as well as the result: one draw too many or too few
// would shift all later slots.
TEST(ReplaceItemLayout, TheDrawsDecideAndAFullTailForcesTheLastBreaks) {
    // Replays the draws: each slot with something left to choose takes one draw, above one half
    // keeps it working.
    for (std::int32_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        // Two generators with one seed give the same numbers; the first is used up by the layout,
        // the second by the replay.
        engine::net::NetworkRNG rng(seed), replay(seed);
        const std::vector<bool> parts(5, true);
        const auto got = LayOutReplaceSlots(parts, 5, 2, rng);
        int broken = 0;
        for (int i = 0; i < 5; ++i) {
            ReplaceSlotLayout expected;
            // If the slots left are no more than the breaks still owed, this one must break and no
            // draw is taken. With nothing broken by i = 3, 5 - 3 = 2 slots remain for 2 breaks, so
            // the last two both break. Once two are broken, the rest work, again without a draw.
            if (5 - i <= 2 - broken) expected = ReplaceSlotLayout::Broken;
            else if (broken >= 2) expected = ReplaceSlotLayout::Normal;
            else expected = replay.NextDouble() > 0.5 ? ReplaceSlotLayout::Normal : ReplaceSlotLayout::Broken;
            if (expected == ReplaceSlotLayout::Broken) ++broken;
            EXPECT_EQ(got[static_cast<size_t>(i)], expected) << i;
        }
        // The forced breaks rule out too few and the check for two broken rules out too many, so
        // the count is exact for every seed.
        EXPECT_EQ(broken, 2) << "with no tail exactly the wanted number break";
    }
}

} // namespace
