#pragma once
// Three peers with apes and a scheduler (the interactables' crew), task input scripted by
// the test, and the parts a cabinet is made of: a state-machine controller, a focus camera,
// a stick and a start button bound to the station.
#include "engine/netfsm/StateMachineController.h"
#include "engine/ui/RectTransform.h"
#include "game/interactable/InteractableControls.h"
#include "game/interactable/InteractableInputComponent.h"
#include "game/utilities/SessionLink.h"
#include "tests/game/interactable/InteractableFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace arcade_test {

// Task input set by the test; every query reads the fields as they stand.
struct ScriptedTaskInput : Orvane::Interactable::ITaskInput {
    bool held = false;
    bool justClicked = false;
    bool submit = false;
    engine::Vector2 stick, navigate;
    engine::Ray ray{engine::Vector3(0, 10, 0), engine::Vector3(0, -1, 0)};

    bool IsTasksCursorClicked() override { return held; }
    bool CurrentDeviceTypeIsGamepad() override { return false; }
    bool IsUsingVirtualCursor() override { return false; }
    engine::Vector2 GetTasksJoystickValues() override { return stick; }
    engine::Vector2 GetTasksMouseDelta() override { return {}; }
    engine::Vector2 GetTasksNavigateValues() override { return navigate; }
    engine::Vector2 CursorPosition() override { return {}; }
    engine::Vector2 NormalizedCursorPosition() override { return {}; }
    engine::Ray GetCursorRay() override { return ray; }
    engine::Vector3 RaycastCursorToCameraFacingPlane(engine::Vector3 p) override { return p; }
    void ResetTaskTouchDelta() override {}
    bool IsTasksSubmitClicked() override { return submit; }
    bool WasTasksCursorJustClicked() override { return justClicked; }
};

// Counts of named events per peer: "peer:name".
struct EventTally {
    std::vector<std::string> seen;
    std::function<void()> Note(int peer, std::string name) {
        return [this, peer, name] { seen.push_back(std::to_string(peer) + ":" + name); };
    }
    int Count(const std::string& entry) const {
        int n = 0;
        for (const auto& s : seen) n += s == entry;
        return n;
    }
};

// Adds the shared cabinet parts to `go`; the station is `station`.
inline void AddCabinetParts(engine::GameObject& go, Orvane::Interactable::Interactable* station,
                            engine::Ref<Orvane::Interactable::InteractableJoystickComponent>& joystick,
                            engine::Ref<Orvane::Interactable::InteractableButtonComponent>& button) {
    auto child = [&](const char* name) {
        auto* g = engine::GameObject::Create(name);
        g->transform()->SetParent(go.transform());
        return g;
    };
    auto* cam = child("FocusCamera");
    station->focusCamera = cam->AddComponent<engine::render::VirtualCamera>();
    cam->SetActive(false);
    auto* j = go.AddComponent<Orvane::Interactable::InteractableJoystickComponent>();
    j->Interactable = station;
    j->stick = child("Stick")->transform();
    j->TargetTransform = child("StickTarget")->transform();
    j->MaxRadius = 1;
    joystick = j;
    auto* b = go.AddComponent<Orvane::Interactable::InteractableButtonComponent>();
    b->Interactable = station;
    button = b;
}

// A rect of the given size under `go`.
inline engine::ui::RectTransform* AddRect(engine::GameObject& go, const char* name, engine::Vector2 size) {
    auto* g = engine::GameObject::Create(name);
    g->transform()->SetParent(go.transform());
    auto* rect = engine::ui::RectTransform::Require(g);
    rect->SetSizeDelta(size);
    return rect;
}

struct Arcade : interact_test::Crew {
    ScriptedTaskInput input;
    EventTally events;

    // Station rules run only inside a game session that is not being left.
    Arcade() {
        for (int i = 0; i < c.Count(); ++i)
            c.In(i, [] {
                auto* manager = engine::GameObject::Create("Game")->AddComponent<engine::Behaviour>();
                Orvane::Utilities::SessionLink::LinkGameManager(manager, [] { return false; });
            });
    }

    // The index of the peer whose world is current.
    int PeerHere() {
        for (int i = 0; i < c.Count(); ++i)
            if (&c.World(i) == &engine::World::Require()) return i;
        return -1;
    }
    Orvane::Interactable::Interactable* Station(int peer, engine::net::NetworkId id) {
        return testkit::Find<Orvane::Interactable::Interactable>(c.Runner(peer), id);
    }
    engine::net::PlayerRef Focus(int peer, engine::net::NetworkId id) {
        return c.In(peer, [&] { return Station(peer, id)->FocusPlayer.Get(); });
    }
    // Peer `peer`'s ape starts using the station and waits until every peer sees it.
    void Use(int peer, engine::net::NetworkId id) {
        c.In(peer, [&] { Station(peer, id)->Interact(Hands(peer)); });
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (Focus(i, id) != Player(peer)) return false;
            return true;
        }));
        c.Step(2);
    }
    // The station's user leaves and every peer sees it free.
    void Leave(int peer, engine::net::NetworkId id) {
        c.In(peer, [&] { Station(peer, id)->EndInteract(); });
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (Focus(i, id) != engine::net::PlayerRef::None()) return false;
            return true;
        }));
        c.Step(2);
    }
    // Holds the submit input for a few ticks, then lets go.
    void PressStart() {
        input.submit = true;
        c.Step(4);
        input.submit = false;
        c.Step(4);
    }
    template <class T>
    T* Get(int peer, engine::net::NetworkId id) {
        return testkit::Find<T>(c.Runner(peer), id);
    }
    template <class T, class F>
    auto On(int peer, engine::net::NetworkId id, F&& f) {
        return c.In(peer, [&] { return f(*Get<T>(peer, id)); });
    }
    // Every peer's view of the object's machine's active state id.
    std::vector<int> ActiveStates(engine::net::NetworkId id, const std::string& machine) {
        std::vector<int> out;
        for (int i = 0; i < c.Count(); ++i)
            out.push_back(c.In(i, [&] {
                auto* sm = Get<engine::netfsm::StateMachineController>(i, id);
                auto* m = sm ? sm->GetMachine(machine) : nullptr;
                return m ? m->ActiveStateId() : -2;
            }));
        return out;
    }
};

// The cabinets' game states by id.
constexpr int kTitle = 0, kGame = 1, kWin = 2, kLose = 3, kComplete = 4;

} // namespace arcade_test
