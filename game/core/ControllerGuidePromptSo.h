#pragma once
// The input prompt a thing shows in the HUD's controller guide while the player uses it: one
// text per kind of device, with the glyph set its button names are drawn from. Stations,
// items and the emote wheel each carry one.
#include "engine/assets/Asset.h"
#include "engine/ui/InputIconsPromptLabel.h"
#include "framework/localization/LocalizedString.h"

#include <memory>

namespace Orvane::Core {

class ControllerGuidePromptSo : public engine::Asset {
    ENGINE_ASSET(ControllerGuidePromptSo)

public:
    KestrumGames::Localization::LocalizedString kbmPromptLocString;
    std::shared_ptr<engine::ui::InputIconsGlyphData> kbmIconsData;
    KestrumGames::Localization::LocalizedString gamepadPromptLocString;
    std::shared_ptr<engine::ui::InputIconsGlyphData> gamepadIconsData;
    KestrumGames::Localization::LocalizedString touchscreenPromptLocString;

    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Core
