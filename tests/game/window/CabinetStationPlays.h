#pragma once
// How a player works the arcade cabinets, the surgery table, the cargo bay, the course console,
// the galley and the hoop: the cabinet's joystick steered with the keys, its start with Enter,
// tools and pieces moved with the cursor in the station's view, things carried and thrown. Each
// play reads only what shows on the station's screen (where the falling things are, which card
// scores) to decide the next move.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/net/NetworkRunner.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/interactable/FabricatorComponent.h"
#include "game/stations/arcade/MonkeyRunner.h"
#include "game/stations/arcade/SolarCollection.h"
#include "game/stations/arcade/SortMedication.h"
#include "game/stations/cargo/ArrangeCargo.h"
#include "game/stations/cargo/CargoGridRules.h"
#include "game/stations/galley/ChoppingBlockComponent.h"
#include "game/stations/galley/CookingStation.h"
#include "game/stations/galley/HeatStations.h"
#include "game/stations/galley/PlatingStationTaskComponent.h"
#include "game/stations/galley/Recipes.h"
#include "game/stations/galley/ShootHoops.h"
#include "game/stations/panels/SetCourse.h"
#include "game/stations/surgery/SurgeryTask.h"
#include "game/stations/surgery/SurgeryTools.h"
#include "tests/game/window/ItemStationPlays.h"
#include "tests/game/window/PanelStationPlays.h"
#include "tests/game/window/PlayTest.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace window_test {

// Presses the cabinet's start (Enter) until `started` holds; the cabinet is taken first (aimed
// at, E) where the hands have let go of it, as after a lost game.
inline bool PressStart(PlayTest& t, Orvane::Interactable::Interactable& cabinet, const std::function<bool()>& started) {
    // Hands still at work elsewhere are taken off first.
    for (int exit = 0; exit < 3 && t.Using() && !t.Here([&] { return cabinet.IsInteracting(); }); ++exit) {
        t.Exit();
        t.FramesUntil([&] { return !t.Using(); }, 60);
    }
    if (!t.Using()) {
        if (!PressOn(t, cabinet.gameObject(), [&] { return t.Using(); })) return false;
        t.Frames(90);
    }
    for (int press = 0; press < 5; ++press) {
        t.in.Tap(SDL_SCANCODE_RETURN);
        if (t.FramesUntil([&] { return t.Here(started); }, 60)) return true;
    }
    return false;
}

// Steers the collector under the card that raises the score more, game after game until one
// reaches the goal (a lost game shows its screen, then the title, where Enter starts again).
inline void PlaySolarCollection(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    auto& cabinet = static_cast<SolarCollectionTaskComponent&>(s);
    auto* machine = t.Here([&] { return cabinet.StateMachine.Get(); });
    ASSERT_NE(machine, nullptr);
    auto* game = t.Here([&] { return machine->GameState.Get(); });
    ASSERT_NE(game, nullptr);
    KeyPush stick{t.in, SDL_SCANCODE_D, SDL_SCANCODE_A};
    for (int attempt = 0; attempt < 4 && !t.watch.complete; ++attempt) {
        ASSERT_TRUE(t.FramesUntil([&] { return t.Here([&] { return machine->IsShowing(machine->TitleState.Get()); }); }, 60 * 10))
            << "the title never came back";
        ASSERT_TRUE(PressStart(t, s, [&] { return machine->IsShowing(game); }))
            << "Enter did not start the game (using " << t.Using() << ", the cabinet in use "
            << t.Here([&] { return cabinet.IsInteracting(); }) << ", title " << t.Here([&] { return machine->IsShowing(machine->TitleState.Get()); })
            << ", state " << t.Here([&] { return machine->ActiveStateId(); }) << ")";
        for (int frame = 0; frame < 60 * 120 && !t.watch.complete; ++frame) {
            const auto [playing, direction] = t.Here([&] {
                if (!machine->IsShowing(game)) return std::pair{false, 0};
                const auto* card = game->CurrentCheckpoint();
                const float x = game->PlayerPosition.Get().x;
                // A quarter of the play area off the middle is well on one side.
                const float quarter = game->MaskTransform.Get() ? game->MaskTransform->rect().width / 4 : 10.0f;
                if (!card) return std::pair{true, 0};
                const bool left = card->Left.AdjustScore(game->Score.Get()) >= card->Right.AdjustScore(game->Score.Get());
                return std::pair{true, left ? (x > -quarter ? -1 : 0) : (x < quarter ? 1 : 0)};
            });
            if (!playing) break;
            stick.Set(direction);
            t.Frames(1);
        }
        stick.Set(0);
        t.Frames(2);
    }
}

