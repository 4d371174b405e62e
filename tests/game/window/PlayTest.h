#pragma once
// A play-test of the ship: a peer of the session flow on the content's map, driven only by
// the SDL events a player's devices make. The one thing set up directly is where the ape
// stands; from there the view is turned with the mouse until the hands aim at a station,
// and Interact and the station's own controls are worked as a player works them. What the
// play-test watches, it reads: the camera, the hands' target and the master's tasks.
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "game/input/CursorManager.h"
#include "game/input/InputManager.h"
#include "game/uicommon/ViewGroupManager.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/PlayerInteractController.h"
#include "game/session/SceneStateManager.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSystem.h"
#include "game/player/PlayerController.h"
#include "tests/game/window/FramePacing.h"
#include "tests/game/window/SdlInput.h"
#include "tests/support/game/SessionPeers.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace window_test {

// What the main scene gives a game for a player's devices and the way on after a mission
// besides the session peers' own pieces (input, cursor, view focus and tweens): the overlays,
// the event system and the scene states (playing again enters the next room's game state).
inline void AddPlayerDevices(session_test::Peers& peers, int i) {
    peers.In(i, [] {
        auto* states = engine::GameObject::Create("SceneStateManager")->AddComponent<SceneStateManager>();
        for (auto state : {SceneStateManager::SceneStateType::Menu, SceneStateManager::SceneStateType::Game}) {
            SceneStateManager::SceneList list;
            list.State = state;
            list.ClearObjectPools = false;
            states->sceneStates.push_back(list);
        }
        for (const char* path : {"prefabs/Overlays.prefab.json", "prefabs/EventSystem.prefab.json"}) {
            auto* prefab = engine::AssetDatabase::LoadPrefab(path);
            ASSERT_NE(prefab, nullptr) << path;
            engine::Instantiate(prefab);
        }
    });
    peers.c.Step(2);
}

// Keys held as the wanted direction changes: a keyboard player's steady push, let go at the end.
struct KeyPush {
    SdlInput& in;
    SDL_Scancode up, down;
    int held = 0;
    ~KeyPush() { Set(0); }
    void Set(int direction) {
        if (direction == held) return;
        if (held > 0) in.Key(up, false);
        if (held < 0) in.Key(down, false);
        if (direction > 0) in.Key(up, true);
        if (direction < 0) in.Key(down, true);
        held = direction;
    }
};

// What the master shows of one task while a player works at it: the most progress seen, and
// whether it was seen complete (a completed task leaves the list after its resolve time).
struct TaskWatch {
    std::uint16_t id = 0;
    int progress = 0;
    bool complete = false;

    void Sample() {
        auto* tasks = ::TaskSystem::Instance();
        if (!id || !tasks || !tasks->DoesTaskExist(id)) return;
        const auto task = tasks->GetTask(id);
        progress = std::max(progress, int(task.Progress));
        complete = complete || task.IsComplete();
    }
};

// The hands of peer `peer` (its world current inside the calls), its devices and the master's
// watch on the task in hand.
class PlayTest {
public:
    PlayTest(session_test::Peers& peers, int peer, SdlInput& input, int windowWidth, int windowHeight)
        : p(peers), peer(peer), in(input), width_(windowWidth), height_(windowHeight) {}

    session_test::Peers& p;
    const int peer;
    SdlInput& in;
    TaskWatch watch;
    // How far off the view was (yaw, pitch in degrees) when an aim gave up.
    engine::Vector2 lastAimError;

    // Paces the window's frames with `pacing` (without one every frame is drawn): the devices'
    // events ask for the frames after them.
    void Pace(FramePacing* pacing) {
        pacing_ = pacing;
        in.OnEvent([pacing] { pacing->Input(); });
    }
    // Every frame drawn while the guard lives, for a check that reads the pictures.
    FramePacing::EveryFrame DrawEveryFrame() { return FramePacing::EveryFrame(pacing_); }

