#pragma once
// How a player works the console and hazard stations: presses, holds and drags on the
// controls in a station's own view, and the tools fetched for hazards. Each play reads only
// what a player sees (the station's lights, meters and pictures) to decide the next move.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/interactable/InteractableControls.h"
#include "tests/game/window/PlayTest.h"

#include "game/stations/consoles/AlignImageTaskComponent.h"
#include "game/stations/consoles/FluidBalanceTaskComponent.h"
#include "game/stations/consoles/RadioSignalTaskComponent.h"
#include "game/stations/hazards/ClearIndividualItemTaskComponent.h"
#include "game/stations/hazards/ClearItemsTaskComponent.h"
#include "game/stations/panels/AsteroidScanner.h"
#include "game/stations/panels/PatternMatching.h"
#include "game/mission/TaskSystem.h"
#include "game/stations/hazards/FireComponent.h"
#include "game/stations/hazards/FireExtinguisher.h"
#include "game/stations/hazards/PatchHullRepairComponent.h"
#include "game/interactable/pickupable/Pickupable.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

namespace window_test {

// Where a control is pressed: the middle of the collider its press is cast against (a
// control's object is often the station's root, far from its face).
inline engine::Vector3 FaceOf(engine::physics::Collider* collider, engine::GameObject* fallback) {
    return collider ? collider->bounds().center : fallback->transform()->position();
}

// The pointer onto a world point as the current camera draws it.
inline void PointAtPoint(PlayTest& t, engine::Vector3 world) {
    const auto at = t.Here([&] {
        auto* camera = engine::render::Camera::main();
        return camera ? camera->WorldToScreenPoint(world) : engine::Vector3{};
    });
    t.in.MouseTo(int(std::lround(at.x)), t.height() - int(std::lround(at.y)));
    t.Frames(2);
}

inline void PointAtButton(PlayTest& t, Orvane::Interactable::InteractableButtonComponent* button) {
    PointAtPoint(t, t.Here([&] { return FaceOf(button->collider.Get(), button->gameObject()); }));
}

// Presses a console's button with the mouse and holds it for `frames` or until the task is done.
inline void PressButton(PlayTest& t, Orvane::Interactable::InteractableButtonComponent* button, int frames) {
    PointAtButton(t, button);
    t.in.MouseButton(SDL_BUTTON_LEFT, true);
    for (int i = 0; i < frames && !t.watch.complete; ++i) t.Frames(1);
    t.in.MouseButton(SDL_BUTTON_LEFT, false);
    t.Frames(2);
}

// The spots around `target` a player tries in turn to reach it from (its front first).
inline const engine::Vector3 kSides[] = {{0, 0, -1.3f}, {0, 0, 1.3f}, {1.3f, 0, 0}, {-1.3f, 0, 0}};

// Walks up to `target` from the side its room is on.
inline bool StandBeside(PlayTest& t, engine::GameObject* target) {
    for (engine::Vector3 side : kSides)
        if (t.Place(t.Here([&] { return target->transform()->TransformPoint(side); }))) return true;
    return false;
}

// Walks up to `target` from a side it can be aimed at from (crates and walls hide it from
// others), aims at it and presses Interact.
inline void StandBesideAndUse(PlayTest& t, engine::GameObject* target, const char* what) {
    bool aimed = false;
    for (engine::Vector3 side : kSides)
        if (!aimed && t.Place(t.Here([&] { return target->transform()->TransformPoint(side); }))) aimed = t.Aim(target, 240);
    ASSERT_TRUE(aimed) << what << " cannot be aimed at from any side (off by " << t.lastAimError.x << ", " << t.lastAimError.y
                       << " degrees)";
    t.Interact();
    t.Frames(10);
}

// Picks up an item with Interact and waits until the hands hold it.
inline void TakeItem(PlayTest& t, engine::GameObject* item, const char* what) {
    StandBesideAndUse(t, item, what);
    const bool held = t.FramesUntil(
        [&] {
            return t.Here([&] {
                auto* h = PlayTest::Hands();
                return h && (h->HoldingPickupable.Get().IsValid() || h->HoldingPickupableToolbelt.Get().IsValid());
            });
        },
        120);
    ASSERT_TRUE(held) << what << " was not taken";
}

// Clears every bug that shows, one use each.
inline void ClearBugs(PlayTest& t, Orvane::Interactable::Interactable&) {
    using Orvane::Interactable::ClearIndividualItemTaskComponent;
    const auto bugs = t.Here([] {
        std::vector<engine::GameObject*> shown;
        for (auto* bug : engine::FindObjectsOfType<ClearIndividualItemTaskComponent>())
            if (bug->itemNeedsClearing.Get()) shown.push_back(bug->gameObject());
        return shown;
    });
    ASSERT_FALSE(bugs.empty()) << "no bugs show";
    for (size_t i = 0; i < bugs.size() && !t.watch.complete; ++i) StandBesideAndUse(t, bugs[i], "a bug");
}

// Clears every spot of the spill that shows, one use each.
inline void ClearSpots(PlayTest& t, Orvane::Interactable::Interactable& s) {
    auto& spill = static_cast<Orvane::Stations::ClearItemsTaskComponent&>(s);
    const auto spots = t.Here([&] { return spill.ActiveItems(); });
    ASSERT_FALSE(spots.empty()) << "the spill drew no spot";
    for (size_t i = 0; i < spots.size() && !t.watch.complete; ++i)
        StandBesideAndUse(t, t.Here([&] { return spots[i]->gameObject(); }), "a spot of the spill");
}

// Turns the view with the mouse until it looks at `point` (within a degree), a bound of frames.
inline bool LookAtPoint(PlayTest& t, engine::Vector3 point, int limit = 300) {
    for (int frame = 0; frame < limit; ++frame) {
        const engine::Vector2 turn = t.Here([&] {
            auto* camera = engine::render::Camera::main();
            if (!camera) return engine::Vector2{};
            const engine::Vector3 from = camera->transform()->position();
            const engine::Vector3 forward = camera->transform()->forward();
            const engine::Vector3 to = (point - from).normalized();
            auto yaw = [](engine::Vector3 d) { return std::atan2(d.x, d.z) * 57.29578f; };
            auto pitch = [](engine::Vector3 d) { return -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * 57.29578f; };
            return engine::Vector2{std::remainder(yaw(to) - yaw(forward), 360.0f), pitch(to) - pitch(forward)};
        });
        if (std::abs(turn.x) < 1 && std::abs(turn.y) < 1) return true;
        t.Turn(turn);
        t.Frames(1);
    }
    return false;
}

// Sprays `fire` (the item's use, held on the left button) from a spot `step` off it towards
// `from`, looking at its base, until it is out; a bound of frames.
inline void SprayOut(PlayTest& t, Orvane::Interactable::FireComponent& fire, engine::Vector3 from, float step = 2.2f) {
    const engine::Vector3 base = t.Here([&] { return fire.transform()->position(); });
    engine::Vector3 away = from - base;
    away.y = 0;
    ASSERT_TRUE(t.Place(base + away.normalized() * step));
    ASSERT_TRUE(LookAtPoint(t, base)) << "the view never came round to " << fire.gameObject()->name();
    auto burns = [&] { return t.Here([&] { return fire.IsActive.Get(); }); };
    t.in.MouseButton(SDL_BUTTON_LEFT, true);
    for (int frame = 0; frame < 60 * 20 && burns() && !t.watch.complete; ++frame) {
        if (frame % 30 == 0) LookAtPoint(t, base, 10);
        t.Frames(1);
    }
    t.in.MouseButton(SDL_BUTTON_LEFT, false);
    t.Frames(2);
    EXPECT_FALSE(burns()) << fire.gameObject()->name() << " burns on";
}

// Fetches the ship's extinguisher, walks to the fire and sprays it out; then each fire it has
// spread to meanwhile (it lights its children as it grows), from the side it was reached from.
inline void PutOutFire(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using Orvane::Interactable::FireComponent;
    auto& fire = static_cast<FireComponent&>(s);
    auto* extinguisher = t.Here([]() -> engine::GameObject* {
        auto* e = engine::FindObjectOfType<Orvane::Stations::FireExtinguisherComponent>();
        return e ? e->gameObject() : nullptr;
    });
    ASSERT_NE(extinguisher, nullptr) << "no extinguisher on the map";
    TakeItem(t, extinguisher, "the extinguisher");
    if (::testing::Test::HasFatalFailure()) return;
    const engine::Vector3 front = t.Here([&] { return fire.transform()->TransformPoint(engine::Vector3(0, 0, -1)); });
    SprayOut(t, fire, front);
    const auto family = t.Here([&] {
        std::vector<FireComponent*> all{&fire};
        for (size_t i = 0; i < all.size(); ++i)
            for (const auto& child : all[i]->childrenFire)
                if (child.Get() && std::find(all.begin(), all.end(), child.Get()) == all.end()) all.push_back(child.Get());
        return all;
    });
    for (FireComponent* other : family)
        if (!t.watch.complete && t.Here([&] { return other->IsActive.Get(); })) SprayOut(t, *other, front);
}

// The shortest run of valve turns that leaves `goal` units in vat B: each turn pours all that
// fits one way through one valve (A-B, B-C, A-C). A turn is its valve and whether it pours
// to the valve's left vat.
struct ValveTurn {
    int valve;
    bool toLeft;
};
inline std::vector<ValveTurn> PlanPours(std::array<int, 3> start, int goal, int capacity) {
    constexpr int kEnds[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    struct Node {
        std::array<int, 3> vats;
        std::vector<ValveTurn> turns;
    };
    std::vector<Node> open{{start, {}}};
    std::vector<std::array<int, 3>> seen{start};
    for (size_t i = 0; i < open.size(); ++i) {
        const Node node = open[i];
        if (node.vats[1] == goal) return node.turns;
        for (int valve = 0; valve < 3; ++valve)
            for (bool toLeft : {false, true}) {
                auto vats = node.vats;
                const int from = kEnds[valve][toLeft ? 1 : 0], to = kEnds[valve][toLeft ? 0 : 1];
                const int moved = std::min(vats[from], capacity - vats[to]);
                vats[from] -= moved;
                vats[to] += moved;
                if (std::find(seen.begin(), seen.end(), vats) != seen.end()) continue;
                seen.push_back(vats);
                auto turns = node.turns;
                turns.push_back({valve, toLeft});
                open.push_back({vats, turns});
            }
    }
    return {};
}

// Balances the tanks: works out the pours from the levels shown, then for each one takes the
// valve with E and drags its handle round to the side it pours to.
inline void BalanceFluids(PlayTest& t, Orvane::Interactable::Interactable& s) {
    auto& station = static_cast<Orvane::Interactable::FluidBalanceTaskComponent&>(s);
    const auto [vats, goal, capacity, perUnit] = t.Here([&] {
        return std::tuple{std::array<int, 3>{station.VatA.Get(), station.VatB.Get(), station.VatC.Get()}, station.GoalForB(),
                          station.maxUnits, station.SecondsPerUnit()};
    });
    const auto plan = PlanPours(vats, goal, capacity);
    ASSERT_TRUE(!plan.empty() || vats[1] == goal) << "no pours reach the goal";
    for (const ValveTurn& turn : plan) {
        auto* valve = t.Here([&] { return station.switchesAB_BC_AC[size_t(turn.valve)].Get(); });
        ASSERT_NE(valve, nullptr);
        const engine::Vector3 stand = t.Here([&] {
            engine::Vector3 spot = valve->focusCamera->transform()->position();
            spot.y = station.transform()->position().y;
            return spot;
        });
        ASSERT_TRUE(t.Place(stand));
        ASSERT_TRUE(t.Aim(valve->gameObject())) << "valve " << turn.valve << " cannot be aimed at";
        t.Interact();
        t.Frames(90);
        // Taken by its upper end: at the pivot the handle has no direction to follow.
        const engine::Vector3 pivot = t.Here([&] {
            return valve->handleRootTransform.Get() ? valve->handleRootTransform->position() : valve->transform()->position();
        });
        const engine::Vector3 grip = t.Here([&] { return pivot + valve->transform()->up() * 0.07f; });
        PointAtPoint(t, grip);
        t.in.MouseButton(SDL_BUTTON_LEFT, true);
        t.Frames(2);
        // Round from the top to the side: the handle follows the pointer about its pivot.
        for (int step = 1; step <= 12; ++step) {
            const float angle = 1.5708f * float(step) / 12;
            const int dx = int(std::lround(60 * std::sin(angle))) * (turn.toLeft ? -1 : 1);
            const int dy = -int(std::lround(60 * std::cos(angle)));
            const auto at = t.Here([&] {
                auto* camera = engine::render::Camera::main();
                return camera ? camera->WorldToScreenPoint(pivot) : engine::Vector3{};
            });
            t.in.MouseTo(int(std::lround(at.x)) + dx, t.height() - int(std::lround(at.y)) + dy);
            t.Frames(2);
        }
        t.in.MouseButton(SDL_BUTTON_LEFT, false);
        t.Frames(2);
        ASSERT_NE(t.Here([&] { return valve->NetworkedSwitchState.Get(); }), Orvane::Interactable::FluidSwitchComponent::SwitchState::Neutral)
            << "valve " << turn.valve << " did not turn";
        // The pour flows, and the handle springs back, before the next turn.
        t.FramesUntil([&] {
            return t.Here([&] { return valve->NetworkedSwitchState.Get() == Orvane::Interactable::FluidSwitchComponent::SwitchState::Neutral; });
        }, int(60 * perUnit * float(capacity)) + 600);
        t.Frames(30);
    }
    t.FramesUntil([&] { return t.watch.complete; }, 60 * 10);
}

// Steers the scanner's cursor with its arrow keys onto each cell of the hidden rocks not yet
// uncovered and scans there, until every rock shows (the rocks' cells read as a player who
// has learnt the grid would).
inline void PlayAsteroidScanner(PlayTest& t, Orvane::Interactable::Interactable& s) {
    auto& scanner = static_cast<Orvane::Interactable::AsteroidScannerTaskComponent&>(s);
    using Button = Orvane::Interactable::InteractableButtonComponent;
    for (int scan = 0; scan < 40 && !t.watch.complete; ++scan) {
        const auto cell = t.Here([&]() -> std::optional<engine::Vector2> {
            for (const auto& c : scanner.SuccessCells())
                if (!scanner.ScannedCells.Contains(c)) return c;
            return std::nullopt;
        });
        if (!cell) break;
        for (int step = 0; step < 40; ++step) {
            Button* key = t.Here([&]() -> Button* {
                const int x = scanner.SelectionPosX.Get(), y = scanner.SelectionPosY.Get();
                if (y > int(cell->y)) return scanner.UpButton.Get();
                if (y < int(cell->y)) return scanner.DownButton.Get();
                if (x > int(cell->x)) return scanner.LeftButton.Get();
                if (x < int(cell->x)) return scanner.RightButton.Get();
                return nullptr;
            });
            if (!key) break;
            PressButton(t, key, 3);
        }
        PressButton(t, t.Here([&] { return scanner.SubmitButton.Get(); }), 3);
        t.Frames(10);
    }
}

// Takes a console with a view of its own: stands where its user stands, below its focus
// camera, aims at it, presses Interact and waits for the view to come round.
inline void TakeConsole(PlayTest& t, Orvane::Interactable::Interactable& station) {
    ASSERT_TRUE(t.Place(t.Here([&] {
        engine::Vector3 spot = station.focusCamera->transform()->position();
        spot.y = station.transform()->position().y;
        return spot;
    })));
    ASSERT_TRUE(t.Aim(station.gameObject())) << "the console cannot be aimed at";
    t.Interact();
    t.Frames(90);
}

// Walks to the board in the room the console names, reads its code, comes back and keys it
// in (each key steps through the symbols), then presses Submit.
inline void EnterCode(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    auto& console = static_cast<PatternMatchingTaskComponent&>(s);
    auto* board = t.Here([&]() -> PatternMatchingSolutionComponent* {
        auto* tasks = ::TaskSystem::Instance();
        auto* manifest = tasks ? tasks->TaskManifestSO.Get() : nullptr;
        const int index = console.RoomConfigIndex.Get();
        const auto* room = manifest && index >= 0 ? manifest->GetRoom(index) : nullptr;
        for (auto* b : engine::FindObjectsOfType<PatternMatchingSolutionComponent>())
            if (room && b->Room.Get() == room) return b;
        return nullptr;
    });
    ASSERT_NE(board, nullptr) << "no board in the room the console names";
    ASSERT_TRUE(StandBeside(t, board->gameObject())) << "the board has no side to stand at";
    LookAtPoint(t, t.Here([&] { return board->transform()->position(); }));
    const auto code = t.Here([&] {
        std::vector<std::uint8_t> values;
        for (int i = 0; i < int(board->ValuesCount.Get()) && i < int(board->Symbols.size()); ++i)
            values.push_back(board->Symbols[size_t(i)]->Value.Get());
        return values;
    });
    ASSERT_FALSE(code.empty()) << "the board shows no code";
    TakeConsole(t, console);
    if (::testing::Test::HasFatalFailure()) return;
    const bool firstIsEmpty = t.Here([&] {
        auto* config = dynamic_cast<PatternMatchingTaskSO*>(console.GetTaskConfig());
        return config && config->IsFirstSymbolSameAsEmpty;
    });
    auto same = [&](std::uint8_t a, std::uint8_t b) { return a == b || (firstIsEmpty && a <= 1 && b <= 1); };
    for (size_t i = 0; i < code.size(); ++i) {
        auto* key = t.Here([&] { return i < console.Buttons.size() ? console.Buttons[i].Get() : nullptr; });
        ASSERT_NE(key, nullptr) << "no key " << i;
        for (int press = 0; press < 20 && !same(t.Here([&] { return key->Value(); }), code[i]); ++press)
            PressButton(t, t.Here([&] { return key->Button.Get(); }), 3);
        ASSERT_TRUE(same(t.Here([&] { return key->Value(); }), code[i])) << "key " << i << " never showed the board's symbol";
    }
    PressButton(t, t.Here([&] { return console.SubmitButton.Get(); }), 3);
    t.FramesUntil([&] { return t.watch.complete; }, 60 * 10);
}

// Fetches the first item of `station`'s kind that the station asks for in the hand, as a
// player takes a tool off its rack.
inline void FetchTool(PlayTest& t, Orvane::Interactable::Interactable& station) {
    auto* tool = t.Here([&]() -> engine::GameObject* {
        const auto& wanted = station.RequiredPickupables();
        if (wanted.empty()) return nullptr;
        for (auto* item : engine::FindObjectsOfType<Orvane::Pickupable::Pickupable>())
            if (item->Type.Get() == wanted.front().Get()) return item->gameObject();
        return nullptr;
    });
    ASSERT_NE(tool, nullptr) << "the tool it needs is not on the map";
    TakeItem(t, tool, "the tool");
}

// Welds the breach shut: fetches the welding tool, takes the breach and draws along the
// patch's outline with the left button held, corner to corner, until it closes.
inline void WeldBreach(PlayTest& t, Orvane::Interactable::Interactable& s) {
    auto& breach = static_cast<Orvane::Interactable::PatchHullRepairComponent&>(s);
    FetchTool(t, breach);
    if (::testing::Test::HasFatalFailure()) return;
    TakeConsole(t, breach);
    if (::testing::Test::HasFatalFailure()) return;
    for (int pass = 0; pass < 4 && !t.watch.complete; ++pass) {
        const auto corners = t.Here([&] {
            std::vector<engine::Vector3> points;
            // The outline as the breach shows it, placed on its surface.
            auto* root = breach.TemplateRoot.Get();
            auto* outline = root ? root->gameObject()->GetComponentInChildren<PatchHullTemplate>() : nullptr;
            if (outline)
                for (const auto& node : outline->Nodes)
                    if (node.Get()) points.push_back(node->position());
            return points;
        });
        ASSERT_GE(corners.size(), 2u) << "the breach shows no outline";
        PointAtPoint(t, corners.front());
        t.in.MouseButton(SDL_BUTTON_LEFT, true);
        for (size_t i = 1; i < corners.size() && !t.watch.complete; ++i)
            for (int step = 1; step <= 10; ++step) {
                const float f = float(step) / 10;
                PointAtPoint(t, corners[i - 1] + (corners[i] - corners[i - 1]) * f);
            }
        t.in.MouseButton(SDL_BUTTON_LEFT, false);
        t.Frames(10);
    }
}

// Grabs a slider's handle with the mouse and drags it until it sits within `tolerance` of
// `target` (read each frame, as a player watches the screen), then lets go. The hand learns
// how far the handle goes for its motion, so any slider scale converges.
inline bool DragSlider(PlayTest& t, Orvane::Interactable::InteractableSliderComponent* slider,
                       const std::function<float()>& target, float tolerance, int limit = 600) {
    PointAtPoint(t, t.Here([&] { return FaceOf(slider->collider.Get(), slider->gameObject()); }));
    t.in.MouseButton(SDL_BUTTON_LEFT, true);
    t.Frames(2);
    const bool vertical = t.Here([&] { return slider->IsVertical; });
    float perPixel = t.Here([&] { return slider->MouseScaler / float(vertical ? t.height() : t.width()); });
    float last = t.Here([&] { return slider->CurrentPosition.Get(); });
    int sent = 0;
    bool there = false;
    for (int frame = 0; frame < limit && !there; ++frame) {
        const float now = t.Here([&] { return slider->CurrentPosition.Get(); });
        if (sent && std::abs(now - last) > 0.2f * perPixel * float(std::abs(sent)))
            perPixel = std::clamp(0.5f * perPixel + 0.5f * (now - last) / float(sent), 1e-5f, 1.0f);
        last = now;
        const float off = t.Here(target) - now;
        there = std::abs(off) <= tolerance;
        sent = there ? 0 : std::clamp(int(std::lround(0.7f * off / perPixel)), -40, 40);
        if (!sent && !there) sent = off > 0 ? 1 : -1;
        // The pointer's y grows downwards; a vertical slider's upwards.
        if (sent) vertical ? t.in.MouseMove(0, -sent) : t.in.MouseMove(sent, 0);
        t.Frames(1);
    }
    t.in.MouseButton(SDL_BUTTON_LEFT, false);
    t.Frames(2);
    return there;
}

// Sets a console's sliders, stage after stage, each to where its target reads on the screen
// (`aim(i)`, 0..1 along slider i), until the task is done; a found stage shows for a moment
// before the next target comes up.
inline void MatchSlidersByStage(PlayTest& t, const std::vector<engine::Ref<Orvane::Interactable::InteractableSliderComponent>>& sliders,
                                const std::function<float(size_t)>& aim, const std::function<int()>& stage) {
    const size_t count = t.Here([&] { return std::min<size_t>(sliders.size(), 3); });
    for (int round = 0; round < 8 && !t.watch.complete; ++round) {
        const int at = t.Here(stage);
        for (size_t i = 0; i < count && !t.watch.complete; ++i) {
            auto* slider = t.Here([&] { return sliders[i].Get(); });
            const float length = t.Here([&] { return slider->GuideLength; });
            DragSlider(t, slider, [&, i] { return aim(i) * length - length / 2; }, length * 0.003f);
        }
        t.FramesUntil([&] { return t.watch.complete || t.Here(stage) != at; }, 60 * 5);
    }
}

// The radio's wave: amplitude, frequency and phase of the signal on its screen.
inline void PlayRadioSignal(PlayTest& t, Orvane::Interactable::Interactable& s) {
    auto& radio = static_cast<Orvane::Stations::RadioSignalTaskComponent&>(s);
    MatchSlidersByStage(
        t, radio.Sliders,
        [&](size_t i) {
            return i == 0 ? (radio.GoalAmplitude.Get() - 5) / 35
                   : i == 1 ? (radio.GoalFrequency.Get() - 0.05f) / 0.15f
                            : radio.GoalPhase.Get() / 6.28f;
        },
        [&] { return radio.CurrentStage.Get(); });
}

// The picture's place and turn: its x, y and angle over the solution's.
inline void PlayAlignImage(PlayTest& t, Orvane::Interactable::Interactable& s) {
    auto& align = static_cast<Orvane::Interactable::AlignImageTaskComponent&>(s);
    MatchSlidersByStage(
        t, align.sliders,
        [&](size_t i) {
            return i == 0 ? (align.GoalXPos.Get() + 75) / 150
                   : i == 1 ? (align.GoalYPos.Get() + 25) / 50
                            : (align.GoalRotationAngle.Get() + 60) / 120;
        },
        [&] { return align.CurrentStage.Get(); });
}

} // namespace window_test
