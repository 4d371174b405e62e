#pragma once
// The consoles' crew (three peers in a match, peer 0 the master with the scheduler, task input
// scripted per peer) with what the panels' tests add: side effects on the players and key
// presses by a station's user.
#include "tests/game/stations/ConsoleFixture.h"

#include "game/interactable/InteractableControls.h"

#include <functional>
#include <string>
#include <vector>

namespace panels_test {

using console_test::Hear;
using engine::Vector2;
using engine::Vector3;
using engine::net::NetworkId;

struct PanelCrew : console_test::ConsoleCrew {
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
    // A task of `config` (peer 0's copy) bound to the station `id` on every peer.
    std::uint16_t StartTask(BaseTaskSO* config, NetworkId id) {
        return Deal<Orvane::Interactable::Interactable>(id, config, 600);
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
};

} // namespace panels_test