    // One frame on every peer; the master samples the watched task after each.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            p.c.Step();
            p.In(0, [&] { watch.Sample(); });
        }
    }
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    template <class F>
    auto Here(F&& f) {
        return p.In(peer, std::forward<F>(f));
    }

    static ::Player::PlayerController* Ape() { return ::Player::PlayerController::Local(); }
    static Orvane::Interactable::PlayerInteractController* Hands() {
        auto* ape = Ape();
        return ape ? ape->GetComponent<Orvane::Interactable::PlayerInteractController>() : nullptr;
    }

    // Stands the ape at `at` (the one direct set-up) and lets it land there.
    bool Place(engine::Vector3 at) {
        Here([&] {
            if (auto* ape = Ape()) ape->WarpTo(at);
        });
        Frames(2);
        return FramesUntil(
            [&] {
                return Here([&] {
                    auto* ape = Ape();
                    return ape && !ape->IsWarping() && engine::Vector3::Distance(ape->transform()->position(), at) < 0.5f;
                });
            },
            120) &&
               (Frames(20), true);
    }

    // The collider a player aims at on `target` (itself or its children), on the layers the hands
    // look at; null where it has none.
    static engine::physics::Collider* AimCollider(engine::GameObject* target) {
        auto* hands = Hands();
        if (!target || !hands) return nullptr;
        for (auto* c : target->GetComponentsInChildren<engine::physics::Collider>())
            if (c->enabled() && (hands->InteractableLayerMask() & (1 << c->gameObject()->layer))) return c;
        return nullptr;
    }
    static bool Targets(engine::GameObject* target) {
        auto* hands = Hands();
        auto* looked = hands ? dynamic_cast<engine::Component*>(hands->CurrentLookingAtTargetable()) : nullptr;
        return looked && target && looked->gameObject() == target;
    }

    // Turns the view with the mouse, a little each frame as a player's hand would, until the
    // hands aim at `target` (the object whose targetable the hands report); false after a bound.
    bool Aim(engine::GameObject* target, int limit = 600) {
        int held = 0;
        for (int frame = 0; frame < limit; ++frame) {
            if (Here([&] { return Targets(target); })) {
                if (++held >= 3) return true;
                Frames(1);
                continue;
            }
            held = 0;
            engine::Vector2 turn = Here([&] {
                auto* camera = engine::render::Camera::main();
                auto* collider = AimCollider(target);
                if (!camera || !collider) return engine::Vector2{};
                const engine::Vector3 from = camera->transform()->position();
                const engine::Vector3 forward = camera->transform()->forward();
                const engine::Vector3 to = (collider->bounds().center - from).normalized();
                auto yaw = [](engine::Vector3 d) { return std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg; };
                auto pitch = [](engine::Vector3 d) { return -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * engine::Mathf::Rad2Deg; };
                return engine::Vector2{std::remainder(yaw(to) - yaw(forward), 360.0f), pitch(to) - pitch(forward)};
            });
            Turn(turn);
            Frames(1);
            lastAimError = turn;
        }
        return false;
    }

    // Moves the mouse to turn the view by about `degrees` (yaw, pitch), as a hand that learns how
    // far the view turns for its motion: half the way each frame, the rate re-measured from
    // what the last motion did, so any sensitivity setting converges without overshooting.
    void Turn(engine::Vector2 degrees) {
        if (sent_.x != 0 || sent_.y != 0) {
            const engine::Vector2 turned = lastTurn_ - degrees;
            auto learn = [&](float moved, float points) {
                if (std::abs(points) < 20 || std::abs(moved) < 0.05f) return;
                const float rate = moved / points;
                if (rate > 0) degreesPerPoint_ = std::clamp(0.5f * degreesPerPoint_ + 0.5f * rate, 0.001f, 1.0f);
            };
            learn(turned.x, sent_.x);
            learn(turned.y, sent_.y);
        }
        auto points = [&](float d) { return int(std::lround(std::clamp(0.5f * d / degreesPerPoint_, -400.0f, 400.0f))); };
        sent_ = engine::Vector2(float(points(degrees.x)), float(points(degrees.y)));
        lastTurn_ = degrees;
        in.MouseMove(int(sent_.x), int(sent_.y));
    }

    // Deals the task of `station` on the master for it alone, to this ape's player as the
    // scheduler deals a task to a player, and watches it.
    bool Deal(Orvane::Interactable::Interactable* station, float seconds = 600) {
        return Deal(std::vector<Orvane::Interactable::Interactable*>{station}, seconds);
    }
    // The same over `stations`, all of one kind, for a task that wants several of them; `task`
    // (a content path) is dealt instead of the station's own, as the deck deals a recipe to a
    // poster that takes any.
    bool Deal(const std::vector<Orvane::Interactable::Interactable*>& stations, float seconds = 600,
              const char* task = nullptr) {
        if (stations.empty() || !stations.front()) return false;
        auto* station = stations.front();
        watch = {};
        const auto player = Here([] {
            auto* ape = Ape();
            auto* runner = ape ? ape->Runner() : nullptr;
            return runner ? runner->LocalPlayer() : engine::net::PlayerRef{};
        });
        const auto id = p.In(0, [&]() -> std::uint16_t {
            auto* tasks = ::TaskSystem::Instance();
            BaseTaskSO* config = task ? engine::AssetDatabase::Load<BaseTaskSO>(task) : station->TaskConfig.Get();
            if (!tasks || !config) return 0;
            std::vector<::TaskSystem::Station*> pool(stations.begin(), stations.end());
            const auto dealt = tasks->CreateNewTask(config, seconds, pool).TaskId;
            if (dealt) tasks->AssignPlayerToTask(dealt, player);
            return dealt;
        });
        watch.id = id;
        Frames(3);
        return id != 0;
    }
    // Ends what the task left open: the use of a station and the task itself.
    void Clear() {
        if (Here([] { auto* h = Hands(); return h && h->ActiveInteractable(); })) in.Click(SDL_BUTTON_RIGHT);
        Frames(5);
        // What is still in hand is put down; the throw leaves the hands a moment after the
        // press, and the next row must not find it still held and then lose it.
        auto held = [&] { return Here([] { auto* h = Hands(); return h && h->GetHeldPickupable(); }); };
        if (held()) in.Click(SDL_BUTTON_RIGHT);
        FramesUntil([&] { return !held(); }, 120);
        Frames(5);
        if (watch.id)
            p.In(0, [&] {
                if (auto* tasks = ::TaskSystem::Instance(); tasks && tasks->DoesTaskExist(watch.id)) tasks->RemoveTask(watch.id);
            });
        watch = {};
        Frames(5);
    }

    // ---- a player's moves
    void Interact() { in.Tap(SDL_SCANCODE_E); }
    void Exit() { in.Click(SDL_BUTTON_RIGHT); }
    // Holds a key for `frames`.
    void Hold(SDL_Scancode key, int frames) {
        in.Key(key, true);
        Frames(frames);
        in.Key(key, false);
        Frames(2);
    }
    // Whether the ape works at a station now (its focus, or a held use).
    bool Using() {
        return Here([] { auto* h = Hands(); return h && h->ActiveInteractable(); });
    }
    // The pointer onto `target` as the current camera draws it, in window points.
    void PointAt(engine::GameObject* target) {
        auto at = Here([&] {
            auto* camera = engine::render::Camera::main();
            return camera && target ? camera->WorldToScreenPoint(target->transform()->position()) : engine::Vector3{};
        });
        in.MouseTo(int(std::lround(at.x)), height_ - int(std::lround(at.y)));
        Frames(2);
    }
    void ClickOn(engine::GameObject* target) {
        PointAt(target);
        in.Click();
    }

    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    FramePacing* pacing_ = nullptr;
    float degreesPerPoint_ = 0.02f;
    engine::Vector2 sent_, lastTurn_;
};

} // namespace window_test
