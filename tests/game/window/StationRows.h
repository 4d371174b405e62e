#pragma once
// The ship's stations as a play-test plays them: one row per kind of station on the map, with
// where the ape stands, what the hands aim at, how the station's controls are worked and what
// the master's task shows afterwards. A station added later joins by a row.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/interactable/PlayerInteractTaskComponent.h"
#include "game/interactable/SimpleStations.h"
#include "game/stations/arcade/MonkeyRunner.h"
#include "game/stations/arcade/SolarCollection.h"
#include "game/stations/arcade/SortMedication.h"
#include "game/stations/botany/WaterPlants.h"
#include "game/stations/cargo/ArrangeCargo.h"
#include "game/stations/conduits/ConduitTasks.h"
#include "game/stations/consoles/AlignImageTaskComponent.h"
#include "game/stations/consoles/ButtonStations.h"
#include "game/stations/consoles/FluidBalanceTaskComponent.h"
#include "game/stations/consoles/OxygenSaturationTaskComponent.h"
#include "game/stations/consoles/RadioSignalTaskComponent.h"
#include "game/stations/consoles/ThrustersTaskComponent.h"
#include "game/stations/errands/DeliverPackage.h"
#include "game/stations/errands/EnterInteractable.h"
#include "game/stations/galley/ChoppingBlockComponent.h"
#include "game/stations/galley/HeatStations.h"
#include "game/stations/galley/PlatingStationTaskComponent.h"
#include "game/stations/galley/Recipes.h"
#include "game/stations/galley/ShootHoops.h"
#include "game/stations/hazards/ClearIndividualItemTaskComponent.h"
#include "game/stations/hazards/ClearItemsTaskComponent.h"
#include "game/stations/hazards/FireComponent.h"
#include "game/stations/hazards/PatchHullRepairComponent.h"
#include "game/stations/panels/AsteroidScanner.h"
#include "game/stations/panels/PatternMatching.h"
#include "game/stations/panels/SetCourse.h"
#include "game/stations/panels/SystemReset.h"
#include "game/stations/panels/ToggleMatchingTaskComponent.h"
#include "game/stations/repair/ReplaceItemTaskComponent.h"
#include "game/stations/repair/ReplaceScrewedItemTaskComponent.h"
#include "game/stations/repair/ReplaceScrewsTaskComponent.h"
#include "game/stations/surgery/SurgeryTask.h"
#include "tests/game/window/CabinetStationPlays.h"
#include "tests/game/window/ItemStationPlays.h"
#include "tests/game/window/PanelStationPlays.h"
#include "tests/game/window/PlayTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <vector>

