/*
 * Turns a crew index into a colour shift by wrapping it round the table of entries.
 */
#include "game/player/PlayerColorMapSO.h"

#include "engine/core/FieldCodecs.h"

namespace Orvane::Player {

void PlayerColorMapSO::ColorEntry::Reflect(engine::FieldVisitor& v) { v("ColorShift", ColorShift); }

float PlayerColorMapSO::GetColor(int index) const {
    // Has to come before the modulo below, which would otherwise divide by zero.
    if (Colors.empty()) return 0;
    // The sign is tested before the cast, because a negative int becomes a huge size_t. With 4
    // slots, index 6 gives slot 2 and index -3 gives slot 0.
    size_t slot = index < 0 ? 0 : static_cast<size_t>(index) % Colors.size();
    return Colors[slot].ColorShift;
}

void PlayerColorMapSO::Reflect(engine::FieldVisitor& v) { v("Colors", Colors); }

} // namespace Orvane::Player
