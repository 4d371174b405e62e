#pragma once
// The console stations under test: three peers (peer 0 the master, whose scheduler deals the
// tasks), an ape each, task input scripted per peer, and helpers that spawn a station, deal
// it a task from the real scheduler and watch the task end.
#include "tests/game/interactable/InteractableFixture.h"

#include "engine/math/Ray.h"
#include "engine/physics/BoxCollider.h"
#include "game/interactable/InteractableControls.h"
#include "game/interactable/InteractableInputComponent.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/stations/StationContract.h"

#include <functional>
#include <optional>

namespace console_test {

using engine::Vector2;
using engine::Vector3;
using engine::net::NetworkId;

// Task input a test sets; edges of the cursor come from the held state of the previous call.
struct ScriptedInput : Orvane::Interactable::ITaskInput {
    bool held = false, submit = false, gamepad = false;
    Vector2 stick, navigate, normalized;
    engine::Ray ray{Vector3(100, 0, 0), Vector3(0, 0, 1)};
    std::optional<Vector3> planeHit;
    bool wasHeld = false, justClicked = false, justReleased = false;

    bool IsTasksCursorClicked() override { return held; }
    bool CurrentDeviceTypeIsGamepad() override { return gamepad; }
    bool IsUsingVirtualCursor() override { return false; }
    Vector2 GetTasksJoystickValues() override { return stick; }
    Vector2 GetTasksMouseDelta() override { return Vector2::zero; }
    Vector2 GetTasksNavigateValues() override { return navigate; }
    Vector2 CursorPosition() override { return normalized; }
    Vector2 NormalizedCursorPosition() override { return normalized; }
    engine::Ray GetCursorRay() override { return ray; }
    Vector3 RaycastCursorToCameraFacingPlane(Vector3 p) override { return planeHit.value_or(p); }
    void ResetTaskTouchDelta() override {}
    bool IsTasksSubmitClicked() override { return submit; }
    bool WasTasksCursorJustClicked() override { return justClicked; }
    bool WasTasksCursorJustReleased() override { return justReleased; }
    // A press (or release) seen as an edge during the next frames.
    void Press(bool down) {
        justClicked = down && !held;
        justReleased = !down && held;
        held = down;
    }
    void ClearEdges() { justClicked = justReleased = false; }
    void AimAt(Vector3 from) { ray = engine::Ray(from, Vector3(0, 0, 1)); }
};

struct ConsoleCrew : interact_test::Crew {
    ScriptedInput input[3];

    // A game manager on every peer: the stations run only inside a session's match.
    ConsoleCrew() {
        c.In(0, [&] { c.Runner(0)->Spawn(std::string("testkit/Match")); });
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (!c.In(i, [] { return Orvane::Session::GameManager::Instance() != nullptr; })) return false;
            return true;
        }));
    }
    // Puts the master's match into play.
    void EnterPlay() {
        c.In(0, [&] { Orvane::Mission::MatchMachine(Orvane::Session::GameManager::Instance())->Machine()->ForceActivateState<Orvane::Mission::PlayStateBehaviour>(); });
        c.Step(3);
    }

    // The peer whose world is current.
    size_t Peer() {
        for (int i = 0; i < c.Count(); ++i)
            if (&c.World(i) == &engine::World::Require()) return static_cast<size_t>(i);
        throw std::logic_error("no peer's world is current");
    }

    // Lists `make`'s asset (one per peer, made in each peer's world) in every peer's manifest.
    template <class T>
    std::vector<T*> AddTask(const std::string& name, const std::function<void(T&)>& make) {
        std::vector<T*> out;
        for (int i = 0; i < c.Count(); ++i)
            out.push_back(c.In(i, [&] {
                T* t = engine::Asset::CreateInstance<T>();
                t->SetName(name);
                make(*t);
                content.at(static_cast<size_t>(i)).manifest->Tasks.push_back(t);
                return t;
            }));
        return out;
    }

    // A station prefab: AuthorityHandler, a focus camera, then `build`; inactive while built.
    static void Station(engine::GameObject& go, const std::function<void(engine::GameObject&)>& build) {
        go.SetActive(false);
        go.AddComponent<AuthorityHandler>();
        build(go);
        go.SetActive(true);
    }
    static void FocusCamera(engine::GameObject& go, Orvane::Interactable::Interactable* station) {
        auto* cam = engine::GameObject::Create("FocusCamera");
        cam->transform()->SetParent(go.transform());
        station->focusCamera = cam->AddComponent<engine::render::VirtualCamera>();
        cam->SetActive(false);
    }
    static engine::GameObject* Child(engine::GameObject& parent, const char* name, Vector3 at = Vector3::zero) {
        auto* g = engine::GameObject::Create(name);
        g->transform()->SetParent(parent.transform());
        g->transform()->SetLocalPosition(at);
        return g;
    }

    template <class T>
    T* At(int peer, NetworkId id) {
        return testkit::Find<T>(c.Runner(peer), id);
    }
    // Every peer's copy of the station reads its input from that peer's script.
    template <class T>
    void Script(NetworkId id) {
        for (int i = 0; i < c.Count(); ++i) c.In(i, [&] { At<T>(i, id)->SetTaskInput(&input[i]); });
    }
    // Deals `config` to the station on the master and waits until every peer sees it bound.
    template <class T>
    std::uint16_t Deal(NetworkId id, BaseTaskSO* config, float seconds = 600) {
        const std::uint16_t task = c.In(0, [&] {
            std::vector<TaskSystem::Station*> pool{At<T>(0, id)};
            return TaskSystem::Instance()->CreateNewTask(config, seconds, pool).TaskId;
        });
        EXPECT_NE(task, 0);
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (c.In(i, [&] { return At<T>(i, id)->BoundTaskId(); }) != task) return false;
            return true;
        }));
        return task;
    }
    // The scheduler on the master has completed (and so removed) the task.
    bool TaskOver(std::uint16_t task) {
        return c.In(0, [&] {
            return !TaskSystem::Instance()->DoesTaskExist(task) || TaskSystem::Instance()->GetTask(task).IsComplete();
        });
    }
    template <class T>
    void Use(int peer, NetworkId id) {
        c.In(peer, [&] { At<T>(peer, id)->Interact(Hands(peer)); });
        EXPECT_TRUE(c.StepUntil([&] { return c.In(0, [&] { return At<T>(0, id)->FocusPlayer.Get(); }) == Player(peer); }));
    }
    template <class T>
    bool InUseBy(int viewer, NetworkId id, int user) {
        return c.In(viewer, [&] { return At<T>(viewer, id)->FocusPlayer.Get(); }) == Player(user);
    }
};

// Appends the event's name to a trace each time it fires.
inline void Hear(engine::EventList<>& list, std::vector<std::string>& trace, const std::string& name) {
    list.AddListener(engine::Unowned([&trace, name] { trace.push_back(name); }));
}

inline int CountOf(const std::vector<std::string>& trace, const std::string& name) {
    return static_cast<int>(std::count(trace.begin(), trace.end(), name));
}

} // namespace console_test