// Steers the monkey into the lane of the nearest bananas for a run;
// the run's score counts once the title is back.
inline void PlayMonkeyRunner(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Stations::MonkeyRunner;
    auto& cabinet = static_cast<MonkeyRunnerTaskComponent&>(s);
    auto* machine = t.Here([&] { return cabinet.stateMachine.Get(); });
    ASSERT_NE(machine, nullptr);
    auto* game = t.Here([&] { return machine->gameState.Get(); });
    ASSERT_NE(game, nullptr);
    KeyPush stick{t.in, SDL_SCANCODE_D, SDL_SCANCODE_A};
    for (int attempt = 0; attempt < 3 && !t.watch.complete; ++attempt) {
        ASSERT_TRUE(t.FramesUntil([&] { return t.Here([&] { return machine->IsTitleActive(); }); }, 60 * 10))
            << "the title never came back";
        ASSERT_TRUE(PressStart(t, s, [&] { return machine->IsShowing(game); })) << "Enter did not start the run";
        const int run = t.Here([&] { return int(60 * (cabinet.Config()->GameDurationSeconds + 10)); });
        for (int frame = 0; frame < run && !t.watch.complete; ++frame) {
            const auto [running, lane] = t.Here([&] {
                if (!machine->IsShowing(game)) return std::pair{false, 1};
                auto* spawner = game->spawner.Get();
                auto* monkey = game->monkeyTransform.Get();
                if (!spawner || !monkey || game->lanePositions.size() < 3) return std::pair{true, 1};
                // The lanes as the screen lays them out, and where along them a thing falls.
                const engine::Vector3 first = game->lanePositions[0]->position();
                const engine::Vector3 across = (game->lanePositions[2]->position() - first).normalized();
                const engine::Vector3 down = monkey->parent() ? -monkey->parent()->up() : engine::Vector3::down;
                auto laneOf = [&](engine::Vector3 p) {
                    int best = 1;
                    float nearest = std::numeric_limits<float>::max();
                    for (int l = 0; l < 3; ++l) {
                        const float d = std::abs(engine::Vector3::Dot(p - game->lanePositions[size_t(l)]->position(), across));
                        if (d < nearest) nearest = d, best = l;
                    }
                    return best;
                };
                // The lane of the banana nearest above the monkey: the bananas of a wave fall in
                // one lane, its obstacles in the others.
                int want = game->currentLane;
                float nearest = std::numeric_limits<float>::max();
                for (const auto& ref : spawner->activeObjects) {
                    auto* go = ref.Get();
                    if (!go || !go->activeInHierarchy() || !go->GetComponent<BananaObjectController>()) continue;
                    const float above = engine::Vector3::Dot(go->transform()->position() - monkey->position(), -down);
                    if (above > -0.01f && above < nearest) nearest = above, want = laneOf(go->transform()->position());
                }
                return std::pair{true, want};
            });
            if (!running) break;
            stick.Set(lane - 1);
            t.Frames(1);
        }
        stick.Set(0);
        ASSERT_FALSE(t.Here([&] { return machine->IsShowing(game); }))
            << "the run never ended (" << t.Here([&] { return game->elapsed; }) << " s run, score "
            << t.Here([&] { return cabinet.Score.Get(); }) << ", paused " << t.Here([&] { return game->IsPaused; }) << ")";
        t.FramesUntil([&] { return t.watch.complete; }, 60 * 10);
    }
}

// Slides the bottle under the prescribed pill falling lowest, and out from under a wrong one
// that would land first; a game lost to a wrong pill is started again from its screen.
inline void PlaySortMedication(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Stations::SortMedication;
    auto& cabinet = static_cast<SortMedicationTaskComponent&>(s);
    auto* machine = t.Here([&] { return cabinet.stateMachine.Get(); });
    ASSERT_NE(machine, nullptr);
    auto* game = t.Here([&] { return machine->gameState.Get(); });
    ASSERT_NE(game, nullptr);
    auto* bottle = t.Here([&] { return game->bottle.Get(); });
    ASSERT_NE(bottle, nullptr);
    // How wide the bottle's mouth catches, along its rail.
    const float reach = t.Here([&] {
        float half = 0.05f;
        for (auto* c : bottle->GetComponentsInChildren<engine::physics::Collider>())
            if (c->CompareTag("GoalTrigger"))
                half = std::max(half, std::abs(engine::Vector3::Dot(c->bounds().extents, bottle->railDir)));
        return half;
    });
    KeyPush stick{t.in, SDL_SCANCODE_D, SDL_SCANCODE_A};
    for (int attempt = 0; attempt < 5 && !t.watch.complete; ++attempt) {
        ASSERT_TRUE(PressStart(t, s, [&] { return machine->IsShowing(game); })) << "Enter did not start the game";
        for (int frame = 0; frame < 60 * 120 && !t.watch.complete; ++frame) {
            const auto [playing, direction] = t.Here([&] {
                if (!machine->IsShowing(game)) return std::pair{false, 0};
                const engine::Vector3 at = bottle->rb.Get() ? bottle->rb->position() : bottle->transform()->position();
                const float here = engine::Vector3::Dot(at - bottle->railOrigin, bottle->railDir);
                // The lowest prescribed pill above the bottle, and the wrong pills lower than it.
                const PillBehaviour* next = nullptr;
                for (auto* pill : engine::FindObjectsOfType<PillBehaviour>())
                    if (pill->gs.Get() == game && pill->correctPill && pill->transform()->position().y > at.y &&
                        (!next || pill->transform()->position().y < next->transform()->position().y))
                        next = pill;
                float want = next ? engine::Vector3::Dot(next->transform()->position() - bottle->railOrigin, bottle->railDir)
                                  : bottle->railLength / 2;
                for (auto* pill : engine::FindObjectsOfType<PillBehaviour>()) {
                    if (pill->gs.Get() != game || pill->correctPill || pill->transform()->position().y < at.y) continue;
                    if (next && pill->transform()->position().y > next->transform()->position().y) continue;
                    const float along = engine::Vector3::Dot(pill->transform()->position() - bottle->railOrigin, bottle->railDir);
                    // Out from under it, to the side with room on the rail.
                    if (std::abs(along - here) < 2.5f * reach)
                        want = along > here ? (along - 3 * reach > 0 ? along - 3 * reach : along + 3 * reach)
                                            : (along + 3 * reach < bottle->railLength ? along + 3 * reach : along - 3 * reach);
                }
                const float off = want - here;
                return std::pair{true, std::abs(off) < 0.5f * reach ? 0 : off > 0 ? 1 : -1};
            });
            if (!playing) break;
            stick.Set(direction);
            t.Frames(1);
        }
        stick.Set(0);
        // A won game completes the task after its screen; a lost one goes back to the title.
        t.FramesUntil([&] { return t.watch.complete || t.Here([&] { return machine->IsShowing(machine->titleState.Get()); }); },
                      60 * 15);
    }
}

