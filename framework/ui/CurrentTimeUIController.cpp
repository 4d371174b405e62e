/*
 * Polls game time every frame and rewrites the label through one refresh step, which also restarts
 * the interval, so a refresh on enabling pushes the next polled one back.
 */
#include "framework/ui/CurrentTimeUIController.h"
#include "engine/core/FieldCodecs.h"

#include "engine/text/DateTime.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"

#include <cstdio>

namespace KestrumGames::UI::Common {

void CurrentTimeUIController::Reflect(engine::FieldVisitor& v) { v("CurrentTimeText", CurrentTimeText); }

void CurrentTimeUIController::Update() {
    if (engine::Time::time() - lastTime > kRefreshSeconds) Refresh();
}

void CurrentTimeUIController::Refresh() {
    lastTime = engine::Time::time();
    const engine::DateTime now = engine::DateTime::Now();
    // A time such as "09:05" takes five characters plus the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", now.Hour(), now.Minute());
    if (auto* label = CurrentTimeText.Get()) label->SetText(text);
}

} // namespace KestrumGames::UI::Common
