#pragma once
// Peers for the HUD's tests: the match, the task scheduler with its manifest and stations
// (the scheduler's own test kit), the player registry, and on request each peer's own ape
// with a nickname the master client wrote. HUD pieces are made in code, as the map would.
#include "engine/core/GameObject.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/NetworkPrefabTable.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextComponent.h"
#include "game/hud/ActionLogUIController.h"
#include "game/session/PlayerNetworkData.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerSystem.h"
#include "tests/game/mission/TaskTestKit.h"

#include <mutex>
#include <string>
#include <vector>

namespace hudtest {

struct Crew : tasktest::Sched {
    std::vector<::Player::PlayerController*> apes; // the master client's copies, by peer

    explicit Crew(int n) : Sched(n) {
        RegisterPrefabs();
        In(0, [&] { c.Runner(0)->Spawn(std::string("testkit/PlayerSystem")); });
        c.Step(3);
    }

    static void RegisterPrefabs() {
        static std::once_flag once;
        std::call_once(once, [] {
            engine::net::NetworkPrefabTable::Register("hudtest/PlayerData", [] {
                auto* go = engine::GameObject::Create("PlayerData");
                go->AddComponent<engine::net::NetworkObject>();
                go->AddComponent<PlayerNetworkData>();
                return go;
            });
        });
    }

    // Each peer spawns its own ape; the master names it `names[i]`.
    void AddApes(const std::vector<std::string>& names) {
        const int n = static_cast<int>(names.size());
        for (int i = 0; i < n; ++i)
            In(i, [&] {
                c.Runner(i)->Spawn(std::string("testkit/Ape"), engine::Vector3(float(i), 0, 0), engine::Quaternion::identity,
                                   c.Runner(i)->LocalPlayer());
            });
        EXPECT_TRUE(c.StepUntil(
            [&] {
                for (int i = 0; i < n; ++i)
                    if (!In(0, [&] { return PlayerSystem::Instance()->GetPlayer(Player(i)) != nullptr; })) return false;
                return true;
            },
            300));
        for (int i = 0; i < n; ++i)
            In(0, [&] {
                auto* ape = PlayerSystem::Instance()->GetPlayer(Player(i));
                auto* data = c.Runner(0)->Spawn(std::string("hudtest/PlayerData"))->GetComponent<PlayerNetworkData>();
                data->Nickname = names[static_cast<size_t>(i)];
                ape->NetworkData = data;
                apes.push_back(ape);
            });
    }
};

// A log on the current peer whose every entry template is a 30-unit-tall label.
inline Orvane::Hud::ActionLogUIController* MakeLog() {
    auto* root = engine::GameObject::Create("ActionLog", false);
    auto* log = root->AddComponent<Orvane::Hud::ActionLogUIController>();
    auto* container = engine::GameObject::Create("Entries");
    container->AddComponent<engine::ui::RectTransform>();
    container->transform()->SetParent(root->transform());
    auto* templ = engine::GameObject::Create("Entry", false);
    templ->AddComponent<engine::ui::RectTransform>()->SetSizeDelta(engine::Vector2(300, 30));
    auto* entry = templ->AddComponent<Orvane::Hud::ActionLogEntryUIController>();
    entry->textComponent = templ->AddComponent<engine::ui::Text>();
    templ->transform()->SetParent(root->transform());
    for (size_t t = 1; t < log->templates.size(); ++t) log->templates[t] = entry;
    log->logContainer = container->transform();
    root->SetActive(true);
    return log;
}

// The texts of the log's visible entries, oldest first.
inline std::vector<std::string> Entries(const Orvane::Hud::ActionLogUIController* log) {
    std::vector<std::string> texts;
    for (const auto& e : log->activeEntries)
        if (auto* c = e.controller.Get()) texts.push_back(c->textComponent->text());
    return texts;
}

} // namespace hudtest
