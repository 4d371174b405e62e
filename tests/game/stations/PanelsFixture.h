#pragma once
// The crew of the usable-object tests (three peers, peer 0 the master, each with an ape and the
// scheduler), with the panels' task configurations added to every peer's manifest, and small
// helpers to press a panel's buttons as its user.
#include "tests/game/interactable/InteractableFixture.h"

#include "game/interactable/InteractableControls.h"
#include "game/utilities/SessionLink.h"

#include <functional>
#include <string>
#include <vector>

namespace panels_test {

struct PanelCrew : interact_test::Crew {
    // A match under way on every peer: stations run their rules only then.
    PanelCrew() {
        c.In(0, [&] { c.Runner(0)->Spawn(std::string("testkit/Match")); });
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (!c.In(i, [] { return Orvane::SessionLink::HasGameManager(); })) return false;
            return true;
        }));
    }
    // The peer whose world is current.
    size_t Peer() {
        for (int i = 0; i < c.Count(); ++i)
            if (&c.World(i) == &engine::World::Require()) return static_cast<size_t>(i);
        throw std::logic_error("no peer's world is current");
    }
    // One configuration per peer, made by `make` and listed in that peer's manifest.
    template <class SO>
    std::vector<SO*> AddTask(const std::string& name, std::function<void(SO&)> make = {}) {
        std::vector<SO*> out;
        for (int i = 0; i < c.Count(); ++i)
            out.push_back(c.In(i, [&] {
                auto* so = engine::Asset::CreateInstance<SO>();
                so->SetName(name);
                if (make) make(*so);
                content[static_cast<size_t>(i)].manifest->Tasks.push_back(so);
                return so;
            }));
        return out;
    }
    // A side effect on the player, listed in every peer's manifest.
    std::vector<PlayerTaskSideEffectSo*> AddPlayerEffect(const std::string& name) {
        std::vector<PlayerTaskSideEffectSo*> out;
        for (int i = 0; i < c.Count(); ++i)
            out.push_back(c.In(i, [&] {
                auto* e = engine::Asset::CreateInstance<PlayerTaskSideEffectSo>();
                e->SetName(name);
                e->Duration = 30;
                content[static_cast<size_t>(i)].manifest->TaskSideEffects.push_back(e);
                return e;
            }));
        return out;
    }
    // A task of `config` (peer 0's copy) bound to the station `id`.
    std::uint16_t StartTask(BaseTaskSO* config, engine::net::NetworkId id) {
        return c.In(0, [&] {
            std::vector<TaskSystem::Station*> pool{testkit::Find<Orvane::Interactable::Interactable>(c.Runner(0), id)};
            return TaskSystem::Instance()->CreateNewTask(config, 60, pool).TaskId;
        });
    }
    bool TaskDone(std::uint16_t task) {
        return c.In(0, [&] {
            return !TaskSystem::Instance()->DoesTaskExist(task) || TaskSystem::Instance()->GetTask(task).IsComplete();
        });
    }
    // Peer `peer` uses station `id` and waits until every peer sees it as the user.
    void Use(int peer, engine::net::NetworkId id) {
        c.In(peer, [&] { testkit::Find<Orvane::Interactable::Interactable>(c.Runner(peer), id)->Interact(Hands(peer)); });
        EXPECT_TRUE(c.StepUntil([&] {
            for (int i = 0; i < c.Count(); ++i)
                if (c.In(i, [&] { return testkit::Find<Orvane::Interactable::Interactable>(c.Runner(i), id)->FocusPlayer.Get(); }) !=
                    Player(peer))
                    return false;
            return true;
        }));
    }
    // The user on `peer` presses and releases `button` as a key binding would.
    void Press(int peer, const std::function<Orvane::Interactable::InteractableButtonComponent*()>& button) {
        c.In(peer, [&] { button()->BindingDown(true); });
        EXPECT_TRUE(c.StepUntil([&] { return c.In(peer, [&] { return button()->IsDown.Get(); }); }));
        c.Step(1);
        c.In(peer, [&] { button()->BindingDown(false); });
        EXPECT_TRUE(c.StepUntil([&] { return c.In(peer, [&] { return !button()->IsDown.Get(); }); }));
        c.Step(1);
    }
    // Makes `station` a focused console, one whose use lasts until it is ended.
    static void AddFocusCamera(engine::GameObject& go, Orvane::Interactable::Interactable* station) {
        auto* cam = Child(go, "FocusCamera");
        station->focusCamera = cam->AddComponent<engine::render::VirtualCamera>();
        cam->SetActive(false);
    }
    // A child object of `parent` named `name`.
    static engine::GameObject* Child(engine::GameObject& parent, const std::string& name) {
        auto* g = engine::GameObject::Create(name);
        g->transform()->SetParent(parent.transform());
        return g;
    }
};

} // namespace panels_test
