#pragma once
// One emote of the wheel: its name and icon on the wheel, the animation the ape plays, how
// long the ape stands still for it and whether the ape chatters while it plays.
#include "engine/assets/Asset.h"
#include "engine/render/RenderAssets.h"
#include "framework/localization/LocalizedString.h"
#include "game/player/PlayerAnimatorController.h"

#include <memory>

namespace Orvane::Hud {

class EmoteSo : public engine::Asset {
    ENGINE_ASSET(EmoteSo)
public:
    KestrumGames::Localization::LocalizedString emoteNameKey;
    std::shared_ptr<engine::render::Sprite> emoteWheelIcon;
    Player::EmoteTypes emoteAnimation = Player::EmoteTypes::None;
    float movementLockSeconds = 0;
    bool playMonkeyTalkVocalization = false;

    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Hud