// The pushes that slide the crate over the goal, from the layout on the floor: each is a
// handle's push direction (in the station's frame).
inline std::vector<engine::Vector3> PlanCargoPushes(engine::Vector2 size, const std::vector<engine::Vector2>& blockers,
                                                    engine::Vector2 crate, engine::Vector2 goal,
                                                    const std::vector<engine::Vector3>& directions) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    struct Node {
        engine::Vector2 at;
        std::vector<engine::Vector3> pushes;
    };
    std::vector<Node> open{{crate, {}}};
    std::vector<engine::Vector2> seen{crate};
    for (size_t i = 0; i < open.size(); ++i) {
        const Node node = open[i];
        const CargoGrid::OccupantAt at = [&](engine::Vector2 p) {
            if (p == node.at) return CargoGrid::Occupant::Pusher;
            if (std::find(blockers.begin(), blockers.end(), p) != blockers.end()) return CargoGrid::Occupant::Blocker;
            return p == goal ? CargoGrid::Occupant::Goal : CargoGrid::Occupant::None;
        };
        for (engine::Vector3 d : directions) {
            if (!CargoGrid::CanPush(size, at, node.at, d)) continue;
            const engine::Vector2 to = CargoGrid::SlideDestination(size, at, node.at, d);
            auto pushes = node.pushes;
            pushes.push_back(d);
            // Over the goal on the way, or resting on it.
            const engine::Vector2 step = CargoGrid::StepOf(d);
            for (engine::Vector2 p = node.at; p != to;) {
                p = p + step;
                if (p == goal) return pushes;
            }
            if (std::find(seen.begin(), seen.end(), to) != seen.end()) continue;
            seen.push_back(to);
            open.push_back({to, pushes});
        }
    }
    return {};
}

// Reads the layout that rose, works out the pushes and makes each one: stands behind the
// crate's handle on the side away from where it goes, aims at the handle and presses E, then
// waits for the crate to come to rest.
inline void PlayArrangeCargo(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    auto& bay = static_cast<ArrangeCargoTaskComponent&>(s);
    ASSERT_TRUE(t.FramesUntil([&] { return t.Here([&] { auto* c = bay.GetPusher(); return c && c->IsPushable.Get(); }); }, 60 * 20))
        << "no crate rose to push";
    const auto [size, blockers, crate, goal, handles] = t.Here([&] {
        std::vector<engine::Vector2> stops;
        for (auto* object : bay.CargoObjects())
            if (dynamic_cast<ArrangeCargoBlocker*>(object)) stops.push_back(object->GetGridPosition());
        auto* pusher = bay.GetPusher();
        std::vector<ArrangeCargoPushDirectionComponent*> found;
        for (auto* h : pusher->GetComponentsInChildren<ArrangeCargoPushDirectionComponent>()) found.push_back(h);
        return std::tuple{bay.Grid->Size, stops, pusher->GetGridPosition(), bay.GetGoal()->GetGridPosition(), found};
    });
    ASSERT_FALSE(handles.empty()) << "the crate has no handles";
    std::vector<engine::Vector3> directions;
    for (auto* h : handles) directions.push_back(t.Here([&] { return h->LocalPushDirection; }));
    const auto plan = PlanCargoPushes(size, blockers, crate, goal, directions);
    ASSERT_FALSE(plan.empty()) << "no pushes slide the crate onto the goal";
    for (engine::Vector3 push : plan) {
        if (t.watch.complete) break;
        auto* handle = *std::find_if(handles.begin(), handles.end(), [&](auto* h) { return t.Here([&] { return h->LocalPushDirection == push; }); });
        // Behind the handle, a step back from the crate.
        const engine::Vector3 behind = t.Here([&] {
            const engine::Vector3 along = bay.transform()->TransformDirection(push).normalized();
            engine::Vector3 spot = handle->transform()->position() - along * 1.0f;
            spot.y = bay.transform()->position().y;
            return spot;
        });
        ASSERT_TRUE(t.Place(behind)) << "no room behind the crate's handle";
        ASSERT_TRUE(t.Aim(handle->gameObject())) << "the handle cannot be aimed at (off by " << t.lastAimError.x << ", "
                                                 << t.lastAimError.y << " degrees)";
        const engine::Vector2 from = t.Here([&] { return bay.GetPusher()->GetGridPosition(); });
        ASSERT_TRUE(PressOn(t, handle->gameObject(), [&] {
            return t.Here([&] { auto* c = bay.GetPusher(); return !c || c->HasDestination() || c->GetGridPosition() != from; });
        })) << "E at the handle did not push the crate";
        if (t.Using()) t.Exit();
        t.FramesUntil([&] { return t.watch.complete || t.Here([&] { auto* c = bay.GetPusher(); return !c || !c->HasDestination(); }); },
                      60 * 10);
        t.Frames(10);
    }
    t.FramesUntil([&] { return t.watch.complete; }, 60 * 20);
}

