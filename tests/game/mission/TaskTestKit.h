/*
 * Runs a small network session inside the test process in which each peer has its own copy of the
 * scheduler, and gives tests handles on those copies. Sched starts the cluster, spawns the match
 * and the scheduler from peer 0, and hands out manifests after waiting for the scheduler to be
 * valid on the peers. A test then spawns stations, sets their Value, steps the cluster and reads
 * the results back. The singletons are looked up inside In, because Instance() answers for the
 * peer that is current. A station pointer belongs to one peer's copy; a network id finds the same
 * station on another peer.
 */
#pragma once
// Peers with a task scheduler and stations for the scheduler's tests: the match's game manager
// (the validity guards ask for it), the scheduler with the registry on a master-client object,
// and stations that report the progress a test sets. Every peer builds the same manifest.
#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkPrefabTable.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Networked.h"
#include "game/core/IInteractable.h"
#include "game/session/GameManager.h"
#include "game/mission/InteractablesManager.h"
#include "game/session/MissionSettings.h"
#include "game/mission/PeerRequestValidator.h"
#include "game/mission/TaskSideEffects.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerPenaltyController.h"
#include "tests/support/game/MatchPeer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

// A station as the scheduler sees it: it binds one task at a time (any number when always
// available), reports `Value` as its progress and remembers the outcomes it was told here.
class TestStation : public engine::net::NetworkBehaviour, public Orvane::Core::IInteractable {
    ENGINE_COMPONENT(TestStation)
public:
    // 0 means that no task is bound, so a real task needs a non-zero id.
    engine::net::Networked<std::uint16_t> TaskId{this, "TaskId"};
    engine::net::Networked<std::uint16_t> Value{this, "Value"};
    // Makes the station active and eligible at once, whatever TaskId holds, and lets it report
    // Value for any id.
    bool alwaysAvailable = false;
    // Evaluating its eligibility throws (a broken station must not take the pool down).
    bool broken = false;
    bool researched = true;
    Orvane::Map::RoomSO* room = nullptr;
    // The station's own configuration (what it answers when no task is bound).
    BaseTaskSO* config = nullptr;
    // Both logs are plain members rather than Networked ones, so a call shows up only on the copy
    // that received it.
    std::vector<bool> notified;
    std::vector<std::uint16_t> cancelled;

    engine::net::NetworkBehaviour* InteractableBehaviour() override { return this; }
    const engine::net::NetworkBehaviour* InteractableBehaviour() const override { return this; }
    bool IsValidAndNotUnloading() const override { return IsValid(); }
    // Overwrites any earlier binding without asking IsTaskEligible; keeping one task at a time is
    // up to the caller.
    void AssignTask(std::uint16_t taskId) override { TaskId = taskId; }
    // Cancelling only logs the id. The binding and the progress stay until Reset or another
    // AssignTask.
    void CancelTask(std::uint16_t taskId) override { cancelled.push_back(taskId); }
    // Clears the replicated state only. The logs survive, so a test can still read the outcomes
    // after the station has been released.
    void Reset() override {
        TaskId = 0;
        Value = 0;
    }
    // The condition groups as (id matches or always available) ? Value : 0. Bound to task 7 with
    // Value 3, the station reports 3 for task 7 and 0 for task 8; when always available it reports
    // 3 for both.
    std::uint16_t GetProgress(std::uint16_t taskId) override { return TaskId.Get() == taskId || alwaysAvailable ? Value.Get() : 0; }
    bool IsActiveTask() const override { return TaskId.Get() != 0 || alwaysAvailable; }
    bool IsTaskEligible() const override {
        // Only the eligibility question throws; a broken station answers the other calls as usual.
        if (broken) throw std::runtime_error("no eligibility today");
        return TaskId.Get() == 0 || alwaysAvailable;
    }
    bool IsAlwaysAvailable() const override { return alwaysAvailable; }
    bool IsResearchEnabled() const override { return researched; }
    // Accepts any configuration except null, so config does not limit which tasks can be bound
    // here.
    bool CheckSupportedConfig(const BaseTaskSO* taskConfig) const override { return taskConfig != nullptr; }
    BaseTaskSO* GetTaskConfig() override { return config; }
    Orvane::Map::RoomSO* InteractableRoom() const override { return room; }
    std::uint16_t BoundTaskId() const override { return TaskId.Get(); }
    void SendNotifyComplete(bool wasSuccess) override { notified.push_back(wasSuccess); }
    void HandleTaskPenalty(BaseTaskSideEffectSO*, std::span<const engine::net::PlayerRef>) override {}
    bool IsExitable() const override { return true; }
    bool DisablesCursor() const override { return false; }
    bool DisablesCursorUsingGamepad() const override { return false; }
    void UpdateCursorUsingGamepad(bool) override {}
    bool AllowsCameraLook() const override { return true; }
    bool AllowsEmote() const override { return false; }
};

