// The HUD's panels keep to the screen's corners on any screen, not to a fixed 1920×1080 box.
#include "engine/assets/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class HudLayout : public testkit::GameWorldFixture {};

TEST_F(HudLayout, ThePanelsSitAtTheScreensCornersOnEveryScreenSize) {
    engine::GameObject* hud = engine::AssetDatabase::LoadPrefab("prefabs/ui/Hud.prefab.json");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << ::testing::PrintToString(log.Messages(engine::LogType::Error));
    struct Case {
        const char* path;
        int corner; // of the world corners: bottom left, top left, top right, bottom right
        engine::Vector2 inset; // from the screen's same corner
    };
    const Case cases[] = {
        {"ActionLog/ActionLog/Log", 3, {-24, 24}},
        {"ShipStatus/ShipStatus/Panel", 2, {-24, -24}},
        {"TaskList", 1, {24, -24}},
    };
    for (engine::Vector2 size : {engine::Vector2(1280, 720), engine::Vector2(2560, 1080)}) {
        engine::GameObject* copy = engine::Instantiate(hud);
        // The canvas takes the screen's size, as the window gives it.
        auto* root = engine::ui::RectTransform::Of(copy);
        root->SetSizeDelta(size);
        const auto screenCorners = root->GetWorldCorners();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.path) + " on " + std::to_string(int(size.x)));
            engine::Transform* panel = copy->transform()->Find(c.path);
            ASSERT_NE(panel, nullptr);
            const auto corner = engine::ui::RectTransform::Of(panel->gameObject())->GetWorldCorners()[c.corner];
            EXPECT_NEAR(corner.x, screenCorners[c.corner].x + c.inset.x, 0.01f);
            EXPECT_NEAR(corner.y, screenCorners[c.corner].y + c.inset.y, 0.01f);
        }
        engine::Object::DestroyImmediate(copy);
    }
}

} // namespace