// The pointer onto the table at `where` (the point straight below it on the table's plane), as
// the table's camera draws it.
inline void PointAtTable(PlayTest& t, Orvane::Stations::SurgeryToolMouseController& tools, engine::Vector3 where) {
    PointAtPoint(t, engine::Vector3(where.x, t.Here([&] { return tools.tableY; }), where.z));
}

// Picks a tool off the tray with a click on its slot.
inline void PickSurgeryTool(PlayTest& t, Orvane::Stations::SurgeryTaskComponent& table,
                            Orvane::Stations::SurgeryToolSlot* slot) {
    using Tool = Orvane::Stations::SurgeryToolMouseController::Tool;
    ASSERT_NE(slot, nullptr) << "the tray lacks a slot";
    auto& tools = *t.Here([&] { return table.toolController.Get(); });
    const Tool kind = t.Here([&] { return slot->toolKind; });
    for (int click = 0; click < 3 && t.Here([&] { return tools.CurrentTool; }) != kind; ++click) {
        PointAtPoint(t, t.Here([&] { return FaceOf(slot->col.Get(), slot->gameObject()); }));
        t.in.Click();
        t.Frames(5);
    }
    ASSERT_EQ(t.Here([&] { return tools.CurrentTool; }), kind) << "a click on the tray's slot did not pick its tool";
}

// Touches the table with the tool in hand at `where`: the pointer goes there with the button
// up (the tool hovers), then the button goes down and up again.
inline void TouchTable(PlayTest& t, Orvane::Stations::SurgeryToolMouseController& tools, engine::Vector3 where) {
    PointAtTable(t, tools, where);
    t.Frames(3);
    t.in.MouseButton(SDL_BUTTON_LEFT, true);
    t.Frames(6);
    t.in.MouseButton(SDL_BUTTON_LEFT, false);
    t.Frames(4);
}

// Operates as the table guides: the scalpel opens every stitch, the tweezers lift each piece
// and carry it to the dish with the button held, the glue gun closes every stitch.
inline void PlaySurgery(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    using Stage = SurgeryTaskComponent::Stage;
    auto& table = static_cast<SurgeryTaskComponent&>(s);
    auto* tools = t.Here([&] { return table.toolController.Get(); });
    ASSERT_NE(tools, nullptr);
    auto stage = [&] { return t.Here([&] { return table.CurrentStage.Get(); }); };
    auto spots = [&](auto pick) {
        return t.Here([&] {
            std::vector<engine::Vector3> at;
            pick(at);
            return at;
        });
    };
    PickSurgeryTool(t, table, t.Here([&] { return table.scalpelSlot.Get(); }));
    if (::testing::Test::HasFatalFailure()) return;
    for (auto at : spots([&](auto& v) { for (auto& r : table.incisionSpots) if (r.Get() && r->IsStitched()) v.push_back(r->transform()->position()); }))
        TouchTable(t, *tools, at);
    ASSERT_TRUE(t.FramesUntil([&] { return stage() != Stage::Incision; }, 60)) << "the scalpel left stitches closed";
    ASSERT_EQ(stage(), Stage::Extraction);

    PickSurgeryTool(t, table, t.Here([&] { return table.tweezersSlot.Get(); }));
    if (::testing::Test::HasFatalFailure()) return;
    const engine::Vector3 dish = t.Here([&] {
        auto* d = table.dish.Get();
        auto* c = d ? d->GetComponent<engine::physics::Collider>() : nullptr;
        return FaceOf(c, d ? d->gameObject() : table.gameObject());
    });
    for (auto at : spots([&](auto& v) { for (auto& r : table.removalSpots) if (r.Get() && !r->IsRemoved()) v.push_back(r->transform()->position()); })) {
        PointAtTable(t, *tools, at);
        t.Frames(3);
        t.in.MouseButton(SDL_BUTTON_LEFT, true);
        t.Frames(6);
        // Carried across, a little each frame, and let go over the dish.
        for (int step = 1; step <= 20; ++step) PointAtTable(t, *tools, at + (dish - at) * (float(step) / 20));
        t.Frames(4);
        t.in.MouseButton(SDL_BUTTON_LEFT, false);
        t.Frames(6);
    }
    ASSERT_TRUE(t.FramesUntil([&] { return stage() != Stage::Extraction; }, 60)) << "pieces stayed in the patient";
    ASSERT_EQ(stage(), Stage::Closure);

    PickSurgeryTool(t, table, t.Here([&] { return table.glueGunSlot.Get(); }));
    if (::testing::Test::HasFatalFailure()) return;
    for (auto at : spots([&](auto& v) { for (auto& r : table.incisionSpots) if (r.Get() && !r->IsGlued()) v.push_back(r->transform()->position()); }))
        TouchTable(t, *tools, at);
    t.FramesUntil([&] { return t.watch.complete; }, 60 * 5);
}

