/*
 * Answers questions about a crate push from a grid size, a position and an occupancy lookup,
 * keeping nothing between calls. SlideDestination neither repeats CanPush's test nor checks that
 * its start lies on the grid, so that order is up to the caller.
 */
#include "game/stations/cargo/CargoGridRules.h"

#include <cmath>

namespace Orvane::Stations::CargoGrid {

using engine::Vector2;
using engine::Vector3;

Vector2 StepOf(Vector3 d) {
    if (d.z > 0) return {0, -1};
    if (d.z < 0) return {0, 1};
    return {d.x, 0};
}

bool Inside(Vector2 size, Vector2 p) { return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y; }

bool CanPush(Vector2 size, const OccupantAt& at, Vector2 position, Vector3 direction) {
    const Vector2 step = StepOf(direction);
    const Vector2 front = position + step;
    if (!Inside(size, front) || Stops(at(front))) return false;
    const Vector2 behind = position - step;
    return !(Inside(size, behind) && Stops(at(behind)));
}

Vector2 SlideDestination(Vector2 size, const OccupantAt& at, Vector2 position, Vector3 d) {
    const float x = position.x, y = position.y;
    if (d.z > 0) {
        // The scan starts one square ahead, so the crate never blocks itself. From y = 3 with a
        // blocker at row 0, rows 2 and 1 pass and the crate rests at row 1.
        for (float row = y - 1; row >= 0; --row)
            if (Stops(at({x, row}))) return {x, row + 1};
        return {x, 0};
    }
    if (d.z < 0) {
        for (float row = y + 1; row < size.y; ++row)
            if (Stops(at({x, row}))) return {x, row - 1};
        return {x, size.y - 1};
    }
    if (d.x > 0) {
        for (float col = x + d.x; col < size.x; ++col)
            if (Stops(at({col, y}))) return {col - 1, y};
        return {size.x - 1, y};
    }
    if (d.x < 0) {
        for (float col = x + d.x; col >= 0; --col)
            if (Stops(at({col, y}))) return {col + 1, y};
        return {0, y};
    }
    return position;
}

std::int32_t MaxSize(Vector2 size) {
    return static_cast<std::int32_t>(std::trunc(size.x)) * static_cast<std::int32_t>(std::trunc(size.y));
}

std::int32_t SquareIndex(Vector2 size, Vector2 position) {
    // On a 4 by 3 grid, (1, 2) gives 1 + 2 * 4 = 9, below the limit of 12. The negated test below
    // also turns a NaN into -1.
    const float index = std::trunc(position.x + position.y * size.x);
    // A negative index would read before the list.
    if (!(index >= 0) || index >= static_cast<float>(MaxSize(size))) return -1;
    return static_cast<std::int32_t>(index);
}

} // namespace Orvane::Stations::CargoGrid
