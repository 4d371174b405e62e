// The ship's panels as authored: the map builds them wired to their controls, their tasks are
// listed and dealt from the mission deck, and the scanner's grids fit their fog and the
// uncovered-cell capacity.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentScenes.h"
#include "engine/core/World.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/core/RoomSO.h"
#include "game/interactable/SimpleStations.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskDecks.h"
#include "game/stations/panels/AsteroidScanner.h"
#include "game/stations/panels/PatternMatching.h"
#include "game/stations/panels/SetCourse.h"
#include "game/stations/panels/SystemReset.h"
#include "game/stations/panels/ToggleMatchingTaskComponent.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/game/GameKit.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

using namespace Orvane::Interactable;

// Builds the authored moon map from the real content folder and checks, panel by panel, that the
// numbers in the content agree with each other and with the limits in the code. The fixture points
// the content root at that folder for the length of a test. The test finds each station component
// in the built world, casts its task config to the concrete type and compares the two. The configs
// gathered along the way are looked up last, in the manifest and the mission deck, so the earlier
// blocks must have found them first.
class PanelsContentTest : public testkit::GameWorldFixture {
protected:
    void SetUp() override {
        const char* dir = std::getenv("ORVANE_CONTENT_DIR");
        // A skip here returns from SetUp and keeps the test body from running, so a run without
        // the variable reports a skip, not a failure. The root then stays null, and resetting it
        // in TearDown does nothing.
        if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
        root = std::make_unique<testkit::ScopedContentRoot>(dir);
    }
    void TearDown() override {
        GameWorldFixture::TearDown();
        // The root goes after the base teardown, so the content folder is still in place while the
        // base fixture cleans up.
        root.reset();
    }
    std::unique_ptr<testkit::ScopedContentRoot> root;
};

