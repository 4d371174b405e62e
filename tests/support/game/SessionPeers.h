#pragma once
// Peers of the session flow in one process: each world starts as the game starts its own (the
// start-up stages run, which bring the tweens' manager and the routine host) on a first scene
// with the main scene's pieces a session peer uses (the dispatcher, the event bus, the saved
// progress, the session runner, the input and cursor managers and the view groups' focus), on
// the cluster's in-process session service, with the content's map scene and missions.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentScenes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Scene.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Transport.h"
#include "framework/async/MainThreadDispatcher.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/session/GameManager.h"
#include "game/mission/GameStateMachine.h"
#include "game/session/GameSessionRunner.h"
#include "game/session/PlayerNetworkData.h"
#include "game/session/PlayerProgress.h"
#include "game/session/PlayerRegistryManager.h"
#include "game/session/SessionPopups.h"
#include "vellora/VelloraRegistration.h"
#include "vellora/telemetry/TelemetryManager.h"
#include "game/uicommon/ViewGroupManager.h"
#include "game/utilities/EventManager.h"
#include "tests/support/game/GameKit.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace session_test {

// The game's own types, and the content's scenes once per process.
inline void RegisterOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        Orvane::Setup::RegisterGameTypes();
        engine::RegisterContentScenes();
    });
}

// The first scene of a peer: the main scene's pieces, in the main scene's order, the cursor
// manager from the main scene's own prefab. Registered again where a test replaced the
// registry since.
inline constexpr const char* kMainScene = "tests/SessionMain";
inline void RegisterMainScene() {
    if (engine::SceneRegistry::FindByPath(kMainScene)) return;
    engine::SceneRegistry::Register(kMainScene, [](engine::World&, engine::Scene&) {
        auto* root = engine::GameObject::Create("Main");
        root->AddComponent<MainThreadDispatcher>();
        root->AddComponent<Orvane::Utilities::EventManager>();
        root->AddComponent<Orvane::Session::PlayerProgressSystem>();
        engine::GameObject::Create("InputManager")->AddComponent<Orvane::Input::InputManager>();
        if (auto* cursor = engine::AssetDatabase::LoadPrefab("prefabs/CursorManager.prefab.json")) engine::Instantiate(cursor);
        engine::GameObject::Create("ViewGroupManager")->AddComponent<Orvane::UICommon::ViewGroupManager>();
        root->AddComponent<Orvane::GameSessionRunner>();
    });
}

struct Peers {
    testkit::GameCluster c;
    std::vector<std::vector<Orvane::Session::PopupRequest>> popups;
    std::vector<std::shared_ptr<engine::TaskCompletionSource<bool>>> signals;

    explicit Peers(int n, testkit::ClusterOptions options = {}) : c(0, std::move(options)) {
        RegisterOnce();
        for (int i = 0; i < n; ++i) Add();
    }

    int Add() {
        int i = c.AddPeer();
        popups.emplace_back();
        signals.emplace_back();
        c.In(i, [&] { engine::net::SetWorldDefaultTransport(c.NetworkPtr()); });
        RegisterMainScene();
        c.World(i).Start(kMainScene);
        c.In(i, [&] {
            auto* progress = Orvane::Session::PlayerProgressSystem::Instance();
            progress->savedName = "Ape" + std::to_string(i);
            progress->savedLevel = 1 + i;
            progress->savedXP = 100 * i;
            Orvane::Session::SessionPopups::SetPresenter(
                [this, i](Orvane::Session::PopupRequest r) { popups[static_cast<size_t>(i)].push_back(std::move(r)); });
        });
        c.Step();
        return i;
    }

    template <class F>
    auto In(int i, F&& f) {
        return c.In(i, std::forward<F>(f));
    }

    Orvane::Session::MissionSettingsSO* Mission(int i, const std::string& path = "missions/Moon.mission.json") {
        return In(i, [&] { return engine::AssetDatabase::Load<Orvane::Session::MissionSettingsSO>(path); });
    }

