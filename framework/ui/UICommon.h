#pragma once
// The UI framework's common pieces: animation presets and their player, the hue shifter.
#include "framework/ui/UIAnimationAsset.h"
#include "framework/ui/UIAnimationBaseAsset.h"
#include "framework/ui/UIAnimationPlayer.h"
#include "framework/ui/UIAnimationSequenceAsset.h"
#include "framework/ui/UIHueShifter.h"

namespace KestrumGames::UI::Common {
// Registers the library's component and asset types by name, for content.
void RegisterUICommonTypes();
} // namespace KestrumGames::UI::Common
