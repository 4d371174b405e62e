// The surgery table: heart-rate rounding, a whole operation with injected tool touches on
// three peers, the heart rate falling to a failure, fault spots, a refused configuration,
// the tool following the cursor ray onto the table plane, and the highlights.
#include "tests/game/stations/ArcadeFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/stations/StationRegistration.h"
#include "game/stations/surgery/SurgeryTask.h"
#include "tests/support/WorldFixture.h"

#include <cmath>

using namespace Orvane::Interactable;
using namespace Orvane::Stations;
using Stage = SurgeryTaskComponent::Stage;
using Tool = SurgeryToolMouseController::Tool;

// Both 2.5 and 0.5 lie halfway and must drop to the even neighbour, 2 and 0, where plain half-up
// rounding would give 3 and 1. Values outside a byte are held at its ends: -3 reads 0 and 300
// reads 255. NaN must read 0 as well; it compares false with everything, so a simple min/max clamp
// may let it through to an integer conversion that is undefined in C++.
TEST(SurgeryHeartRate, RoundsToTheNearestWithTiesToEvenWithinAByte) {
    struct Case {
        float bpm;
        int readout;
    } cases[] = {{2.5f, 2}, {3.5f, 4}, {0.5f, 0}, {1.5f, 2}, {39.6f, 40}, {12.49f, 12}, {-3, 0}, {300, 255}, {NAN, 0}};
    for (const Case& c : cases) EXPECT_EQ(SurgeryTaskComponent::RoundBPM(c.bpm), c.readout) << c.bpm;
}