namespace window_test {

using namespace Orvane::Interactable;
using namespace Orvane::Stations;


enum class Expect { Progress, Complete };

struct StationRow {
    const char* kind;
    // The first station of that kind on the map, and whether a station is of that kind.
    struct Kind {
        std::function<Interactable*()> find;
        std::function<bool(Interactable*)> is;
    } station;
    // The part the hands aim at to take it, below the station ("" for the station itself).
    const char* aimAt;
    // Where the ape stands, in the station's space; a station with a view of its own is used
    // from below its focus camera, where its user stands.
    engine::Vector3 stand;
    // The player's work once the station is taken (Interact already pressed).
    std::function<void(PlayTest&, Interactable&)> operate;
    Expect expect;
    // Why the row cannot pass yet (it is skipped), or null.
    const char* pending = nullptr;
    // Taken with the gamepad's west button instead of E.
    bool gamepad = false;
    // Dealt over every station of its kind: its task wants several of them done.
    bool wholeKind = false;
    // The task dealt to it (a content path) where the deck deals it one not its own, or null.
    const char* deals = nullptr;
};

inline void PrintTo(const StationRow& row, std::ostream* os) { *os << row.kind; }

template <class T>
inline StationRow::Kind Of() {
    return {[] { return static_cast<Interactable*>(engine::FindObjectOfType<T>()); },
            [](Interactable* s) { return dynamic_cast<T*>(s) != nullptr; }};
}

// In front of a station, a step away from its face (stations face -z).
inline const engine::Vector3 kFront{0, 0, -1.3f};

inline bool Done(PlayTest& t) { return t.watch.complete; }

// Works the throttle with W and S while reading the meter: pushes the handle towards the
// position that brakes the value into the middle of the goal band.
inline void PlayThrottle(PlayTest& t, Interactable& s) {
    auto& thrusters = static_cast<ThrustersTaskComponent&>(s);
    KeyPush push{t.in, SDL_SCANCODE_W, SDL_SCANCODE_S};
    for (int frame = 0; frame < 60 * 120 && !Done(t); ++frame) {
        const int direction = t.Here([&] {
            const auto goal = thrusters.TaskGoalZone.Get();
            const float half = thrusters.ThrottleGuideLength / 2;
            const float want = std::clamp(0.03f * ((goal.Min + goal.Max) / 2 - thrusters.CurrentValue.Get()) -
                                              0.02f * thrusters.CurrentVelocity.Get(),
                                          -half, half);
            const float off = want - thrusters.ThrottlePos.Get();
            return std::abs(off) < 0.02f * half ? 0 : off > 0 ? 1 : -1;
        });
        push.Set(direction);
        t.Frames(1);
    }
    push.Set(0);
}

// Turns the wheel with the gamepad's left stick going round, reading the meter: counter-clockwise
// raises the value.
inline void PlayWheelByPad(PlayTest& t, Interactable& s) {
    auto& oxygen = static_cast<OxygenSaturationTaskComponent&>(s);
    float angle = 0, last = 0, velocity = 0;
    bool seen = false;
    for (int frame = 0; frame < 60 * 120 && !Done(t); ++frame) {
        t.Here([&] {
            const float value = oxygen.CurrentValue.Get();
            const float moved = seen ? (value - last) * 60.0f : 0.0f;
            velocity = seen ? velocity + 0.3f * (moved - velocity) : 0.0f;
            last = value;
            seen = true;
            const auto goal = oxygen.TaskGoalZone.Get();
            angle += std::clamp(0.02f * ((goal.Min + goal.Max) / 2 - value) - 0.006f * velocity, -0.6f, 0.6f);
            angle = std::remainder(angle, 2 * std::numbers::pi_v<float>);
        });
        t.in.PadStickAt(angle);
        t.Frames(1);
    }
    t.in.PadStickRest();
    t.Frames(2);
}

// Presses, with the mouse, every toggle whose light shows it off.
inline void PressTogglesOff(PlayTest& t, Interactable& s) {
    auto& panel = static_cast<ToggleMatchingTaskComponent&>(s);
    for (int round = 0; round < 4 && !Done(t); ++round) {
        const size_t count = t.Here([&] { return panel.buttons.size(); });
        for (size_t i = 0; i < count && !Done(t); ++i) {
            auto* toggle = t.Here([&]() -> engine::GameObject* {
                const bool on = int(i) < panel.SolutionValues.Count() && panel.SolutionValues[int(i)];
                return on || !panel.buttons[i].Get() ? nullptr : panel.buttons[i]->gameObject();
            });
            if (toggle) t.ClickOn(toggle);
        }
        t.Frames(10);
    }
}

// Walks the levers in the order the panel's slots show, turning each on with E.
inline void PullLeversInOrder(PlayTest& t, Interactable& s) {
    auto& panel = static_cast<SystemResetTaskComponent&>(s);
    const int count = t.Here([&] { return panel.CurrentTaskSwitches.Count(); });
    for (int i = 0; i < count && !Done(t); ++i) {
        auto* lever = t.Here([&]() -> engine::GameObject* {
            auto* sw = panel.CurrentTaskSwitches[i].Get(panel.Runner());
            return sw ? sw->gameObject() : nullptr;
        });
        ASSERT_NE(lever, nullptr);
        StandBesideAndUse(t, lever, "a lever");
    }
}

inline const std::vector<StationRow>& ShipStations() {
    static const std::vector<StationRow> rows = {
    // kind, station, aimed at, where the ape stands, the work, what the master shows, why not yet
    {"AlarmButton", Of<SimpleButton>(), "", kFront, [](auto& t, auto&) { t.Frames(30); }, Expect::Complete,
     nullptr},
    {"ActivateSwitch", Of<ActivateSwitchTask>(), "", kFront, [](auto& t, auto&) { t.Frames(30); }, Expect::Complete,
     nullptr},
    {"EmergencyStop", Of<EmergencyStopTaskComponent>(), "", kFront,
     [](auto& t, auto& s) {
         PressButton(t, static_cast<EmergencyStopTaskComponent&>(s).button.Get(), 3);
         t.FramesUntil([&] { return Done(t); }, 120);
     },
     Expect::Complete, nullptr},
    {"ShieldCharge", Of<HoldButtonTaskComponent>(), "", kFront,
     [](auto& t, auto& s) { PressButton(t, static_cast<HoldButtonTaskComponent&>(s).chargeButton.Get(), 60 * 30); },
     Expect::Complete, nullptr},
    {"Thrusters", Of<ThrustersTaskComponent>(), "", kFront, PlayThrottle, Expect::Complete,
     nullptr},
    {"OxygenWheelByGamepad", Of<OxygenSaturationTaskComponent>(), "", kFront, PlayWheelByPad, Expect::Complete,
     nullptr, true},
    {"ToggleMatching", Of<ToggleMatchingTaskComponent>(), "", kFront, PressTogglesOff, Expect::Complete,
     nullptr},
    {"SystemReset", Of<SystemResetTaskComponent>(), nullptr, kFront, PullLeversInOrder, Expect::Complete,
     nullptr},
    {"RestPod", Of<EnterInteractableTaskComponent>(), "", kFront,
     [](auto& t, auto&) { t.FramesUntil([&] { return Done(t); }, 60 * 30); }, Expect::Complete, nullptr},
    {"Fire", Of<FireComponent>(), nullptr, kFront, PutOutFire, Expect::Complete, nullptr},
    {"HullBreach", Of<PatchHullRepairComponent>(), nullptr, kFront, WeldBreach, Expect::Complete, nullptr},
    {"ClearBugs", Of<ClearIndividualItemTaskComponent>(), nullptr, kFront, ClearBugs, Expect::Complete, nullptr, false, true},
    {"ClearSpill", Of<ClearItemsTaskComponent>(), nullptr, kFront, ClearSpots, Expect::Complete, nullptr},
    {"ReflexCheck", Of<PlayerInteractTaskComponent>(), nullptr, kFront, PlayReflexCheck, Expect::Complete, nullptr},
    {"PatternMatching", Of<PatternMatchingTaskComponent>(), nullptr, kFront, EnterCode, Expect::Complete, nullptr},
    {"SetCourse", Of<SetCourseTaskComponent>(), "", kFront, PlaySetCourse, Expect::Complete, nullptr},
    {"AsteroidScanner", Of<AsteroidScannerTaskComponent>(), "", kFront, PlayAsteroidScanner, Expect::Complete, nullptr},
    {"AlignImage", Of<AlignImageTaskComponent>(), "", kFront, PlayAlignImage, Expect::Complete, nullptr},
    {"RadioSignal", Of<RadioSignalTaskComponent>(), "", kFront, PlayRadioSignal, Expect::Complete, nullptr},
    {"FluidBalance", Of<FluidBalanceTaskComponent>(), nullptr, kFront, BalanceFluids, Expect::Complete, nullptr},
    {"ConnectConduit", Of<ConnectConduitTaskComponent>(), nullptr, kFront, PlugTheConduit, Expect::Complete, nullptr},
    {"MatchConduits", Of<MatchConduitsTaskComponent>(), nullptr, kFront, PlugTheMatches, Expect::Complete, nullptr},
    {"LooseScrews", Of<ReplaceScrewsTaskComponent>(), nullptr, kFront, TightenLooseScrews, Expect::Complete, nullptr},
    {"ReplaceFuses", Of<ReplaceItemTaskComponent>(), nullptr, kFront, ReplaceTheFuses, Expect::Complete, nullptr},
    {"ReplaceScrewedFuses", Of<ReplaceScrewedItemTaskComponent>(), nullptr, kFront, ReplaceTheScrewedFuses, Expect::Complete, nullptr},
    {"WaterPlants", Of<WaterPlantsTaskComponent>(), nullptr, kFront, WaterThePlants, Expect::Complete, nullptr},
    {"DeliverPackages", Of<DeliverPackageTaskComponent>(), nullptr, kFront, DeliverThePackages, Expect::Complete, nullptr},
    {"SolarCollection", Of<SolarCollectionTaskComponent>(), "", kFront, PlaySolarCollection, Expect::Complete, nullptr},
    {"SortMedication", Of<SortMedication::SortMedicationTaskComponent>(), "", kFront, PlaySortMedication, Expect::Complete,
     nullptr},
    {"MonkeyRunner", Of<MonkeyRunner::MonkeyRunnerTaskComponent>(), "", kFront, PlayMonkeyRunner, Expect::Complete, nullptr},
    {"Surgery", Of<SurgeryTaskComponent>(), "", kFront, PlaySurgery, Expect::Complete, nullptr},
    {"ArrangeCargo", Of<ArrangeCargoTaskComponent>(), nullptr, kFront, PlayArrangeCargo, Expect::Complete, nullptr},
    {"TomatoSalad", Of<CookingTaskComponent>(), nullptr, kFront, ServeRecipe, Expect::Complete, nullptr, false, false,
     "tasks/TomatoSalad.task.json"},
    {"NoodleBowl", Of<CookingTaskComponent>(), nullptr, kFront, ServeRecipe, Expect::Complete, nullptr, false, false,
     "tasks/NoodleBowl.task.json"},
    {"FriedTomato", Of<CookingTaskComponent>(), nullptr, kFront, ServeRecipe, Expect::Complete, nullptr, false, false,
     "tasks/FriedTomato.task.json"},
    {"ShootHoops", Of<ShootHoopsTaskComponent>(), nullptr, kFront, PlayShootHoops, Expect::Complete, nullptr},
    };
    return rows;
}

// Takes the row's station as a player: stands in front of it, aims with the mouse and presses
// Interact (or the gamepad's west button), then works its controls.
// `aimed` sees the target once the hands aim at it, before Interact takes the station.
inline void PlayStation(PlayTest& t, const StationRow& row, Interactable& station,
                        const std::function<void(engine::GameObject*)>& aimed = {}) {
    if (row.aimAt) {
        engine::GameObject* target = t.Here([&]() -> engine::GameObject* {
            if (!*row.aimAt) return station.gameObject();
            auto* part = station.transform()->Find(row.aimAt);
            return part ? part->gameObject() : nullptr;
        });
        ASSERT_NE(target, nullptr) << row.aimAt;
        ASSERT_TRUE(t.Place(t.Here([&] {
            if (auto* view = station.focusCamera.Get()) {
                engine::Vector3 spot = view->transform()->position();
                spot.y = station.transform()->position().y;
                return spot;
            }
            return station.transform()->TransformPoint(row.stand);
        })));
        ASSERT_NE(t.Here([&] { return PlayTest::AimCollider(target); }), nullptr) << "nothing on the aim's layers to aim at";
        ASSERT_TRUE(t.Aim(target)) << "the hands never aimed at it (off by " << t.lastAimError.x << ", " << t.lastAimError.y
                                   << " degrees)";
        if (aimed) aimed(target);
        if (row.gamepad) t.in.PadTap(SDL_CONTROLLER_BUTTON_X);
        else t.Interact();
        // A station with a view of its own is worked once the view has come round to it.
        t.Frames(t.Here([&] { return station.focusCamera.IsAlive(); }) ? 90 : 10);
    }
    row.operate(t, station);
    if (row.expect == Expect::Complete) t.FramesUntil([&] { return t.watch.complete; }, 300);
    else t.FramesUntil([&] { return t.watch.progress > 0 || t.watch.complete; }, 300);
}

// Whether the master shows what the row expects of the watched task.
inline bool Expected(const PlayTest& t, const StationRow& row) {
    return row.expect == Expect::Complete ? t.watch.complete : t.watch.progress > 0 || t.watch.complete;
}

} // namespace window_test
