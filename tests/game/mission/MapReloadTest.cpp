// Each room loads the map anew. The second load is as quiet as the first and leaves one camera
// rig, the new one, whole: nothing of the old room's map is carried across the load.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/presentation/CameraDutch.h"
#include "game/uicommon/ViewGroupManager.h"
#include "game/uicommon/ViewGroupUIController.h"
#include "tests/support/game/ShippedMapFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MapReload : public ShippedMapFixture {
protected:
    std::string Warnings() const {
        std::string all;
        for (const auto& e : log.Entries())
            if (e.type != engine::LogType::Log) all += e.message + " [" + e.contextName + "]\n";
        return all;
    }
};

TEST_F(MapReload, ASecondRoomLoadsTheMapQuietlyWithItsOwnCameraRig) {
    // The main scene's focus manager lives across loads, as in the game.
    auto* services = engine::GameObject::Create("MainServices");
    services->AddComponent<Orvane::UICommon::ViewGroupManager>();
    if (!LoadMap()) GTEST_SKIP() << "ORVANE_CONTENT_DIR names the repository's content folder (set by ctest)";
    auto* lobby = engine::GameObject::Find("LobbyScreen");
    ASSERT_NE(lobby, nullptr);
    EXPECT_NE(lobby->GetComponent<Orvane::UICommon::ViewGroupUIController>()->canvasGroup.Get(), nullptr);

    for (int room = 1; room <= 2; ++room) {
        SCOPED_TRACE(room);
        if (room == 2) {
            engine::SceneManager::LoadScene("tests/Moon");
            Frames(2);
        }
        EXPECT_EQ(Warnings(), "");
        log.Clear();
        auto rigs = engine::FindObjectsOfType<Orvane::Presentation::CameraDutchEffectController>(true);
        ASSERT_EQ(rigs.size(), 1u) << "one dutch controller on one rig";
        EXPECT_EQ(Orvane::Presentation::CameraDutchEffectController::Instance(), rigs[0]);
        EXPECT_TRUE(rigs[0]->gameObject()->scene() == engine::SceneManager::GetActiveScene())
            << "the rig belongs to this room's map";
        EXPECT_NE(engine::GameObject::Find("PlayerCamera"), nullptr);
        EXPECT_NE(engine::GameObject::Find("LobbyScreen"), nullptr);
    }
}

} // namespace
