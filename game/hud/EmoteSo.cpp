/*
 * Passes the fields of an emote asset to a visitor, each under a name that matches its member's.
 */
#include "game/hud/EmoteSo.h"

#include "engine/core/FieldCodecs.h"

namespace Orvane::Hud {

void EmoteSo::Reflect(engine::FieldVisitor& v) {
    v("emoteNameKey", emoteNameKey);
    v("emoteWheelIcon", emoteWheelIcon);
    v("emoteAnimation", emoteAnimation);
    v("movementLockSeconds", movementLockSeconds);
    v("playMonkeyTalkVocalization", playMonkeyTalkVocalization);
}

} // namespace Orvane::Hud
