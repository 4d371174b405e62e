// The ship map as content: the cabinets, the surgery table and the repair stations load with
// their parts wired and their configurations, in their rooms, and their tasks are listed and
// dealt from the right deck.
#include "engine/assets/AssetDatabase.h"
#include "engine/core/World.h"
#include "game/core/RoomSO.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskDecks.h"
#include "game/stations/arcade/MonkeyRunner.h"
#include "game/stations/arcade/SolarCollection.h"
#include "game/stations/arcade/SortMedication.h"
#include "game/stations/conduits/ConduitSlots.h"
#include "game/stations/conduits/ConduitTasks.h"
#include "game/stations/repair/CoverPanelScrewComponent.h"
#include "game/stations/repair/ReplaceScrewedItemTaskComponent.h"
#include "game/stations/repair/ReplaceScrewsTaskComponent.h"
#include "game/stations/surgery/SurgeryTask.h"
#include "tests/support/game/ShippedMapFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Orvane::Interactable;
using namespace Orvane::Stations;

// Both tests load the shipped map, find stations by component type and check their references,
// then compare the stations' configs with the manifest and deck assets. They inspect the loaded
// content and play no game, so a failure points to the map or the assets, or to how they load.
class StationContent : public ShippedMapFixture {};

TEST_F(StationContent, TheShipHoldsEachCabinetAndTheSurgeryTableWithTheirTasksListedAndDealt) {
    // Without the content folder the test is skipped, not failed, so a run outside ctest may
    // report nothing about the map.
    if (!LoadMap()) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";

    // One row for each station: the component as its common base, so that a single loop can check
    // all four, and the names its config and its room must have.
    struct Placed {
        Orvane::Interactable::Interactable* station;
        const char* task;
        const char* room;
    };
    auto* solar = engine::FindObjectOfType<SolarCollectionTaskComponent>(true);
    auto* sort = engine::FindObjectOfType<SortMedication::SortMedicationTaskComponent>(true);
    auto* monkey = engine::FindObjectOfType<MonkeyRunner::MonkeyRunnerTaskComponent>(true);
    auto* surgery = engine::FindObjectOfType<SurgeryTaskComponent>(true);
    ASSERT_TRUE(solar && sort && monkey && surgery);
    const Placed placed[] = {{solar, "SolarCollection", "Quarters"},
                             {sort, "SortMedication", "Quarters"},
                             {monkey, "MonkeyRunner", "Quarters"},
                             {surgery, "Surgery", "Medical"}};
    for (const Placed& p : placed) {
        // The reference is asserted before it is followed, so an unset config ends the test with
        // the task's name in the message and not with a crash.
        ASSERT_TRUE(p.station->TaskConfig.IsAlive()) << p.task;
        EXPECT_EQ(p.station->TaskConfig->name(), p.task);
        ASSERT_TRUE(p.station->RoomSO.IsAlive()) << p.task;
        EXPECT_EQ(p.station->RoomSO->name(), p.room);
    }
    // The parts are wired.
    EXPECT_TRUE(solar->StateMachine.IsAlive() && solar->Joystick.IsAlive() && solar->StartButton.IsAlive());
    EXPECT_TRUE(solar->StateMachine->GameState->MaskTransform.IsAlive());
    ASSERT_NE(solar->Config(), nullptr);
    // Exactly one template is expected, and the assertion also guards the access to the first
    // entry below.
    ASSERT_EQ(solar->Config()->Templates.size(), 1u);
    EXPECT_FALSE(solar->Config()->Templates[0]->InitialCheckpoints.empty());
    EXPECT_TRUE(sort->stateMachine->gameState->spawner->targetPillPrefab.IsAlive());
    EXPECT_EQ(monkey->bananaObjects.size(), 10u);
    EXPECT_TRUE(monkey->stateMachine->gameState->spawner.IsAlive());
    {
        // A banana falls from its lane to the monkey (in the screen's units, at the configured
        // speed) several times over in one run.
        auto* game = monkey->stateMachine->gameState.Get();
        auto* screen = game->spawner->parent.Get();
        ASSERT_TRUE(screen && game->monkeyTransform.IsAlive() && !game->lanePositions.empty() && monkey->Config());
        // Both points are converted to the screen's local space before subtracting, because the
        // move speed is in those units. World positions would give a wrong time if the screen is
        // scaled or turned.
        const float drop = screen->InverseTransformPoint(game->lanePositions[0]->position()).y -
                           screen->InverseTransformPoint(game->monkeyTransform->position()).y;
        // The lane must lie above the monkey. Without this check a negative drop would give a
        // negative time and pass the next comparison.
        ASSERT_GT(drop, 0);
        // Distance over speed is the fall time in seconds, which must stay under a quarter of the
        // game. In a 20 second game, for example, a banana has to arrive in less than 5 seconds.
        EXPECT_LT(drop / monkey->Config()->MoveSpeedNormal, monkey->Config()->GameDurationSeconds / 4) << drop << " units to fall";
    }
    EXPECT_EQ(surgery->incisionSpots.size(), 3u);
    EXPECT_TRUE(surgery->toolController.IsAlive() && surgery->scalpelSlot.IsAlive());
    EXPECT_EQ(surgery->scalpelSlot->toolKind, SurgeryToolMouseController::Tool::Scalpel);

    auto* manifest = engine::AssetDatabase::Load<TaskManifestSO>("tasks/TaskManifest.json");
    ASSERT_NE(manifest, nullptr);
    for (const Placed& p : placed) {
        // The list is searched by name first, skipping entries that are not set. Then the
        // station's own config is handed to GetIndex, which must find it as well.
        const bool listed = std::any_of(manifest->Tasks.begin(), manifest->Tasks.end(),
                                        [&](const auto& t) { return t.IsAlive() && t->name() == p.task; });
        EXPECT_TRUE(listed) << p.task;
        EXPECT_NE(manifest->GetIndex(p.station->TaskConfig.Get()), TaskManifestSO::NotListed) << p.task;
    }
}

