#pragma once
// The layout a replacement task starts with: which used slots keep a working part and which
// start broken. Shared by the replace-item station and its screwed variant.
//
// Walking the slots from the first: a slot past the used count is unused; an empty slot stays
// empty and counts as one of the broken; otherwise, when the slots left (the unused tail
// included) are no more than the breaks still wanted, the part breaks; when enough have broken
// it works; else a draw above one half keeps it working. The tail counts in the slots left, so
// fewer than the wanted number may break.
#include "engine/net/NetworkRNG.h"

#include <cstdint>
#include <vector>

namespace Orvane::Stations {

enum class ReplaceSlotLayout : std::int32_t { Normal, Broken, Empty, Unused };

std::vector<ReplaceSlotLayout> LayOutReplaceSlots(const std::vector<bool>& hasPart, int totalCount, int numBroken,
                                                  engine::net::NetworkRNG& rng);

// The seed of a task layout on this peer: the seconds since start-up times the current tick.
std::int32_t LayoutSeed();

} // namespace Orvane::Stations