namespace {

// Builds a working surgery table out of plain objects and drives it by hand. The prefab builder
// wires one copy per peer, the constructor prepares the per-peer configs, and the helpers click
// slots or deliver touches in a chosen peer's context. Nothing is spawned until Spawn is called,
// which leaves a test room to change the configs or the fault count first.
struct Table : arcade_test::Arcade {
    // Indexed by peer number. The builder reads it with at(), so the constructor must have filled
    // it for a peer before the table is built there.
    std::vector<Orvane::Stations::SurgeryTaskSO*> configs;
    // Read while the prefab is being built, so a change after Spawn has no effect. Eight faults at
    // 5 beats apiece use up exactly the starting rate of 40.
    int faults = 8;
    testkit::ScopedPrefab table{"test/SurgeryTable", [this](engine::GameObject& go) {
                                    // The object is held inactive until the last statement of the
                                    // builder, so the task, the tool controller and the slots have
                                    // their references before the table goes live. Any new part
                                    // belongs between the two SetActive calls.
                                    go.SetActive(false);
                                    go.AddComponent<AuthorityHandler>();
                                    auto* task = go.AddComponent<SurgeryTaskComponent>();
                                    task->TaskConfig = configs.at(static_cast<size_t>(PeerHere()));
                                    // The shared cabinet helper hands back a joystick and a button
                                    // through references. The table uses neither, so two locals
                                    // take them.
                                    engine::Ref<InteractableJoystickComponent> unusedStick;
                                    engine::Ref<InteractableButtonComponent> unusedButton;
                                    arcade_test::AddCabinetParts(go, task, unusedStick, unusedButton);
                                    task->highlightMaterial = std::make_shared<engine::render::Material>();
                                    auto child = [&](engine::Transform* parent, const char* name, engine::Vector3 at) {
                                        auto* g = engine::GameObject::Create(name);
                                        g->transform()->SetParent(parent);
                                        g->transform()->SetLocalPosition(at);
                                        return g;
                                    };
                                    auto* surface = child(go.transform(), "Table", {});
                                    auto* controller = surface->AddComponent<SurgeryToolMouseController>();
                                    // The controllers on all peers read the same scripted input
                                    // object. A test therefore chooses who acts by the peer it
                                    // passes to Click and Touch, not by having separate inputs.
                                    controller->SetTaskInput(&input);
                                    auto* attach = child(surface->transform(), "CursorAttach", {0, 1, 0});
                                    controller->cursorAttach = attach->transform();
                                    // This collider is what Touch presents to a spot as the thing
                                    // that entered it. It hangs below the cursor's attach point,
                                    // which is where Tip looks for it.
                                    child(attach->transform(), "Tip", {})->AddComponent<engine::physics::BoxCollider>();
                                    task->toolController = controller;
                                    // Makes one slot with its model as a child and fills the
                                    // task's matching fields through the reference parameters. The
                                    // parent link matters: a tool that was put back is recognised
                                    // by its model being a child of its slot again.
                                    auto tool = [&](const char* name, float x, engine::Ref<engine::Transform>& model,
                                                    engine::Ref<engine::render::Renderer>& renderer, engine::Ref<SurgeryToolSlot>& slot,
                                                    Tool kind) {
                                        auto* s = child(go.transform(), name, {x, 0, 5});
                                        s->AddComponent<engine::physics::BoxCollider>();
                                        auto* m = child(s->transform(), "Model", {});
                                        auto* r = m->AddComponent<engine::render::MeshRenderer>();
                                        // One material is the resting state. The tests read a
                                        // highlight as a second entry in this list, so starting
                                        // with more would break their counts of 1 and 2.
                                        r->SetSharedMaterials({std::make_shared<engine::render::Material>()});
                                        model = m->transform();
                                        renderer = r;
                                        slot = s->AddComponent<SurgeryToolSlot>();
                                        slot->taskComponent = task;
                                        slot->toolKind = kind;
                                        slot->toolModel = m->transform();
                                    };
                                    tool("ScalpelSlot", 5, task->scalpelModel, task->scalpelMeshRenderer, task->scalpelSlot, Tool::Scalpel);
                                    tool("TweezersSlot", 7, task->tweezersModel, task->tweezersMeshRenderer, task->tweezersSlot,
                                         Tool::Tweezers);
                                    tool("GlueSlot", 9, task->glueGunModel, task->glueGunMeshRenderer, task->glueGunSlot, Tool::GlueGun);
                                    for (int i = 0; i < 2; ++i) {
                                        auto* spot = child(go.transform(), "Stitch", {static_cast<float>(i), 0, 0})
                                                         ->AddComponent<SurgeryIncisionSpotComponent>();
                                        spot->surgeryTask = task;
                                        task->incisionSpots.emplace_back(spot);
                                    }
                                    // All faults share one position. That does no harm here,
                                    // because touches are delivered by direct calls and not by
                                    // overlapping colliders.
                                    for (int i = 0; i < faults; ++i)
                                        task->faultSpots.emplace_back(
                                            child(go.transform(), "Fault", {0, 0, -1})->AddComponent<SurgeryIncisionFaultComponent>());
                                    auto* organ = child(go.transform(), "Organ", {2, 0, 2});
                                    task->removalSpots.emplace_back(organ->AddComponent<SurgeryRemovalSpotComponent>());
                                    task->dish = child(go.transform(), "Dish", {-3, 0, 0})->AddComponent<SurgeryDishComponent>();
                                    task->patientOpen = child(go.transform(), "Open", {});
                                    task->redAlertLight = child(go.transform(), "Alert", {});
                                    const int peer = PeerHere();
                                    // Notes the event under the peer's number, giving keys such as
                                    // "2:popped". Just the first stitch is wired, so a full
                                    // incision should leave exactly one note per peer although two
                                    // stitches open.
                                    task->incisionSpots[0]->onPopped.AddListener(engine::Unowned(events.Note(peer, "popped")));
                                    go.SetActive(true);
                                }};
    engine::net::NetworkId id;

