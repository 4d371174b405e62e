#pragma once
// A room of the ship as content: its display name, deck, colour and icon. Rooms compare by
// asset identity; on the wire a room travels as its position in the task manifest's room list.
#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/render/RenderAssets.h"
#include "framework/localization/LocalizedString.h"

#include <cstdint>
#include <memory>

namespace Orvane::Map {

class RoomSO : public engine::Asset {
    ENGINE_ASSET(RoomSO)

public:
    KestrumGames::Localization::LocalizedString RoomName;
    // The deck the room is on; HUD pips compare rooms by it.
    std::int32_t floorNumber = 0;
    engine::Color RoomColor{1, 1, 1, 1};
    // May be empty.
    std::shared_ptr<engine::render::Sprite> RoomIcon;

    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Map
