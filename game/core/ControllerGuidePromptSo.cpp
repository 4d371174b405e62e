/*
 * Hands the prompt's five fields to a field visitor, each under its member name; the touchscreen
 * text has no glyph set.
 */
#include "game/core/ControllerGuidePromptSo.h"

#include "engine/core/FieldCodecs.h"

namespace Orvane::Core {

void ControllerGuidePromptSo::Reflect(engine::FieldVisitor& v) {
    v("kbmPromptLocString", kbmPromptLocString);
    v("kbmIconsData", kbmIconsData);
    v("gamepadPromptLocString", gamepadPromptLocString);
    v("gamepadIconsData", gamepadIconsData);
    v("touchscreenPromptLocString", touchscreenPromptLocString);
}

} // namespace Orvane::Core
