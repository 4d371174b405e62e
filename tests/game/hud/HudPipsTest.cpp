// The HUD's pips on the shipped map, on the master and a client, for a task the real scheduler
// deals: the ape in the task's room sees a pip over the station; the ape in another room sees
// one room pip towards the task's room, which tells that the room lies downstairs.
#include "engine/ui/RectTransform.h"
#include "game/core/IRoomOccupant.h"
#include "game/core/RoomSO.h"
#include "game/hud/HudPipUiController.h"
#include "game/player/PlayerController.h"
#include "game/ui/HudPips.h"
#include "tests/game/hud/HudCrew.h"

#include <gtest/gtest.h>

namespace {

using hud_test::Crew;
using Orvane::UI::ExternalHudPipUiElement;
using Orvane::UI::HudPipManager;
using Orvane::UI::HudPipUiElement;

// The ape of peer i walks into the room at `at`, and the peer learns which room it is in.
bool Enter(Crew& crew, int i, engine::Vector3 at, const std::string& room) {
    crew.In(i, [&] { ::Player::PlayerController::Local()->WarpTo(at); });
    return crew.c.StepUntil(
        [&] {
            return crew.In(i, [&] {
                auto* here = Orvane::Core::LocalPlayerCurrentRoom();
                return here && here->name() == room;
            });
        },
        300);
}

// The pips the registry of peer i shows, once they are on the HUD canvas.
std::vector<HudPipUiElement*> Shown(Crew& crew, int i) {
    return crew.In(i, [] {
        std::vector<HudPipUiElement*> out;
        auto* canvas = engine::FindObjectOfType<Orvane::Hud::HudPipUiController>();
        for (const auto& held : HudPipManager::Instance()->displayedHudElements)
            if (auto* pip = held.Get()) {
                EXPECT_EQ(pip->transform()->parent(), canvas->canvasRectTransform->transform()) << "adopted by the canvas";
                out.push_back(pip);
            }
        return out;
    });
}

TEST(HudPips, TheApeInTheTasksRoomSeesAPipOverTheStationAndTheOtherARoomPipDownstairs) {
    Crew crew;
    ASSERT_TRUE(Enter(crew, 0, {0, 0.1f, -6}, "Cockpit"));
    ASSERT_TRUE(Enter(crew, 1, {-9.25f, 0.1f, 3}, "Mechanical"));
    const std::uint16_t id = crew.Deal({"WiringStation"});
    ASSERT_NE(id, 0);
    auto* station = crew.In(1, [] { return engine::GameObject::Find("WiringStation")->GetComponent<Orvane::Interactable::Interactable>(); });

    ASSERT_TRUE(crew.c.StepUntil(
        [&] {
            auto pips = Shown(crew, 1);
            return crew.In(1, [&] {
                return std::any_of(pips.begin(), pips.end(), [&](HudPipUiElement* pip) {
                    return !dynamic_cast<ExternalHudPipUiElement*>(pip) && pip->worldParent.Get() == station->PipRoot();
                });
            });
        },
        300))
        << "the ape in the station's room sees a pip over it";

    ASSERT_TRUE(crew.c.StepUntil(
        [&] {
            auto pips = Shown(crew, 0);
            return crew.In(0, [&] {
                return std::any_of(pips.begin(), pips.end(), [&](HudPipUiElement* pip) {
                    auto* room = dynamic_cast<ExternalHudPipUiElement*>(pip);
                    auto* target = room ? room->worldParent.Get() : nullptr;
                    return target && target->gameObject()->name() == "PipTargetMechanical";
                });
            });
        },
        300))
        << "the ape in the cockpit sees a room pip towards the task's room";
    crew.In(0, [&] {
        for (HudPipUiElement* pip : Shown(crew, 0)) {
            auto* room = dynamic_cast<ExternalHudPipUiElement*>(pip);
            if (!room || room->worldParent->gameObject()->name() != "PipTargetMechanical") continue;
            EXPECT_TRUE(room->alwaysSmall);
            bool down = false, up = false;
            for (auto* t : room->GetComponentsInChildren<engine::Transform>(true)) {
                down = down || (t->gameObject()->name() == "Downstairs" && t->gameObject()->activeSelf());
                up = up || (t->gameObject()->name() == "Upstairs" && t->gameObject()->activeSelf());
            }
            EXPECT_TRUE(down) << "Mechanical lies below the cockpit";
            EXPECT_FALSE(up);
        }
    });

    // The task done, its pips go on both peers.
    crew.In(0, [&] { TaskSystem::Instance()->CompleteTask(id); });
    ASSERT_TRUE(crew.c.StepUntil(
        [&] {
            for (int i = 0; i < 2; ++i) {
                auto pips = Shown(crew, i);
                const bool left = crew.In(i, [&] {
                    return std::any_of(pips.begin(), pips.end(), [&](HudPipUiElement* pip) {
                        auto* target = pip->worldParent.Get();
                        return target == station->PipRoot() ||
                               (target && target->gameObject()->name() == "PipTargetMechanical");
                    });
                });
                if (left) return false;
            }
            return true;
        },
        600));
}

} // namespace