// The galley station that gives an ingredient `process` (chopped, boiled or fried): the one
// whose own tag that is.
inline Orvane::Interactable::CookingStationInteractable* GalleyStationFor(const PickupableTagSO* process) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    for (auto* block : engine::FindObjectsOfType<ChoppingBlockComponent>())
        if (block->ChoppingTag.Get() == process) return block;
    for (auto* pot : engine::FindObjectsOfType<BoilingPotTaskComponent>())
        if (pot->BoilingTag.Get() == process) return pot;
    for (auto* pan : engine::FindObjectsOfType<FryingPanTaskComponent>())
        if (pan->FryingTag.Get() == process) return pan;
    return nullptr;
}

// The bin or shelf that gives the raw ingredient one of `tags` names.
inline engine::GameObject* GalleyBinFor(const std::vector<engine::Ref<PickupableTagSO>>& tags) {
    for (auto* bin : engine::FindObjectsOfType<Orvane::Interactable::FabricatorComponent>()) {
        auto* prefab = bin->Prefab.Get();
        auto* ingredient = prefab ? prefab->GetComponent<Orvane::Stations::IngredientPickupable>() : nullptr;
        auto* config = ingredient ? ingredient->IngredientConfig.Get() : nullptr;
        if (config && std::any_of(tags.begin(), tags.end(), [&](const auto& tag) { return tag.Get() == config->MainTag.Get(); }))
            return bin->gameObject();
    }
    return nullptr;
}

// Chops what lies on the block: the knife (Enter) goes down while a piece sits ready under
// it (not once it shows cut), until the chopped ingredient comes into the hands.
inline void ChopIngredient(PlayTest& t, Orvane::Interactable::ChoppingBlockComponent& block) {
    for (int frame = 0; frame < 60 * 60 && !HeldObject(t); ++frame) {
        if (t.Here([&] { return block.ChoppingState.Get() == Orvane::Interactable::ChoppingStateType::Chopping; }))
            t.in.Tap(SDL_SCANCODE_RETURN, 2);
        else
            t.Frames(1);
    }
}

// Boils what is in the pot: the heat on (Enter), then the spoon stirred with the gamepad's
// stick going round, faster while the pot shows it too slow and slower while too fast, until
// the boiled ingredient comes into the hands.
inline void BoilIngredient(PlayTest& t, Orvane::Interactable::BoilingPotTaskComponent& pot) {
    ASSERT_TRUE(t.in.AttachPad()) << "no virtual gamepad: " << SDL_GetError();
    if (!t.Here([&] { return pot.IsHeatOn.Get(); })) t.in.Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(t.Here([&] { return pot.IsHeatOn.Get(); })) << "Enter did not turn the pot's heat on";
    const float want = t.Here([&] { return (pot.SpoonVelocityMin + pot.SpoonVelocityMax) / 2; });
    float angle = 0, step = 0.1f;
    for (int frame = 0; frame < 60 * 60 && !HeldObject(t); ++frame) {
        const float speed = t.Here([&] { return pot.SpoonSpeed(); });
        step = std::clamp(step * (speed < want ? 1.02f : 0.98f), 0.01f, 0.5f);
        angle = std::remainder(angle + step, 2 * std::numbers::pi_v<float>);
        t.in.PadStickAt(angle);
        t.Frames(1);
    }
    t.in.PadStickRest();
    t.Frames(2);
}

// Fries what is in the pan: the heat on (Enter), then the pan shaken with A and D, turning
// back whenever the food slows, until the fried ingredient comes into the hands.
inline void FryIngredient(PlayTest& t, Orvane::Interactable::FryingPanTaskComponent& pan) {
    if (!t.Here([&] { return pan.IsHeatOn.Get(); })) t.in.Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(t.Here([&] { return pan.IsHeatOn.Get(); })) << "Enter did not turn the pan's heat on";
    KeyPush shake{t.in, SDL_SCANCODE_D, SDL_SCANCODE_A};
    int direction = 1, held = 0;
    for (int frame = 0; frame < 60 * 60 && !HeldObject(t); ++frame) {
        const float speed = t.Here([&] { auto* food = pan.FoodBody(); return food ? food->velocity().magnitude() : 0.0f; });
        const float slow = t.Here([&] { return pan.IngredientVelocityMin * 2; });
        // A shake lasts a little; the pan turns back once the food has come to its side.
        if (++held > 12 && speed < slow) direction = -direction, held = 0;
        shake.Set(direction);
        t.Frames(1);
    }
}