TEST_F(PanelsContentTest, TheMapBuildsEachPanelWiredAndItsGridsFitTheirFogAndCapacity) {
    engine::BuildContentScene("scenes/MoonMap.scene.json");
    Frame();
    // The log is read after one frame, so errors raised by the first update count as well as those
    // from loading. Each error adds a non-fatal failure, so a single run lists them all.
    for (const auto& e : log.Entries())
        if (e.type == engine::LogType::Error) ADD_FAILURE() << "the map loads without errors: " << e.message;

    auto toggles = engine::FindObjectsOfType<ToggleMatchingTaskComponent>();
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_EQ(toggles[0]->buttons.size(), 6u);
    EXPECT_EQ(toggles[0]->indicators.size(), 6u);
    // The cast gives null for an unset config as well as for one of another type, so one check
    // covers both.
    EXPECT_NE(dynamic_cast<ToggleMatchingTaskSO*>(toggles[0]->TaskConfig.Get()), nullptr);
    // Each toggle's light is a lit cube around the key, on while the toggle is.
    for (const auto& light : toggles[0]->indicators) {
        // The cube is found by its child name, so renaming "Lit" in the content fails here.
        const engine::Transform* cube = light->transform()->Find("Lit");
        ASSERT_NE(cube, nullptr);
        // Switching off first and then on shows both changes, whatever state the map was authored
        // in.
        light->SetActive(false);
        EXPECT_FALSE(cube->gameObject()->activeSelf());
        light->SetActive(true);
        EXPECT_TRUE(cube->gameObject()->activeSelf());
    }

    auto panels = engine::FindObjectsOfType<SystemResetTaskComponent>();
    ASSERT_EQ(panels.size(), 1u);
    auto* reset = dynamic_cast<SystemResetTaskSO*>(panels[0]->TaskConfig.Get());
    ASSERT_NE(reset, nullptr);
    // Spare switches are allowed, but the decals below must match the requirement exactly: a
    // requirement of 4 accepts 6 switches and only 4 decals.
    EXPECT_LE(reset->RequiredProgressPerTask, static_cast<int>(engine::FindObjectsOfType<SystemResetSwitchComponent>().size()))
        << "enough switches to complete the task";
    EXPECT_EQ(panels[0]->roomDecals.size(), static_cast<size_t>(reset->RequiredProgressPerTask));

    auto scanners = engine::FindObjectsOfType<AsteroidScannerTaskComponent>();
    ASSERT_EQ(scanners.size(), 1u);
    auto* scanner = scanners[0];
    EXPECT_TRUE(scanner->UpButton.IsSet() && scanner->DownButton.IsSet() && scanner->LeftButton.IsSet() &&
                scanner->RightButton.IsSet() && scanner->SubmitButton.IsSet());
    auto* config = dynamic_cast<AsteroidScannerTaskSO*>(scanner->TaskConfig.Get());
    ASSERT_NE(config, nullptr);
    ASSERT_FALSE(config->Templates.empty());
    for (const auto& prefab : config->Templates) {
        ASSERT_TRUE(prefab.IsSet());
        SCOPED_TRACE(prefab->name());
        auto* grid = prefab->GetComponent<AsteroidScannerTemplate>();
        ASSERT_NE(grid, nullptr);
        // The grid's size in pixels is cells times cell size: 8 cells of 10 need 80 pixels and
        // would not fit a 64-pixel fog.
        EXPECT_LE(grid->NumGridCells.x * grid->CellSize, static_cast<float>(scanner->TextureSize));
        EXPECT_LE(grid->NumGridCells.y * grid->CellSize, static_cast<float>(scanner->TextureSize));
        // The worst case is that every scan uncovers only new cells: a 9-cell pattern with 3 scans
        // needs room for 27.
        EXPECT_LE(static_cast<int>(grid->SelectionCells.size()) * config->NumScans, AsteroidScannerTaskComponent::kMaxScannedCells);
        ASSERT_TRUE(grid->PiecesRoot.IsSet());
        // Each piece under the root needs its own solution entry, so adding a piece to a grid
        // means adding an entry too.
        EXPECT_EQ(grid->PiecesRoot->GetComponentsInChildren<AsteroidScannerPiece>(true).size(), grid->SolutionPositions.size());
        ASSERT_TRUE(grid->FogRenderer.IsSet());
    }

    // The solution display holds a figure for every piece kind; a shown figure takes the colour
    // of its state in every cell.
    auto* hud = Vellora::ZRT::AsteroidScannerSolutionHud::Instance();
    ASSERT_NE(hud, nullptr);
    ASSERT_EQ(hud->solutionPieceTemplates.size(), 19u);
    for (const auto& figure : hud->solutionPieceTemplates) {
        ASSERT_TRUE(figure.IsSet());
        // The colour checks below compare against lists of four, so they rely on this count.
        EXPECT_EQ(figure->GetComponentsInChildren<engine::render::MeshRenderer>(true).size(), 4u) << figure->name();
    }
    // Two solutions are shown below and a third slot must stay hidden, hence at least three
    // containers.
    ASSERT_GE(hud->solutionContainers.size(), 3u);
    hud->SetSolutions({AsteroidPiece::t, AsteroidPiece::lClockwise});
    // Only index 1 is marked solved, so figure 0 shows that the colour change does not spread to
    // its neighbour.
    hud->SetSolutionToSolvedColor(1);
    ASSERT_EQ(hud->tempSolutionPieces.size(), 2u);
    auto colours = [](engine::GameObject* figure) {
        std::vector<engine::Color> out;
        for (auto* r : figure->GetComponentsInChildren<engine::render::MeshRenderer>(true)) out.push_back(r->material()->color());
        return out;
    };
    EXPECT_EQ(colours(hud->tempSolutionPieces[0].Get()), std::vector<engine::Color>(4, hud->toDiscoverColor));
    EXPECT_EQ(colours(hud->tempSolutionPieces[1].Get()), std::vector<engine::Color>(4, hud->solvedColor));
    EXPECT_TRUE(hud->solutionContainers[1]->gameObject()->activeSelf());
    EXPECT_FALSE(hud->solutionContainers[2]->gameObject()->activeSelf()) << "an unused slot stays hidden";

    auto consoles = engine::FindObjectsOfType<PatternMatchingTaskComponent>();
    ASSERT_EQ(consoles.size(), 1u);
    auto* pattern = dynamic_cast<PatternMatchingTaskSO*>(consoles[0]->TaskConfig.Get());
    ASSERT_NE(pattern, nullptr);
    EXPECT_GE(consoles[0]->Buttons.size(), static_cast<size_t>(pattern->TotalLength));
    EXPECT_LE(pattern->TotalLength, PatternMatchingTaskComponent::kMaxSymbols);
    EXPECT_GT(pattern->SymbolCount(), 0);
    int boards = 0;
    for (auto* board : engine::FindObjectsOfType<PatternMatchingSolutionComponent>()) {
        // Every board needs room for the full pattern, even one that the count below leaves out.
        EXPECT_GE(board->Symbols.size(), static_cast<size_t>(pattern->TotalLength));
        // A board counts only if it has a room and that room is not on the task's excluded list.
        if (board->Room.IsSet() && !std::any_of(pattern->NotAllowedRooms.begin(), pattern->NotAllowedRooms.end(),
                                                 [&](const auto& r) { return r.Get() == board->Room.Get(); }))
            ++boards;
    }
    EXPECT_GE(boards, 2) << "a real board and a decoy";
    // The console shows the target room's name and icon on its own screen, and every room has an
    // icon to show there.
    EXPECT_TRUE(consoles[0]->RoomText.IsSet() && consoles[0]->RoomIcon.IsSet());
    auto* rooms = engine::AssetDatabase::Load<TaskManifestSO>("tasks/TaskManifest.json");
    ASSERT_NE(rooms, nullptr);
    ASSERT_FALSE(rooms->Rooms.empty());
    for (const auto& room : rooms->Rooms) {
        ASSERT_TRUE(room.IsSet());
        ASSERT_NE(room->RoomIcon, nullptr) << room->name();
        ASSERT_NE(room->RoomIcon->texture, nullptr) << room->name();
        // A sprite with a texture but an empty rectangle would still show nothing.
        EXPECT_GT(room->RoomIcon->rect.width, 0) << room->name();
    }
    // The reset panel's decals read their room labels from a 3 x 3 atlas.
    ASSERT_FALSE(panels[0]->roomDecals.empty());
    for (const auto& decal : panels[0]->roomDecals) {
        ASSERT_TRUE(decal.IsSet() && decal->decalMesh.IsSet());
        auto* renderer = decal->decalMesh->GetComponent<engine::render::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_NE(renderer->sharedMaterial(), nullptr);
        auto atlas = renderer->sharedMaterial()->mainTexture();
        ASSERT_NE(atlas, nullptr) << "the room-label atlas";
        // Both sides must divide by 3 so that each label covers whole pixels: 96 gives cells of
        // 32, while 100 leaves a remainder of 1.
        EXPECT_EQ(atlas->width % 3, 0);
        EXPECT_EQ(atlas->height % 3, 0);
    }

    auto courses = engine::FindObjectsOfType<SetCourseTaskComponent>();
    ASSERT_EQ(courses.size(), 1u);
    auto* course = dynamic_cast<SetCourseTaskSO*>(courses[0]->TaskConfig.Get());
    ASSERT_NE(course, nullptr);
    for (const auto& prefab : course->Templates) {
        ASSERT_TRUE(prefab.IsSet());
        auto* map = prefab->GetComponent<SetCourseTemplate>();
        ASSERT_NE(map, nullptr) << prefab->name();
        EXPECT_EQ(map->LineTransforms.size(), courses[0]->Sliders.size()) << "one slider per segment";
        EXPECT_TRUE(map->MaskTransform.IsSet() && map->ShipTransform.IsSet() && map->GoalTransform.IsSet());
    }

    auto* manifest = engine::AssetDatabase::Load<TaskManifestSO>("tasks/TaskManifest.json");
    auto* deck = engine::AssetDatabase::Load<TaskDeckSO>("tasks/MissionDeck.json");
    ASSERT_NE(manifest, nullptr);
    ASSERT_NE(deck, nullptr);
    // The casts bring the different config types to one base pointer, which the braced list needs
    // to have a single element type.
    for (BaseTaskSO* task : {toggles[0]->TaskConfig.Get(), static_cast<BaseTaskSO*>(reset), static_cast<BaseTaskSO*>(config),
                           static_cast<BaseTaskSO*>(pattern), static_cast<BaseTaskSO*>(course)}) {
        SCOPED_TRACE(task->name());
        EXPECT_NE(manifest->GetIndex(task), TaskManifestSO::NotListed);
        // Entries are compared by address, so this passes only if the map and the deck refer to
        // the same loaded object, not to two copies with equal values.
        EXPECT_TRUE(std::any_of(deck->Entries.begin(), deck->Entries.end(), [&](const auto& e) { return e.Task.Get() == task; }));
    }
}
