/*
 * Passes the term key to a field visitor under the name "Key".
 */
#include "framework/localization/LocalizedString.h"

#include "engine/core/FieldCodecs.h"

void KestrumGames::Localization::LocalizedString::Reflect(engine::FieldVisitor& v) {
    v("Key", Key);
}