TEST_F(StationContent, TheEnginesHoldTheScrewedFuseRackAndLitMatchSlotsAndLooseScrewsComeFromTheUrgentDeck) {
    if (!LoadMap()) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    auto* rack = engine::FindObjectOfType<ReplaceScrewedItemTaskComponent>(true);
    ASSERT_NE(rack, nullptr);
    ASSERT_NE(rack->GetConfig(), nullptr);
    EXPECT_EQ(rack->GetConfig()->name(), "ReplaceScrewedFuses");
    ASSERT_TRUE(rack->RoomSO.IsAlive());
    EXPECT_EQ(rack->RoomSO->name(), "Engines");
    // Every used slot has its own cover with the configured screws and a part to start with;
    // the cover asks for the tool.
    ASSERT_EQ(rack->GetSlotCount(), 2);
    for (const auto& slot : rack->Slots) {
        ASSERT_TRUE(slot.IsAlive());
        // The links are checked in both directions: the slot points back to this rack, and further
        // down its cover points back to this slot. A slot copied in the map with its old links
        // would fail here.
        EXPECT_EQ(slot->ReplaceScrewedItemTaskComponent.Get(), rack);
        EXPECT_TRUE(slot->ItemType.IsAlive() && slot->ItemRoot.IsAlive());
        EXPECT_TRUE(slot->InitialItem.IsAlive()) << "the slot starts with a part";
        auto* cover = slot->ReplaceScrewedItemCoverComponent.Get();
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->ReplaceScrewedItemSlotComponent.Get(), slot.Get());
        // The number of screws on the cover comes from the map and the expected number from the
        // config, so changing one means changing the other.
        EXPECT_EQ(cover->GetScrewCount(), rack->GetConfig()->NumScrews);
        for (const auto& screw : cover->Screws) EXPECT_TRUE(screw.IsAlive() && screw->screwCollider.IsAlive());
        EXPECT_FALSE(cover->requiredPickupables.empty());
        EXPECT_TRUE(cover->focusCamera.IsAlive());
    }

    auto* manifest = engine::AssetDatabase::Load<TaskManifestSO>("tasks/TaskManifest.json");
    auto* missions = engine::AssetDatabase::Load<TaskDeckSO>("tasks/MissionDeck.json");
    auto* urgent = engine::AssetDatabase::Load<TaskDeckSO>("tasks/UrgentDeck.json");
    ASSERT_TRUE(manifest && missions && urgent);
    // Tells whether a deck holds this very task object. It compares pointers, not names, so the
    // deck entry and the station in the map must refer to the same loaded asset.
    auto dealt = [](TaskDeckSO* deck, const BaseTaskSO* task) {
        return std::any_of(deck->Entries.begin(), deck->Entries.end(), [&](const auto& e) { return e.Task.Get() == task; });
    };
    auto* screws = engine::FindObjectOfType<ReplaceScrewsTaskComponent>(true);
    ASSERT_NE(screws, nullptr);
    // Each row says for both decks whether the task belongs there, so a task that is in the wrong
    // deck fails just as one that is missing from the right deck.
    struct Row {
        const BaseTaskSO* task;
        bool mission, urgentDeck;
    };
    // The screwed rack is dealt from the mission deck only, the loose screws from the urgent deck
    // only. Both still have to be in the manifest.
    const Row rows[] = {{rack->GetConfig(), true, false}, {screws->GetTaskConfig(), false, true}};
    for (const Row& r : rows) {
        ASSERT_NE(r.task, nullptr);
        EXPECT_NE(manifest->GetIndex(r.task), TaskManifestSO::NotListed) << r.task->name();
        EXPECT_EQ(dealt(missions, r.task), r.mission) << r.task->name();
        EXPECT_EQ(dealt(urgent, r.task), r.urgentDeck) << r.task->name();
    }
    EXPECT_EQ(screws->GetTaskConfig()->Category, BaseTaskSO::TaskCategory::Emergency);

    // The match panel's slots have lamps, and each wire colour its own lamp material.
    auto* panel = engine::FindObjectOfType<MatchConduitsTaskComponent>(true);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetConfig(), nullptr);
    const auto& colours = panel->GetConfig()->Wires;
    // The config describes as many wires as the panel has. The two lists are kept in different
    // places, one in the asset and one in the map.
    ASSERT_EQ(colours.size(), panel->Wires.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        ASSERT_NE(colours[i].SlotLightMaterial, nullptr) << i;
        // Comparing with the earlier entries only covers each pair once: for three colours that is
        // 1 with 0, 2 with 0 and 2 with 1.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(colours[i].SlotLightMaterial, colours[j].SlotLightMaterial);
    }
    for (const auto& slot : panel->Slots) {
        ASSERT_TRUE(slot.IsAlive());
        EXPECT_TRUE(slot->SlotLightRenderer.IsAlive());
        ASSERT_NE(slot->EmptySlotLightMaterial, nullptr);
        // The empty lamp must differ from every wire's lamp, or an empty slot would look the same
        // as one lit for that colour.
        for (const auto& c : colours) EXPECT_NE(slot->EmptySlotLightMaterial, c.SlotLightMaterial);
    }
}