// Serves the recipe the poster shows: for each ingredient it names, takes the raw one from
// its bin, works it at the galley station its recipe step names and puts it on the plate;
// then takes the plate's view and presses its Submit button.
inline void ServeRecipe(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    auto& poster = static_cast<CookingTaskComponent&>(s);
    auto* recipe = t.Here([&] { return dynamic_cast<CookingTaskSO*>(poster.GetTaskConfig()); });
    ASSERT_NE(recipe, nullptr) << "the poster shows no recipe";
    auto* plate = t.Here([]() -> PlatingStationTaskComponent* { return engine::FindObjectOfType<PlatingStationTaskComponent>(); });
    ASSERT_NE(plate, nullptr) << "no plating station on the map";
    const auto steps = t.Here([&] { return recipe->Ingredients; });
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto [bin, station] = t.Here([&] {
            CookingStationInteractable* at = nullptr;
            for (const auto& tag : steps[i].Tags)
                if (!at) at = GalleyStationFor(tag.Get());
            return std::pair{GalleyBinFor(steps[i].Tags), at};
        });
        ASSERT_NE(bin, nullptr) << "no bin gives ingredient " << i;
        ASSERT_NE(station, nullptr) << "no galley station does step " << i;
        ASSERT_TRUE(PutDown(t));
        ASSERT_TRUE(UseOn(t, bin, [&] { return HeldObject(t) != nullptr; }))
            << bin->name() << " gave nothing (aim off by " << t.lastAimError.x << ", " << t.lastAimError.y << "; the hands aim at "
            << t.Here([] {
                   auto* h = PlayTest::Hands();
                   auto* c = h ? dynamic_cast<engine::Component*>(h->CurrentLookingAtTargetable()) : nullptr;
                   return c ? c->gameObject()->name() : std::string("nothing");
               })
            << ")";
        ASSERT_TRUE(UseOn(t, station->gameObject(), [&] { return t.Using() && !HeldObject(t); }))
            << station->gameObject()->name() << " did not take the ingredient";
        t.Frames(90);
        if (auto* block = dynamic_cast<ChoppingBlockComponent*>(station)) ChopIngredient(t, *block);
        if (auto* pot = dynamic_cast<BoilingPotTaskComponent*>(station)) BoilIngredient(t, *pot);
        if (auto* pan = dynamic_cast<FryingPanTaskComponent*>(station)) FryIngredient(t, *pan);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_NE(HeldObject(t), nullptr) << station->gameObject()->name() << " handed nothing over";
        if (t.Using()) t.Exit();
        t.FramesUntil([&] { return !t.Using(); }, 60);
        const size_t plated = t.Here([&] { return plate->PlatedItems().size(); });
        ASSERT_TRUE(UseOn(t, plate->gameObject(), [&] { return t.Here([&] { return plate->PlatedItems().size() > plated; }); }))
            << "the plate did not take ingredient " << i;
        if (t.Using()) t.Exit();
        t.FramesUntil([&] { return !t.Using(); }, 60);
    }
    if (t.Using()) t.Exit();
    t.FramesUntil([&] { return !t.Using(); }, 60);
    ASSERT_TRUE(PressOn(t, plate->gameObject(), [&] { return t.Using(); })) << "E did not take the plate's view";
    t.Frames(90);
    PressButton(t, t.Here([&] { return plate->SubmitButton.Get(); }), 3);
    t.FramesUntil([&] { return t.watch.complete; }, 60 * 5);
}

