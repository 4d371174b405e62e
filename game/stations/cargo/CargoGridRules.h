#pragma once
// The sliding-crate puzzle's rules on a bare grid, apart from the networked objects: what a
// push direction means on the grid, whether the crate may be pushed, where it stops, and
// which stored square a grid position names. The station answers "who stands there" from
// its cargo objects; everything else is here so it can be checked on its own.
//
// Grid positions are whole-number floats: x the column, y the row; squares are stored row
// by row. A push along +z moves the crate one row up the list (toward row 0).
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <functional>

namespace Orvane::Stations::CargoGrid {

enum class Occupant : std::uint8_t { None, Pusher, Blocker, Goal };

// What stands on a square; squares outside the grid hold nothing.
using OccupantAt = std::function<Occupant(engine::Vector2)>;

// +z: (0,-1); -z: (0,+1); otherwise (d.x, 0). z wins over x.
engine::Vector2 StepOf(engine::Vector3 direction);

bool Inside(engine::Vector2 size, engine::Vector2 position);

// A crate or a blocker stops a crate; a goal does not.
constexpr bool Stops(Occupant o) { return o == Occupant::Pusher || o == Occupant::Blocker; }

// The grid part of the push test for a resting, pushable crate at `position`: the square in
// front lies on the grid and is free of crates and blockers, and so is the square behind
// (where the pusher stands; off the grid counts as free).
bool CanPush(engine::Vector2 size, const OccupantAt& at, engine::Vector2 position, engine::Vector3 direction);

// Where a crate at `position` pushed along `direction` comes to rest: the last square before
// the first crate or blocker, or the grid's edge. A zero direction stays put.
engine::Vector2 SlideDestination(engine::Vector2 size, const OccupantAt& at, engine::Vector2 position,
                                 engine::Vector3 direction);

// The stored square of a position: the whole part of x + y * columns. -1 when that is
// negative or not below columns * rows (an off-grid column on a real row wraps, as stored).
std::int32_t SquareIndex(engine::Vector2 size, engine::Vector2 position);

// Columns times rows, each by its whole part.
std::int32_t MaxSize(engine::Vector2 size);

} // namespace Orvane::Stations::CargoGrid
