// The ship map as content: the cabinets and the surgery table load with their parts wired and
// their configurations, in their rooms, and their tasks are listed and dealt.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/assets/ContentScenes.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "game/core/RoomSO.h"
#include "game/managers/TaskConfigs.h"
#include "game/setup/GameSetup.h"
#include "game/stations/arcade/MonkeyRunner.h"
#include "game/stations/arcade/SolarCollection.h"
#include "game/stations/arcade/SortMedication.h"
#include "game/stations/surgery/SurgeryTask.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace Orvane::Interactable;

class StationContent : public testkit::WorldFixture {};

TEST_F(StationContent, TheShipHoldsEachCabinetAndTheSurgeryTableWithTheirTasksListedAndDealt) {
    const char* dir = std::getenv("ORVANE_CONTENT_DIR");
    if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    Orvane::RegisterGameTypes();
    engine::SetContentRoot(dir);
    engine::SceneRegistry::Register("tests/Moon", [](engine::World&, engine::Scene&) {
        engine::BuildContentScene("scenes/MoonMap.scene.json");
    });
    engine::SceneManager::LoadScene("tests/Moon");
    Frames(2);
    for (const auto& e : log.Messages(engine::LogType::Error)) ADD_FAILURE() << e;

    struct Placed {
        Interactable* station;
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
        ASSERT_TRUE(p.station->TaskConfig.IsAlive()) << p.task;
        EXPECT_EQ(p.station->TaskConfig->name(), p.task);
        ASSERT_TRUE(p.station->RoomSO.IsAlive()) << p.task;
        EXPECT_EQ(p.station->RoomSO->name(), p.room);
    }
    // The parts are wired.
    EXPECT_TRUE(solar->StateMachine.IsAlive() && solar->Joystick.IsAlive() && solar->StartButton.IsAlive());
    EXPECT_TRUE(solar->StateMachine->GameState->MaskTransform.IsAlive());
    ASSERT_NE(solar->Config(), nullptr);
    ASSERT_EQ(solar->Config()->Templates.size(), 1u);
    EXPECT_FALSE(solar->Config()->Templates[0]->InitialCheckpoints.empty());
    EXPECT_TRUE(sort->stateMachine->gameState->spawner->targetPillPrefab.IsAlive());
    EXPECT_EQ(monkey->bananaObjects.size(), 10u);
    EXPECT_TRUE(monkey->stateMachine->gameState->spawner.IsAlive());
    EXPECT_EQ(surgery->incisionSpots.size(), 3u);
    EXPECT_TRUE(surgery->toolController.IsAlive() && surgery->scalpelSlot.IsAlive());
    EXPECT_EQ(surgery->scalpelSlot->toolKind, SurgeryToolMouseController::Tool::Scalpel);

    auto* manifest = engine::AssetDatabase::Load<TaskManifestSO>("tasks/TaskManifest.json");
    ASSERT_NE(manifest, nullptr);
    for (const Placed& p : placed) {
        const bool listed = std::any_of(manifest->Tasks.begin(), manifest->Tasks.end(),
                                        [&](const auto& t) { return t.IsAlive() && t->name() == p.task; });
        EXPECT_TRUE(listed) << p.task;
        EXPECT_NE(manifest->GetIndex(p.station->TaskConfig.Get()), TaskManifestSO::NotListed) << p.task;
    }
}
