/*
 * Polls the keyboard every frame and passes an F8 press on to the state manager, whose
 * SkipToNextState checks the run mode once more.
 */
#include "game/tutorial/TutorialDebugControls.h"

#include "engine/core/FieldCodecs.h"
#include "engine/input/Keyboard.h"
#include "game/tutorial/TutorialStateManager.h"
#include "game/utilities/SessionLink.h"

namespace Orvane::Tutorial {

void TutorialDebugControls::Reflect(engine::FieldVisitor& v) { v("manager", manager); }

void TutorialDebugControls::Update() {
    if (Utilities::SessionLink::RunMode() != Utilities::SessionLink::RunModeType::Debug) return;
    auto* keyboard = engine::input::Keyboard::current();
    // Only the frame of the press counts, so holding the key skips a single state.
    if (keyboard && (*keyboard)[engine::input::Key::F8].wasPressedThisFrame())
        if (auto* tutorial = manager.Get()) tutorial->SkipToNextState();
}

} // namespace Orvane::Tutorial
