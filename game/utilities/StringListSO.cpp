/*
 * Reflects the authored list alone, which leaves the run-time override out.
 */
#include "game/utilities/StringListSO.h"

#include "engine/core/FieldCodecs.h"

namespace Orvane::Utilities {

void StringListSO::Reflect(engine::FieldVisitor& v) {
    v("list", list);
}

} // namespace Orvane::Utilities
