/*
 * Activates the tutorial's root at start when the session's room code is a tutorial one, and
 * otherwise leaves it as the scene has it.
 */
#include "game/tutorial/TutorialMapSwitch.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "game/session/GameSessionRunner.h"
#include "game/session/RoomCode.h"

namespace Orvane::Tutorial {

void TutorialMapSwitch::Reflect(engine::FieldVisitor& v) { v("tutorialRoot", tutorialRoot); }

// Without a session the answer is false, so a map loaded on its own does not start the tutorial.
bool TutorialMapSwitch::IsTutorialSession() {
    const GameSessionRunner* session = GameSessionRunner::Instance();
    return session && RoomCode::IsTutorialCode(session->RoomCodeInUse());
}

void TutorialMapSwitch::Start() {
    if (!tutorialRoot.IsAlive()) {
        engine::Debug::LogError("[TutorialMapSwitch] No tutorial root assigned.", this);
        SetEnabled(false);
        return;
    }
    if (IsTutorialSession()) tutorialRoot->SetActive(true);
}

} // namespace Orvane::Tutorial