// Shoots the ball through the hoop: fetches a ball, stands before the hoop and tosses it
// (a short press of the right button) along a look raised by some angle. Each miss is watched
// to where it comes down through the rim's height: past the rim raises the look (a steeper,
// shorter lob), short of it lowers it, and a miss to one side turns the aim the other way.
inline void PlayShootHoops(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    auto& hoop = static_cast<ShootHoopsTaskComponent&>(s);
    auto* rack = t.Here([&]() -> engine::GameObject* {
        auto* ball = hoop.Config() ? hoop.Config()->RequiredBall.Get() : nullptr;
        for (auto* bin : engine::FindObjectsOfType<FabricatorComponent>()) {
            auto* prefab = bin->Prefab.Get();
            auto* item = prefab ? prefab->GetComponent<Orvane::Pickupable::Pickupable>() : nullptr;
            if (item && item->Type.Get() == ball) return bin->gameObject();
        }
        return nullptr;
    });
    ASSERT_NE(rack, nullptr) << "no rack gives the hoop's ball";
    const auto [rim, stand, forward, right] = t.Here([&] {
        const engine::Vector3 r = hoop.hoopTrigger->transform()->position();
        engine::Vector3 spot = hoop.transform()->TransformPoint(engine::Vector3(0, 0, -2.5f));
        spot.y = hoop.transform()->position().y;
        engine::Vector3 f = r - spot;
        f.y = 0;
        f = f.normalized();
        return std::tuple{r, spot, f, engine::Vector3::Cross(engine::Vector3::up, f)};
    });
    // The steepest toss is as far up as the view turns: a tap along it falls about the hoop's
    // distance from the line, so the search starts there.
    float low = 15, high = t.Here([] { return PlayTest::Ape()->MaxCameraUpAngle; }) - 1, pitch = high, yaw = 0;
    engine::GameObject* ball = nullptr;
    // How each toss came down through the rim's height, for the report of a miss.
    std::string tosses;
    for (int shot = 0; shot < 16 && !t.watch.complete; ++shot) {
        if (!HeldObject(t)) {
            if (!ball || !TakeItem(t, ball)) {
                ASSERT_TRUE(UseOn(t, rack, [&] { return HeldObject(t) != nullptr; })) << "the rack gave no ball";
            }
        }
        ball = HeldObject(t);
        // A step up to the line, as a player walks to it: the ape turns only to where it walks,
        // and the hands throw no further round than it faces.
        ASSERT_TRUE(t.Place(stand - forward * 0.4f)) << "no room before the hoop";
        auto eyeAt = [&] { return t.Here([] { return engine::render::Camera::main()->transform()->position(); }); };
        ASSERT_TRUE(LookAtPoint(t, eyeAt() + forward * 10));
        t.Hold(SDL_SCANCODE_W, 4);
        t.Frames(20);
        const float facing = t.Here([&] { return engine::Vector3::Dot(PlayTest::Ape()->transform()->forward(), forward); });
        ASSERT_GT(facing, 0.95f) << "the ape does not face the way it walked ("
                                 << std::acos(std::min(facing, 1.0f)) * engine::Mathf::Rad2Deg << " degrees off)";
        const engine::Vector3 eye = eyeAt();
        const float a = yaw * engine::Mathf::Deg2Rad, b = pitch * engine::Mathf::Deg2Rad;
        const engine::Vector3 flat = forward * std::cos(a) + right * std::sin(a);
        LookAtPoint(t, eye + (flat * std::cos(b) + engine::Vector3::up * std::sin(b)) * 10);
        const int before = t.Here([&] { return hoop.Score.Get(); });
        // A basket counts once the last one's cooldown is over.
        t.FramesUntil([&] { return t.Here([&] { return hoop.scoreCooldown.Get().ExpiredOrNotRunning(hoop.Runner()); }); },
                      600);
        t.in.Click(SDL_BUTTON_RIGHT, 3);
        // Its flight, to where it comes down through the rim's height.
        std::optional<engine::Vector3> through;
        bool rose = false;
        for (int frame = 0; frame < 240 && !through; ++frame) {
            const auto [at, vy] = t.Here([&] {
                auto* body = ball->GetComponent<engine::physics::Rigidbody>();
                return std::pair{ball->transform()->position(), body ? body->velocity().y : 0.0f};
            });
            rose = rose || at.y > rim.y;
            if (rose && vy < 0 && at.y <= rim.y) through = at;
            if (!rose && vy < 0 && frame > 30) break;
            t.Frames(1);
        }
        t.Frames(30);
        // A basket: the same toss again.
        if (t.Here([&] { return hoop.Score.Get(); }) > before) continue;
        std::string last = "; pitch " + std::to_string(int(pitch)) + " yaw " + std::to_string(int(yaw));
        if (!through) {
            // Never as high as the rim: a steeper toss.
            low = pitch;
            last += " below the rim";
        } else {
            const engine::Vector3 off = *through - rim;
            last += " " + std::to_string(engine::Vector3::Dot(off, forward)) + " long " +
                    std::to_string(engine::Vector3::Dot(off, right)) + " right";
            if (engine::Vector3::Dot(off, forward) > 0)
                low = pitch;
            else
                high = pitch;
            yaw = std::clamp(yaw - std::atan2(engine::Vector3::Dot(off, right), 2.5f) * engine::Mathf::Rad2Deg, -30.0f, 30.0f);
        }
        tosses += last;
        pitch = (low + high) / 2;
    }
    if (!t.watch.complete) ADD_FAILURE() << "no basket" << tosses;
}

// The course console's map as its screen shows it, and its flight worked out ahead: the ship
// flies the chain of segments at its speed while the obstacles run along their tracks.
struct CourseMap {
    struct Track {
        engine::Vector3 start, end;
        Orvane::Interactable::SetCourseTemplate::Obstacle obstacle;
        float length = 0;
    };
    engine::Vector3 ship, goal;
    float shipRadius = 0, goalRadius = 0, speed = 0, halfWidth = 0, halfHeight = 0, edge = 0, timeout = 10, dt = 1.0f / 60;
    std::vector<float> lengths;
    std::vector<Track> tracks;

    // The least room (squared distance past touching) the flight leaves to any obstacle, or a
    // negative value where it crashes or never reaches the goal.
    float Clearance(const std::vector<float>& headings, float margin) const {
        float least = std::numeric_limits<float>::max();
        engine::Vector3 from = ship;
        float time = 0;
        for (size_t i = 0; i < lengths.size() && i < headings.size(); ++i) {
            const engine::Vector3 step = engine::Quaternion::Euler(0, 0, headings[i]) * engine::Vector3(0, lengths[i], 0);
            const float duration = speed > 0 ? lengths[i] / speed : 0;
            for (float along = 0; along < duration; along += dt, time += dt) {
                if (time >= timeout) return -1;
                const engine::Vector3 at = from + step * (along / duration);
                if (std::abs(at.x) > halfWidth + edge - margin || std::abs(at.y) > halfHeight + edge - margin) return -1;
                for (const Track& track : tracks) {
                    const auto [f, back] =
                        Orvane::Interactable::SetCourseTemplate::ObstacleProgress(track.obstacle, track.length, time);
                    const engine::Vector3 o = back ? track.end + (track.start - track.end) * f : track.start + (track.end - track.start) * f;
                    const float touch = shipRadius * shipRadius + track.obstacle.Radius * track.obstacle.Radius;
                    const float room = (at - o).sqrMagnitude() - touch - margin * margin;
                    if (room <= 0) return -1;
                    least = std::min(least, room);
                }
                if ((at - goal).sqrMagnitude() <= shipRadius * shipRadius + goalRadius * goalRadius) return least;
            }
            from = from + step;
        }
        return -1;
    }
};

