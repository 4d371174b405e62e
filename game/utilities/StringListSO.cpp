/*
 * Reflects only the authored list; the runtime override stays out.
 */
#include "game/utilities/StringListSO.h"

#include "engine/core/FieldCodecs.h"

void StringListSO::Reflect(engine::FieldVisitor& v) {
    v("list", list);
}