    Table() {
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [&] {
                RegisterStationTypes();
                auto* config = engine::Asset::CreateInstance<Orvane::Stations::SurgeryTaskSO>();
                config->SetName("Surgery");
                config->BPMFailureSideEffect = {content.at(static_cast<size_t>(i)).dizzy};
                configs.push_back(config);
            });
    }
    void Spawn() { id = Crew::Spawn(0, table); }
    SurgeryTaskComponent* Task(int peer) { return Get<SurgeryTaskComponent>(peer, id); }
    Stage StageOn(int peer) { return On<SurgeryTaskComponent>(peer, id, [](auto& t) { return t.CurrentStage.Get(); }); }
    // Compares the stage at this moment on all peers. Stage changes may reach peers at different
    // steps, so after an action the tests poll this through StepUntil instead of asserting it at
    // once.
    bool StageEverywhere(Stage s) {
        for (int i = 0; i < c.Count(); ++i)
            if (StageOn(i) != s) return false;
        return true;
    }
    engine::physics::Collider* Tip(int peer) {
        return Task(peer)->toolController->cursorAttach->GetComponentInChildren<engine::physics::BoxCollider>();
    }
    // A fresh click on a slot, as its input update sees it.
    void Click(int peer, SurgeryToolSlot* slot) {
        // The ray starts 5 above the slot and points straight down, so it meets the slot's
        // collider. The click flag is raised for this one call and cleared again; left set, later
        // input updates would see a fresh click each time.
        c.In(peer, [&] {
            input.justClicked = true;
            input.ray = engine::Ray(slot->transform()->position() + engine::Vector3(0, 5, 0), {0, -1, 0});
            slot->OnInputUpdate();
            input.justClicked = false;
        });
    }
    // The cursor let go for a frame, then held down again.
    void ReleaseAndHold() {
        // A scalpel or glue gun does not work until the cursor has been let go once after the
        // pick. Two steps pass in each state so that the controller sees the release before the
        // new press. The cursor is left held on return, and the tests rely on that.
        input.held = false;
        c.Step(2);
        input.held = true;
        c.Step(2);
    }
    template <class Spot>
    void Touch(int peer, Spot* spot) {
        // Calls the trigger handler directly, past the physics step, so the distance between tip
        // and spot plays no part. What decides the outcome is the stage, the tool in hand and
        // whether it is in use.
        c.In(peer, [&] { spot->OnTriggerEnter(Tip(peer)); });
    }
    int Materials(int peer, engine::render::Renderer* r) {
        return c.In(peer, [&] { return static_cast<int>(r->sharedMaterials().size()); });
    }
};

} // namespace