// The headings (degrees) of the flight that keeps the most room to the obstacles, or none.
inline std::vector<float> PlanCourse(const CourseMap& map, float margin) {
    const size_t n = map.lengths.size();
    const int steps = n <= 1 ? 181 : n == 2 ? 61 : n == 3 ? 25 : 9;
    std::vector<float> headings(n, 180), best;
    float bestRoom = -1;
    std::function<void(size_t)> walk = [&](size_t i) {
        if (i == n) {
            const float room = map.Clearance(headings, margin);
            if (room > bestRoom) bestRoom = room, best = headings;
            return;
        }
        for (int k = 0; k < steps; ++k) {
            headings[i] = 180 + 180 * float(k) / float(steps - 1);
            walk(i + 1);
        }
    };
    walk(0);
    return best;
}

// Reads the course's map off the screen, works out headings that fly round the obstacles to
// the goal, drags each slider to its heading (in order: a slider turns the ones after it) and
// presses Submit; a crash is flown again with more room.
inline void PlaySetCourse(PlayTest& t, Orvane::Interactable::Interactable& s) {
    using namespace Orvane::Interactable;
    using namespace Orvane::Stations;
    auto& console = static_cast<SetCourseTaskComponent&>(s);
    ASSERT_TRUE(t.FramesUntil([&] { return t.Here([&] { return console.CurrentTemplate() != nullptr; }); }, 120))
        << "the console shows no map";
    const CourseMap map = t.Here([&] {
        CourseMap m;
        auto* tpl = console.CurrentTemplate();
        auto mapPosition = [](const engine::Transform* x) {
            return (x->parent() ? x->parent()->localPosition() : engine::Vector3::zero) + x->localPosition();
        };
        m.ship = tpl->ShipTransform->localPosition();
        m.shipRadius = tpl->ShipRadius;
        m.speed = tpl->ShipSpeed;
        m.edge = tpl->ShipEdgeBuffer;
        m.goal = tpl->GoalTransform->transform()->localPosition();
        m.goalRadius = tpl->GoalTransform->rect().width / 2;
        m.halfWidth = tpl->MaskTransform->rect().width / 2;
        m.halfHeight = tpl->MaskTransform->rect().height / 2;
        m.timeout = console.SimTimeout;
        m.dt = console.Runner()->DeltaTime();
        for (const auto& line : tpl->LineTransforms) m.lengths.push_back(line->rect().height);
        for (const auto& o : tpl->Obstacles) {
            auto* line = o.LineTransform.Get();
            const float h = line->rect().height;
            const engine::Vector3 centre = mapPosition(line->transform());
            const engine::Vector3 u = line->transform()->localRotation() * engine::Vector3(0, h / 2, 0);
            m.tracks.push_back({centre - u, centre + u, o, h});
        }
        return m;
    });
    const size_t count = t.Here([&] { return std::min(console.Sliders.size(), map.lengths.size()); });
    for (int attempt = 0; attempt < 3 && !t.watch.complete; ++attempt) {
        const auto headings = PlanCourse(map, 2.0f + 4.0f * float(attempt));
        ASSERT_FALSE(headings.empty()) << "no course round the obstacles reaches the goal (" << map.lengths.size()
                                       << " segments, " << map.tracks.size() << " obstacles)";
        if (!t.Using()) {
            TakeConsole(t, console);
            if (::testing::Test::HasFatalFailure()) return;
        }
        for (size_t i = 0; i < count; ++i) {
            auto* slider = t.Here([&] { return console.Sliders[i].Get(); });
            const float length = t.Here([&] { return slider->GuideLength; });
            const float target = ((headings[i] - 180) / 180 - 0.5f) * length;
            ASSERT_TRUE(DragSlider(t, slider, [=] { return target; }, length * 0.004f)) << "slider " << i << " did not reach its heading";
        }
        PressButton(t, t.Here([&] { return console.SubmitButton.Get(); }), 3);
        ASSERT_TRUE(t.FramesUntil([&] { return t.Here([&] { return console.IsSimPlaying.Get(); }); }, 60)) << "Submit did not fly the ship";
        t.FramesUntil([&] { return t.watch.complete || t.Here([&] { return !console.IsSimPlaying.Get(); }); }, int(60 * (map.timeout + 5)));
        t.FramesUntil([&] { return t.watch.complete; }, 60 * 2);
    }
}

} // namespace window_test