namespace tasktest {

// A scene object naming a task an ape may ask for, as the penalty spreader does.
class TaskSource : public engine::Behaviour, public Orvane::Mission::PeerRequestValidator::ITaskSource {
public:
    BaseTaskSO* task = nullptr;
    // Read at the time of asking, so a test may set or change the task after the source has been
    // enabled. Null until then.
    const BaseTaskSO* RequestableTask() const override { return task; }

protected:
    // The validator is handed this raw pointer, so enabling and disabling must stay paired:
    // without the removal it would be left with a source that is no longer active.
    void OnEnable() override { Orvane::Mission::PeerRequestValidator::AddTaskSource(this); }
    void OnDisable() override { Orvane::Mission::PeerRequestValidator::RemoveTaskSource(this); }
};

// The manifest every peer builds: configurations by name, then the side effects.
inline TaskManifestSO* BuildManifest() {
    auto* manifest = engine::Asset::CreateInstance<TaskManifestSO>();
    // Returns the configuration it was given, so that a caller can set one more field on the entry
    // just added, as Pair does with Required.
    auto add = [&](BaseTaskSO* config, const char* name, BaseTaskSO::TaskCategory category) {
        config->SetName(name);
        config->Category = category;
        manifest->Tasks.emplace_back(config);
        return config;
    };
    using C = BaseTaskSO::TaskCategory;
    add(engine::Asset::CreateInstance<BaseTaskSO>(), "Mission", C::MissionTask);
    add(engine::Asset::CreateInstance<BaseTaskSO>(), "Pair", C::MissionTask)->Required = 2;
    add(engine::Asset::CreateInstance<BaseTaskSO>(), "Emergency", C::Emergency);
    BaseTaskSO* team = add(engine::Asset::CreateInstance<BaseTaskSO>(), "Team", C::EmergentTask);
    // Points at the Team object of this same manifest, which is why Team has to be created first.
    add(engine::Asset::CreateInstance<BaseTaskSO>(), "Connected", C::EmergentTask)->ConnectedTask = team;
    add(engine::Asset::CreateInstance<BaseTaskSO>(), "Fixed", C::MissionTask)->IsTransferable = false;
    add(engine::Asset::CreateInstance<TimerTaskSO>(), "Timed", C::MissionTask);

    // Takes the base type, so one helper fills in the shared fields of every effect class; the
    // class itself is chosen at the call.
    auto effect = [&](BaseTaskSideEffectSO* e, const char* name, float duration, float value, bool stackable) {
        e->SetName(name);
        e->Duration = duration;
        e->Value = value;
        e->IsStackable = stackable;
        manifest->TaskSideEffects.emplace_back(e);
        return e;
    };
    effect(engine::Asset::CreateInstance<MovementMultiplierSideEffectSO>(), "Fast", 10, 0.5f, true);
    effect(engine::Asset::CreateInstance<MovementMultiplierSideEffectSO>(), "Faster", 0, 2, true);
    effect(engine::Asset::CreateInstance<MovementMultiplierSideEffectSO>(), "Fastest", 0, 3, true);
    effect(engine::Asset::CreateInstance<SicknessMovementReductionTaskSideEffectSo>(), "Slow", 0, 0.25f, true);
    effect(engine::Asset::CreateInstance<SicknessMovementReductionTaskSideEffectSo>(), "Slower", 0, 0.5f, true);
    effect(engine::Asset::CreateInstance<MovementAdditiveSideEffectSO>(), "Push", 0, 2, true);
    effect(engine::Asset::CreateInstance<OxygenRegulatorMultiplierSideEffectSO>(), "Air", 0, 0.5f, true);
    // Has the same class, duration and value as Fast and differs only in IsStackable, so a
    // difference in behaviour between the two comes from stacking.
    effect(engine::Asset::CreateInstance<MovementMultiplierSideEffectSO>(), "Once", 10, 0.5f, false);
    effect(engine::Asset::CreateInstance<MovementMultiplierSideEffectSO>(), "Brake", 0, -0.5f, true);
    effect(engine::Asset::CreateInstance<LockoutTaskSideEffectSo>(), "Lockout", 0, 0, true);
    effect(engine::Asset::CreateInstance<BaseTaskSideEffectSO>(), "Blip", 0.05f, 0, true);
    return manifest;
}

struct Sched {
    testkit::NetCluster c;