TEST(SurgeryTable, AnOperationGoesThroughItsStagesOnEveryPeerWithTheToolsOfTheTray) {
    Table t;
    t.Spawn();
    EXPECT_TRUE(t.StageEverywhere(Stage::Incision));
    EXPECT_EQ(t.On<SurgeryTaskComponent>(2, t.id, [](auto& s) { return s.BPMReadout.Get(); }), 40);
    t.Use(1, t.id);
    SurgeryTaskComponent* task = t.Task(1);
    EXPECT_EQ(t.Materials(1, task->scalpelMeshRenderer.Get()), 2) << "the stage's tool is highlighted for the user";
    EXPECT_EQ(t.Materials(2, t.Task(2)->scalpelMeshRenderer.Get()), 1) << "only on the user's peer";

    t.Click(1, task->scalpelSlot.Get());
    EXPECT_EQ(task->toolController->CurrentTool, Tool::Scalpel);
    EXPECT_EQ(t.Materials(1, task->scalpelMeshRenderer.Get()), 1);
    t.input.held = true;
    t.c.Step(2);
    t.Touch(1, task->incisionSpots[0].Get());
    t.c.Step(2);
    EXPECT_FALSE(t.c.In(1, [&] { return task->incisionSpots[0]->IsPopped(); })) << "not before the cursor was released once";
    t.ReleaseAndHold();
    for (auto& spot : task->incisionSpots) t.Touch(1, spot.Get());
    EXPECT_TRUE(t.c.StepUntil([&] { return t.StageEverywhere(Stage::Extraction); }));
    t.c.Step(2);
    // The pop has to be announced on the peers that merely watch as well as on the one holding the
    // scalpel, and exactly once: a repeated event would raise the count to 2.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.events.Count(std::to_string(i) + ":popped"), 1) << i;
        EXPECT_TRUE(t.c.In(i, [&] { return t.Task(i)->patientOpen->activeSelf(); })) << i;
    }

    // Tweezers: the organ follows them to the dish. Glue on a stitch while extracting does nothing.
    t.Click(1, task->tweezersSlot.Get());
    EXPECT_EQ(task->toolController->CurrentTool, Tool::Tweezers);
    EXPECT_EQ(task->scalpelModel->parent(), task->scalpelSlot->transform()) << "the scalpel went back into its slot";
    SurgeryRemovalSpotComponent* organ = task->removalSpots[0].Get();
    // The cursor is still held from the incision and was not released after this pick, yet the
    // organ is taken. Unlike the scalpel, the tweezers grab without a release first.
    t.Touch(1, organ);
    EXPECT_TRUE(task->toolController->HasHeldObject());
    // Picking another tool lets the piece go where it is: still not removed.
    t.Click(1, task->glueGunSlot.Get());
    EXPECT_FALSE(task->toolController->HasHeldObject());
    t.Click(1, task->tweezersSlot.Get());
    t.Touch(1, organ);
    // The dish takes the organ because the tweezers are holding it again after the second touch.
    // Dropping it through the tool change did not count, so the stage moves on from here and not
    // earlier.
    t.Touch(1, task->dish.Get());
    EXPECT_TRUE(t.c.StepUntil([&] { return t.StageEverywhere(Stage::Closure); }));

    t.Click(1, task->glueGunSlot.Get());
    // The cursor has been held since the incision, so the freshly picked glue gun needs its own
    // release before it can close the same two stitches.
    t.ReleaseAndHold();
    for (auto& spot : task->incisionSpots) t.Touch(1, spot.Get());
    EXPECT_TRUE(t.c.StepUntil([&] { return t.StageEverywhere(Stage::Complete); }));
    EXPECT_EQ(t.On<SurgeryTaskComponent>(0, t.id, [](auto& s) { return s.GetValue(1); }), 1);
    EXPECT_TRUE(t.c.StepUntil([&] { return t.Focus(0, t.id) == engine::net::PlayerRef::None(); }));
    EXPECT_EQ(task->toolController->CurrentTool, Tool::None) << "every tool is put back";
    // An open patient loses 3 beats a second from 40, so a readout above 30 allows roughly three
    // seconds of operating. It also shows that peer 2 receives the readout.
    EXPECT_GT(t.On<SurgeryTaskComponent>(2, t.id, [](auto& s) { return s.BPMReadout.Get(); }), 30);

    // The scheduler's reset starts over.
    t.c.In(0, [&] { t.Task(0)->Reset(); });
    EXPECT_TRUE(t.c.StepUntil([&] { return t.StageEverywhere(Stage::Incision); }));
    // The second stitch is checked on a peer that never touched it, so the reset must restore the
    // spots everywhere and not just the stage.
    EXPECT_FALSE(t.c.In(2, [&] { return t.Task(2)->incisionSpots[1]->IsPopped(); }));
}

TEST(SurgeryTable, TheOpenPatientsHeartRateFallsToAFailureThatFlashesAndStartsOver) {
    Table t;
    t.Spawn();
    t.Use(1, t.id);
    SurgeryTaskComponent* task = t.Task(1);
    t.Click(1, task->scalpelSlot.Get());
    t.ReleaseAndHold();
    for (auto& spot : task->incisionSpots) t.Touch(1, spot.Get());
    EXPECT_TRUE(t.c.StepUntil([&] { return t.StageOn(1) == Stage::Extraction; }));
    // Timing starts when peer 1 itself sees the patient open, and ends when the same peer sees the
    // failure, so the delay to the other peers does not enter the measurement.
    const int opened = t.c.Runner(1)->Tick();
    // At 3 per second from 40 the readout shows 0 when the fractional rate reaches 0.5: 13.17 s.
    EXPECT_TRUE(t.c.StepUntil([&] { return t.StageOn(1) == Stage::Failure; }, 60 * 30));
    const float seconds = static_cast<float>(t.c.Runner(1)->Tick() - opened) * t.c.Runner(1)->DeltaTime();
    // The rate has to fall from 40 to 0.5, and 39.5 / 3 is 13.17 s. Waiting for a true zero would
    // take 40 / 3 = 13.33 s, which is outside the 0.1 s tolerance, so this also pins down that the
    // rounded readout decides the failure.
    EXPECT_NEAR(seconds, 39.5f / 3.0f, 0.1f);
    EXPECT_TRUE(t.c.StepUntil([&] { return t.StageEverywhere(Stage::Failure); }));
    t.c.Step(2);
    EXPECT_TRUE(t.c.In(2, [&] { return t.Task(2)->redAlertLight->activeSelf(); }));
    EXPECT_TRUE(t.c.StepUntil([&] { return t.Focus(0, t.id) == engine::net::PlayerRef::None(); }));
    EXPECT_TRUE(t.c.StepUntil([&] { return t.EffectsOn(0, 1) == 1; }));
    // After the alert a new operation begins with the full heart rate.
    EXPECT_TRUE(t.c.StepUntil([&] { return t.StageEverywhere(Stage::Incision); }, 60 * 5));
    EXPECT_EQ(t.On<SurgeryTaskComponent>(0, t.id, [](auto& s) { return s.BPMReadout.Get(); }), 40);
}

