// A map icon sits over its station, looking straight down.
#include "engine/core/GameObject.h"
#include "game/hud/TaskMapIcon.h"
#include "game/interactable/SimpleStations.h"
#include "tests/support/ExpectNear.h"
#include "tests/support/game/GameKit.h"

#include <gtest/gtest.h>

namespace {

class MapIcon : public testkit::GameWorldFixture {};

TEST_F(MapIcon, InitPlacesTheIconAboveItsStationLookingDown) {
    auto* station = engine::GameObject::Create("Station")->AddComponent<Orvane::Interactable::SimpleButton>();
    station->transform()->SetPosition({3, 1, -2});
    // The turn of 70 degrees must not affect the result: the offset is added along world axes, so
    // {3, 1, -2} plus {0, 5, 0.5} gives {3, 6, -1.5}.
    station->transform()->SetRotation(engine::Quaternion::Euler(0, 70, 0));
    auto* icon = engine::GameObject::Create("Icon")->AddComponent<Orvane::Hud::TaskMapIcon>();
    icon->offset = {0, 5, 0.5f};
    icon->Init(station);
    EXPECT_EQ(icon->task.Get(), station);
    EXPECT_EQ(icon->target.Get(), station->transform());
    testkit::ExpectNear(icon->transform()->position(), {3, 6, -1.5f});
    // Forward alone would leave the icon free to spin about the vertical, so the up direction is
    // checked as well.
    testkit::ExpectNear(icon->transform()->forward(), engine::Vector3::down);
    testkit::ExpectNear(icon->transform()->up(), engine::Vector3::forward);
}

} // namespace
