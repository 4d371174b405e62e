/*
 * Translates LocString and hands the result to TextPrompt on enable; nothing here translates again
 * while the object stays enabled, and a missing prompt is logged and leaves no text set.
 */
#include "game/input/LocalizedInputIconsTextPrompt.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "framework/localization/LocalizationUtilities.h"

namespace Orvane::Input {

void LocalizedInputIconsTextPrompt::OnEnable() {
    if (!TextPrompt.IsAlive()) {
        engine::Debug::LogError("LocalizedInputIconsTextPrompt has no text prompt", this);
        return;
    }
    TextPrompt->SetText(KestrumGames::Localization::LocalizationUtilities::Translate(LocString), true);
}

} // namespace Orvane::Input

void Orvane::Input::LocalizedInputIconsTextPrompt::Reflect(engine::FieldVisitor& v) {
    v("LocString", LocString);
    v("TextPrompt", TextPrompt);
}