TEST(SurgeryTable, FaultSpotsCostHeartRateOnceAndEightOfThemFailEvenBeforeTheIncision) {
    Table t;
    t.Spawn();
    t.Use(1, t.id);
    SurgeryTaskComponent* task = t.Task(1);
    t.Click(1, task->scalpelSlot.Get());
    t.Touch(1, task->faultSpots[0].Get());
    EXPECT_EQ(t.c.In(1, [&] { return task->BPMReadout.Get(); }), 40) << "not while just picked up";
    t.ReleaseAndHold();
    // Three touches of one spot cost 5 beats together, not 15. The patient is not open yet, so no
    // beats drain with time and the readout can be compared exactly.
    for (int i = 0; i < 3; ++i) t.Touch(1, task->faultSpots[0].Get());
    EXPECT_EQ(t.c.In(1, [&] { return task->BPMReadout.Get(); }), 35);
    // The seven untouched spots take 7 × 5 = 35 beats, which brings the remaining 35 to 0. The
    // stage is still the incision, so failure does not depend on the patient being open.
    for (size_t i = 1; i < task->faultSpots.size(); ++i) t.Touch(1, task->faultSpots[i].Get());
    EXPECT_TRUE(t.c.StepUntil([&] { return t.StageEverywhere(Stage::Failure); }));
    EXPECT_TRUE(t.c.StepUntil([&] { return t.EffectsOn(0, 1) == 1; }));
}

TEST(SurgeryTable, ATableWithoutAHeartRateToStartFromStaysInert) {
    Table t;
    // Must come before Spawn, since the table reports the bad starting rate when it comes up. All
    // peers' configs are changed so that they agree.
    for (auto* config : t.configs) config->InitialBPM = 0;
    t.Spawn();
    EXPECT_TRUE(t.c.log.Contains(engine::LogType::Error, "InitialBPM 0"));
    EXPECT_FALSE(t.c.In(1, [&] {
        InteractFailureType f;
        return t.Task(1)->CanInteract(t.Hands(1), f);
    }));
    // A rate of 0 would otherwise look like a dead patient. These 300 steps give a cycle of
    // failure, alert and restart time to show itself.
    t.c.Step(60 * 5);
    EXPECT_TRUE(t.StageEverywhere(Stage::Incision)) << "no failure loop";
    EXPECT_EQ(t.EffectsOn(0, 0), 0);
    EXPECT_EQ(t.On<SurgeryTaskComponent>(0, t.id, [](auto& s) { return s.GetValue(1); }), 0);
}

// Tests the tool controller and the pulse in a single local world, without peers or a task, so
// that cursor geometry can be checked frame by frame.
class SurgeryTools : public testkit::WorldFixture {
protected:
    arcade_test::ScriptedTaskInput input;
    SurgeryToolMouseController* controller = nullptr;
    engine::Transform* attach = nullptr;
    engine::Transform* scalpel = nullptr;

