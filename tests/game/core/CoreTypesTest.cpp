// The shared game types as content: the ship's rooms listed by the task manifest, a controller
// guide prompt, and the action log's kinds with their message terms.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/render/Texture.h"
#include "game/core/ActionLogType.h"
#include "game/core/ControllerGuidePromptSo.h"
#include "game/core/RoomSO.h"
#include "game/mission/TaskConfigs.h"
#include "game/setup/GameSetup.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Orvane::Map::RoomSO;

// Loads authored content through the asset database and compares it with values written out here,
// so an edit to those content files needs the matching edit in this code. The fixture registers
// the game's types before it sets the content root, since loading depends on both, and clears the
// root again afterwards. Without the environment variable the content tests are skipped, not
// failed. The last test needs no content and no fixture, as it only maps enum values to text keys.
class CoreContent : public testkit::WorldFixture {
protected:
    void SetUp() override {
        const char* dir = std::getenv("ORVANE_CONTENT_DIR");
        // The skip macro returns from SetUp, so neither the types nor the root are set, and
        // GoogleTest does not run the test body.
        if (!dir) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
        Orvane::Setup::RegisterGameTypes();
        engine::SetContentRoot(dir);
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skipped SetUp too, so this also runs when no root was
        // ever set.
        engine::SetContentRoot("");
        WorldFixture::TearDown();
    }
};

TEST_F(CoreContent, TheShipsRoomsAreListedInTheManifestWithTheirDecksAndNames) {
    auto* manifest = engine::AssetDatabase::Load<TaskManifestSO>("tasks/TaskManifest.json");
    ASSERT_NE(manifest, nullptr);
    // The order of the rows is part of the expectation: row i is compared with the manifest's room
    // i, so Cargo must be room 3. Moving a room in the manifest changes its number.
    struct Expected {
        const char* name;
        const char* key;
        int floor;
    } rooms[] = {{"Cockpit", "room_cockpit", 2},  {"Kitchen", "room_kitchen", 1}, {"Medical", "room_medical", 1},
                 {"Cargo", "room_cargo", 0},      {"Quarters", "room_quarters", 1}, {"Botany", "room_botany", 1},
                 {"Mechanical", "room_mechanical", 0}, {"Engines", "room_engines", 0}};
    // Checked before the loop, so that a manifest of another length stops the test here and does
    // not produce a mismatch for each shifted row.
    ASSERT_EQ(manifest->Rooms.size(), std::size(rooms));
    for (size_t i = 0; i < std::size(rooms); ++i) {
        SCOPED_TRACE(rooms[i].name);
        RoomSO* room = manifest->GetRoom(static_cast<int>(i));
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->name(), rooms[i].name);
        EXPECT_EQ(room->RoomName.Key, rooms[i].key);
        EXPECT_EQ(room->floorNumber, rooms[i].floor);
        EXPECT_EQ(room->RoomColor.a, 1.0f);
        EXPECT_EQ(manifest->GetRoomIndex(room), i) << "a room travels as its position";
        // Loading by path must give the very object the manifest refers to, not an equal copy. For
        // Cargo the path is "rooms/Cargo.room.json".
        EXPECT_EQ(engine::AssetDatabase::Load<RoomSO>(std::string("rooms/") + rooms[i].name + ".room.json"), room)
            << "rooms compare by identity";
    }
    auto* stranger = engine::Asset::CreateInstance<RoomSO>();
    // A room outside the manifest and a null room give the same answer, 0xFFFF, so that value
    // cannot serve as a position.
    EXPECT_EQ(manifest->GetRoomIndex(stranger), 0xFFFF);
    EXPECT_EQ(manifest->GetRoomIndex(nullptr), 0xFFFF);
    // With eight rooms the valid positions are 0 to 7; position 8, the first one past the end,
    // gives null.
    EXPECT_EQ(manifest->GetRoom(static_cast<int>(std::size(rooms))), nullptr);
    EXPECT_EQ(stranger->RoomColor, engine::Color(1, 1, 1, 1)) << "a room is white unless authored";
    // Catches a loading error that left the compared values intact and would otherwise go
    // unnoticed.
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

TEST_F(CoreContent, AControllerGuidePromptHoldsATextPerDeviceAndItsGlyphSets) {
    auto* prompt = engine::AssetDatabase::Load<Orvane::Core::ControllerGuidePromptSo>("ui/prompts/BeingCarried.prompt.json");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->kbmPromptLocString.Key, "guide_break_free_kbm");
    EXPECT_EQ(prompt->gamepadPromptLocString.Key, "guide_break_free_gamepad");
    EXPECT_EQ(prompt->touchscreenPromptLocString.Key, "guide_break_free_touch");
    // These two stop the test on a missing reference, because the path checks below go through it.
    ASSERT_TRUE(prompt->kbmIconsData);
    ASSERT_TRUE(prompt->gamepadIconsData);
    EXPECT_EQ(prompt->kbmIconsData->assetPath, "ui/glyphs/Keyboard.glyphs.json");
    EXPECT_EQ(prompt->gamepadIconsData->assetPath, "ui/glyphs/Gamepad.glyphs.json");
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

TEST(ActionLogType, EveryKindShownHasItsOwnTermAndNoneHasNone) {
    using Orvane::Core::ActionLogType;
    EXPECT_EQ(Orvane::Core::ActionLogLocalizationKey(ActionLogType::None), "");
    // The kinds end at 17, so 18 is the first value past them and gets the same empty key as None.
    EXPECT_EQ(Orvane::Core::ActionLogLocalizationKey(static_cast<ActionLogType>(18)), "");
    // Listed in the order of the enum's values starting at 1, so value v uses names[v - 1]: 1
    // expects "ActionLog_PlayerFailTask" and 17 "ActionLog_NewTasksAvailable". A new kind needs a
    // name here, a higher loop bound and a higher value in the check above.
    const char* names[] = {"PlayerFailTask",       "PlayerDown",          "PlayerRez",       "PlayerPoop",
                           "PlayerSleep",          "PlayerSick",          "UrgentTask",      "Emergency",
                           "EmergencyFire",        "EmergencyOutbreak",   "EmergencyInfestation",
                           "EmergencyHullBreach",  "EmergencyRepair",     "ShipLanding",     "RepairTask",
                           "PlayerHelp",           "NewTasksAvailable"};
    for (int value = 1; value <= 17; ++value)
        EXPECT_EQ(Orvane::Core::ActionLogLocalizationKey(static_cast<ActionLogType>(value)),
                  std::string("ActionLog_") + names[value - 1])
            << value;
}

} // namespace