    // Peer i's saved research opens the first `rooms` rooms after the cockpit, in the order
    // research sells them, as a crew that bought them; a master with a match publishes it at
    // once, any other peer when it hosts.
    void OpenRooms(int i, int rooms) {
        In(i, [&] {
            auto* progress = Orvane::Session::PlayerProgressSystem::Instance();
            const auto& flags = Orvane::Research::ResearchProgressData::Rooms();
            for (size_t r = 0; r < flags.size(); ++r) progress->research.*flags[r].member = static_cast<int>(r) < rooms;
            if (auto* gm = Orvane::Session::GameManager::Instance(); gm && gm->HasStateAuthority()) gm->RefreshResearchProgress();
        });
    }
    void OpenAllRooms(int i) { OpenRooms(i, Orvane::Research::ResearchProgressData::RoomCount); }

    // StartSession on peer i with a fresh completion signal.
    void Start(int i, bool host, bool create, const std::string& code, float retry = 0, bool withMission = true) {
        auto signal = std::make_shared<engine::TaskCompletionSource<bool>>();
        signals[static_cast<size_t>(i)] = signal;
        Orvane::Session::MissionSettingsSO* mission = withMission ? Mission(i) : nullptr;
        In(i, [&] { Orvane::GameSessionRunner::StartSession(host, create, code, retry, mission, signal, false); });
    }

    Orvane::GameSessionRunner* Runner(int i) {
        return In(i, [] { return Orvane::GameSessionRunner::Instance(); });
    }
    engine::net::NetworkRunner* Net(int i) { return Runner(i)->Runner(); }

    bool Joined(int i) {
        return In(i, [&] {
            auto* signal = signals[static_cast<size_t>(i)].get();
            return signal && signal->Task().IsCompleted() && PlayerNetworkData::Local() != nullptr;
        });
    }
    bool Ended(int i) {
        auto* signal = signals[static_cast<size_t>(i)].get();
        return signal && signal->Task().IsCompleted();
    }

    std::string Code(int i) { return Runner(i)->RoomCodeInUse(); }

    std::vector<std::string> EventNames(int i) {
        return In(i, [] {
            std::vector<std::string> names;
            for (const auto& e : Vellora::Telemetry::TelemetryManager::EarlyEvents())
                if (e.name != "networkrunner.callbacks") names.push_back(e.name);
            return names;
        });
    }
    const Vellora::Telemetry::TelemetryManager::EarlyEvent* LastEvent(int i, const std::string& name) {
        return In(i, [&]() -> const Vellora::Telemetry::TelemetryManager::EarlyEvent* {
            const Vellora::Telemetry::TelemetryManager::EarlyEvent* found = nullptr;
            for (const auto& e : Vellora::Telemetry::TelemetryManager::EarlyEvents())
                if (e.name == name) found = &e;
            return found;
        });
    }

    Orvane::Session::GameManager* Manager(int i) {
        return In(i, [] { return Orvane::Session::GameManager::Instance(); });
    }
    Orvane::Managers::PlayerRegistryManager* Registry(int i) {
        return In(i, [] { return Orvane::Managers::PlayerRegistryManager::Instance(); });
    }

    Orvane::Mission::GameStateMachine* Machine(int i) {
        return In(i, [] { return Orvane::Mission::MatchMachine(Orvane::Session::GameManager::Instance()); });
    }
    // Whether every peer's match machine is in the state of that id.
    bool AllIn(int state) {
        for (int i = 0; i < c.Count(); ++i)
            if (In(i, [&] {
                    auto* s = Machine(i)->ActiveState();
                    return s ? s->StateId() : -1;
                }) != state)
                return false;
        return true;
    }

    // Hosts on peer 0 and joins the others, one after another.
    bool HostAndJoin(int count) {
        Start(0, true, true, "");
        if (!c.StepUntil([&] { return Joined(0); }, 6000)) return false;
        std::string code = Code(0);
        for (int i = 1; i < count; ++i) {
            Start(i, false, false, code);
            if (!c.StepUntil([&] { return Joined(i); }, 6000)) return false;
        }
        return true;
    }
};

} // namespace session_test