    void SetUp() override {
        auto* table = engine::GameObject::Create("Table", false);
        auto* a = engine::GameObject::Create("CursorAttach");
        a->transform()->SetParent(table->transform());
        // The controller takes its table height from this attach point, so 2 becomes the plane the
        // cursor rays are cut with. The table itself sits at the origin.
        a->transform()->SetLocalPosition({0, 2, 0});
        attach = a->transform();
        controller = table->AddComponent<SurgeryToolMouseController>();
        controller->cursorAttach = attach;
        controller->SetTaskInput(&input);
        table->SetActive(true);
        scalpel = engine::GameObject::Create("Scalpel")->transform();
        Frame();
    }
};

TEST_F(SurgeryTools, TheToolFollowsTheCursorRayOntoTheTablePlane) {
    EXPECT_FLOAT_EQ(controller->tableY, 2.0f);
    controller->PickTool(Tool::Scalpel, scalpel);
    EXPECT_EQ(scalpel->parent(), attach);
    const engine::Quaternion hover = engine::Quaternion::Euler(0, 0, 90), inUse = engine::Quaternion::Euler(60, 0, 90);
    // The rows run in order on one controller and build on each other: the release in the second
    // arms the press in the third, and the last two expect the third's position. While hovering
    // the tool floats 0.15 above the plane, hence 2.15. In the third row the ray drops 4 from
    // height 6 to 2 while moving 3 along x, so it lands at (3, 2, 0).
    struct Step {
        engine::Ray ray;
        bool held;
        engine::Vector3 at;
        engine::Quaternion rotation;
    } steps[] = {
        {engine::Ray({1, 10, 3}, {0, -1, 0}), true, {1, 2.15f, 3}, hover},  // held since the pick: hovers
        {engine::Ray({2, 10, 3}, {0, -1, 0}), false, {2, 2.15f, 3}, hover}, // released
        {engine::Ray({0, 6, 0}, {3, -4, 0}), true, {3, 2, 0}, inUse},       // pressed again: on the table
        {engine::Ray({9, 6, 9}, {1, 0, 0}), true, {3, 2, 0}, inUse},        // parallel: stays
        {engine::Ray({9, 1, 9}, {0, -1, 0}), true, {3, 2, 0}, inUse},       // the table is behind: stays
    };
    for (const Step& s : steps) {
        input.ray = s.ray;
        input.held = s.held;
        Frame();
        const engine::Vector3 p = attach->position();
        EXPECT_NEAR(p.x, s.at.x, 1e-4f) << s.ray.ToString();
        EXPECT_NEAR(p.y, s.at.y, 1e-4f) << s.ray.ToString();
        EXPECT_NEAR(p.z, s.at.z, 1e-4f) << s.ray.ToString();
        // A quaternion and its negative describe the same rotation, so the dot product of equal
        // rotations may be 1 or -1. The absolute value accepts both.
        EXPECT_NEAR(std::fabs(engine::Quaternion::Dot(attach->rotation(), s.rotation)), 1.0f, 1e-4f) << s.ray.ToString();
    }
    controller->PutBack(Tool::Tweezers, scalpel, nullptr);
    EXPECT_EQ(controller->CurrentTool, Tool::Scalpel) << "only the tool in hand goes back";
}

TEST_F(SurgeryTools, APulseStopsOnceAndEasesBackToItsSize) {
    auto* go = engine::GameObject::Create("Glue");
    auto* pulse = go->AddComponent<SurgerySizeHighlightAnimation>();
    Frame();
    pulse->StartGrowAnimation();
    pulse->StartGrowAnimation();
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Resize coroutine already working"));
    Frames(10);
    EXPECT_GT(go->transform()->localScale().x, 1.0f) << "growing in the first quarter";
    // Stopping does not snap the size back. The object eases home over the following frames and
    // IsStopping stays true meanwhile; a second stop in that phase just warns.
    pulse->StopGrowAnimation();
    pulse->StopGrowAnimation();
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Resize coroutine it's already stopped"));
    EXPECT_TRUE(pulse->IsStopping());
    Frames(30);
    EXPECT_FALSE(pulse->IsStopping());
    EXPECT_NEAR(go->transform()->localScale().x, 1.0f, 1e-5f);
}