    // The order matters: prefabs are spawned by name, so they are registered before anything
    // starts, and the manifests are assigned last because they are written into each peer's
    // scheduler, which has to exist by then.
    explicit Sched(int n) : c(n) {
        testkit::MatchPeer::RegisterPrefabs();
        RegisterPrefabs();
        EXPECT_TRUE(c.StartAll());
        c.In(0, [&] { c.Runner(0)->Spawn(std::string("testkit/Match")); });
        c.In(0, [&] { c.Runner(0)->Spawn(std::string("tasktest/Tasks")); });
        // Spawning on peer 0 does not put the object on the others at once, so the cluster is
        // stepped, within a limit of 120, until the scheduler has arrived.
        EXPECT_TRUE(c.StepUntil(
            [&] {
                // A single peer whose scheduler is absent or not yet valid keeps the wait going.
                for (int i = 0; i < n; ++i)
                    if (!c.In(i, [] { return TaskSystem::Instance() && TaskSystem::Instance()->IsValid(); })) return false;
                return true;
            },
            120));
        // Each peer gets a manifest of its own. Configurations with the same name are therefore
        // different objects on different peers, and a pointer from one peer must not be compared
        // with one from another.
        for (int i = 0; i < n; ++i) c.In(i, [] { TaskSystem::Instance()->TaskManifestSO = BuildManifest(); });
    }

    static void RegisterPrefabs() {
        static std::once_flag once;
        // The prefab table is shared by the whole process while each test may build its own Sched,
        // so the registrations run once, however many are built.
        std::call_once(once, [] {
            engine::net::NetworkPrefabTable::Register("tasktest/Tasks", [] {
                auto* go = engine::GameObject::Create("Tasks");
                go->AddComponent<engine::net::NetworkObject>()->IsMasterClientObject = true;
                go->AddComponent<TaskSystem>();
                go->AddComponent<Orvane::Interactable::InteractablesManager>();
                return go;
            });
            engine::net::NetworkPrefabTable::Register("tasktest/Station", [] {
                auto* go = engine::GameObject::Create("Station");
                go->AddComponent<engine::net::NetworkObject>()->IsMasterClientObject = true;
                go->AddComponent<TestStation>();
                return go;
            });
            // A station whose state authority is the peer that spawns it.
            engine::net::NetworkPrefabTable::Register("tasktest/HeldStation", [] {
                auto* go = engine::GameObject::Create("HeldStation");
                go->AddComponent<engine::net::NetworkObject>();
                go->AddComponent<TestStation>();
                return go;
            });
            engine::net::NetworkPrefabTable::Register("tasktest/Penalties", [] {
                auto* go = engine::GameObject::Create("Penalties");
                // IsMasterClientObject is left alone here, as for HeldStation, so the spawning
                // peer holds the authority.
                go->AddComponent<engine::net::NetworkObject>();
                go->AddComponent<PlayerPenaltyController>();
                return go;
            });
        });
    }

    template <class F>
    auto In(int i, F&& f) {
        return c.In(i, std::forward<F>(f));
    }

    // `count` stations spawned by the master client, as the master's copies.
    std::vector<TestStation*> Stations(int count) {
        std::vector<TestStation*> out;
        In(0, [&] {
            for (int k = 0; k < count; ++k)
                out.push_back(c.Runner(0)->Spawn(std::string("tasktest/Station"))->GetComponent<TestStation>());
        });
        // Steps the cluster a little after the spawns, so that the other peers have a chance to
        // receive the stations before the test goes on.
        c.Step(3);
        return out;
    }
    // A station spawned and held by peer `owner`, as the master's copy.
    TestStation* HeldStation(int owner) {
        // The owner's pointer would be the owner's copy, so only the id is taken from the spawn
        // and the object is looked up again on peer 0.
        const engine::net::NetworkId id =
            In(owner, [&] { return c.Runner(owner)->Spawn(std::string("tasktest/HeldStation"))->Id(); });
        TestStation* station = nullptr;
        // The predicate stores what it finds, so the wait ends with the first non-null pointer. If
        // the station never arrives the expectation fails and null is returned.
        EXPECT_TRUE(c.StepUntil([&] { return (station = In(0, [&] { return StationOn(0, id); })) != nullptr; }, 120));
        return station;
    }
    // Every peer's mission gives urgent tasks `seconds`.
    void SetUrgentTaskTime(float seconds) {
        for (int i = 0; i < c.Count(); ++i)
            In(i, [&] {
                // A fresh settings object with a single duration entry replaces the previous one,
                // so a second call overrides the first instead of adding to it.
                auto* missions = engine::Asset::CreateInstance<Orvane::Session::MissionSettingsManifest>();
                missions->UrgentTaskDurationSettings.push_back({});
                missions->UrgentTaskDurationSettings.back().UrgentTaskTime = seconds;
                Orvane::Session::GameManager::Instance()->missionSettingsManifest = missions;
            });
    }
    // Does not switch to peer i by itself; HeldStation calls it inside In. Gives null while the
    // peer does not know the id.
    TestStation* StationOn(int i, engine::net::NetworkId id) {
        engine::net::NetworkObject* object = c.Runner(i)->FindObject(id);
        return object ? object->GetComponent<TestStation>() : nullptr;
    }

    TaskSystem* Tasks(int i) {
        return In(i, [] { return TaskSystem::Instance(); });
    }
    Orvane::Interactable::InteractablesManager* Registry(int i) {
        return In(i, [] { return Orvane::Interactable::InteractablesManager::Instance(); });
    }
    BaseTaskSO* Config(int i, const std::string& name) {
        // Searches peer i's own manifest, so the result is meant for calls on that same peer.
        return In(i, [&] { return TaskSystem::Instance()->TaskManifestSO->FindTask(name); });
    }
    BaseTaskSideEffectSO* Effect(int i, const std::string& name) {
        return In(i, [&] {
            for (const auto& e : TaskSystem::Instance()->TaskManifestSO->TaskSideEffects)
                if (e->name() == name) return e.Get();
            // The cast gives both returns of the lambda the same type, which its deduced return
            // type requires. An unknown name ends up here as null.
            return static_cast<BaseTaskSideEffectSO*>(nullptr);
        });
    }
    // A copy of the record as it stands now; ask again after stepping to see changes.
    TaskProgress Record(int i, std::uint16_t id) {
        return In(i, [&] { return TaskSystem::Instance()->GetTask(id); });
    }
    engine::net::PlayerRef Player(int i) {
        return In(i, [&] { return c.Runner(i)->LocalPlayer(); });
    }
};

} // namespace tasktest
