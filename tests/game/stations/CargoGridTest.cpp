// The cargo puzzle's grid rules on bare layouts: push directions, the push test, where a
// slide stops, and which stored square a position names.
#include "game/stations/cargo/CargoGridRules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

using namespace Orvane::Stations::CargoGrid;
using engine::Vector2;
using engine::Vector3;

// A layout drawn row by row: C crate, B blocker, G goal, '.' empty.
struct Layout {
    // Columns in x and rows in y, row 0 being the first string.
    Vector2 size;
    // Holds occupied squares only; a square that is not found counts as empty.
    std::map<std::pair<int, int>, Occupant> cells;
    // Layout{"C...", "..B."} becomes size (4, 2) with the crate at (0, 0) and the blocker at (2,
    // 1). The width is taken from the last row, so all rows must be equally long. Any letter other
    // than C or B becomes a goal.
    explicit Layout(std::initializer_list<const char*> rows) {
        int y = 0, width = 0;
        for (const char* row : rows) {
            const std::string r(row);
            width = static_cast<int>(r.size());
            for (int x = 0; x < width; ++x)
                if (r[static_cast<size_t>(x)] != '.')
                    cells[{x, y}] = r[static_cast<size_t>(x)] == 'C' ? Occupant::Pusher
                                    : r[static_cast<size_t>(x)] == 'B' ? Occupant::Blocker
                                                                       : Occupant::Goal;
            ++y;
        }
        size = {static_cast<float>(width), static_cast<float>(y)};
    }
    OccupantAt At() const {
        // The returned function refers to this layout and must not outlive it. The tests call it
        // while their case table still holds the layout.
        return [this](Vector2 p) {
            auto it = cells.find({static_cast<int>(p.x), static_cast<int>(p.y)});
            return Inside(size, p) && it != cells.end() ? it->second : Occupant::None;
        };
    }
};

const Vector3 kPlusX{1, 0, 0}, kMinusX{-1, 0, 0}, kPlusZ{0, 0, 1}, kMinusZ{0, 0, -1};

// Rows are counted against z: a push along +z lowers y by one. A diagonal such as (1, 0, 1) drops
// its x part and gives (0, -1), so a step never changes column and row together.
TEST(CargoGrid, PushDirectionsMapToGridStepsWithZWinning) {
    struct Case {
        Vector3 d;
        Vector2 step;
    } cases[] = {{kPlusZ, {0, -1}}, {kMinusZ, {0, 1}}, {kPlusX, {1, 0}}, {kMinusX, {-1, 0}},
                 {{1, 0, 1}, {0, -1}}, {{-1, 0, -1}, {0, 1}}, {{0, 0, 0}, {0, 0}}};
    for (const Case& k : cases) {
        const Vector2 s = StepOf(k.d);
        EXPECT_EQ(s, k.step) << k.d.x << "," << k.d.z << " gave " << s.x << "," << s.y;
    }
}

// In "C..B." the crate passes column 1 and rests at 2, because 3 is blocked. The crate's own
// square is occupied in these layouts and must not stop the slide before it begins. A zero
// direction has a zero step, so it has to return the start instead of stepping forever.
TEST(CargoGrid, ASlideStopsBeforeACrateOrBlockerOrAtTheEdgeAndRunsOverTheGoal) {
    struct Case {
        const char* what;
        Layout layout;
        Vector2 from;
        Vector3 d;
        Vector2 to;
    } cases[] = {
        {"+x to the edge", Layout{"C...."}, {0, 0}, kPlusX, {4, 0}},
        {"+x stops before a blocker", Layout{"C..B."}, {0, 0}, kPlusX, {2, 0}},
        {"-x stops before another crate", Layout{".C..C"}, {4, 0}, kMinusX, {2, 0}},
        {"-x to the edge", Layout{"...C."}, {3, 0}, kMinusX, {0, 0}},
        {"a goal does not stop a slide", Layout{"C.G.."}, {0, 0}, kPlusX, {4, 0}},
        {"+z runs toward row 0", Layout{".", ".", "C"}, {0, 2}, kPlusZ, {0, 0}},
        {"+z stops under a blocker", Layout{"B", ".", ".", "C"}, {0, 3}, kPlusZ, {0, 1}},
        {"-z runs toward the last row", Layout{"C", ".", "."}, {0, 0}, kMinusZ, {0, 2}},
        {"-z stops above a blocker", Layout{"C..", "...", "B.."}, {0, 0}, kMinusZ, {0, 1}},
        {"already at the edge stays", Layout{"...C"}, {3, 0}, kPlusX, {3, 0}},
        {"no direction stays", Layout{".C."}, {1, 0}, {0, 0, 0}, {1, 0}},
        {"only its own row counts", Layout{"C...", "..B."}, {0, 0}, kPlusX, {3, 0}},
    };
    for (const Case& k : cases) {
        const Vector2 to = SlideDestination(k.layout.size, k.layout.At(), k.from, k.d);
        EXPECT_EQ(to, k.to) << k.what << ": stopped at " << to.x << "," << to.y;
    }
}

// The square behind is where the pusher stands, one step against the push. For a crate at (0, 1)
// pushed along -z the step is (0, 1): (0, 2) in front is free, but (0, 0) behind holds a blocker,
// so the push is refused. Behind may lie off the grid, in front may not, and a goal counts as free
// on both sides.
TEST(CargoGrid, APushNeedsAFreeSquareInFrontOnTheGridAndNoCrateOrBlockerBehind) {
    struct Case {
        const char* what;
        Layout layout;
        Vector2 at;
        Vector3 d;
        bool can;
    } cases[] = {
        {"free in front, off the grid behind", Layout{"C.."}, {0, 0}, kPlusX, true},
        {"the edge in front", Layout{"..C"}, {2, 0}, kPlusX, false},
        {"a blocker in front", Layout{"CB."}, {0, 0}, kPlusX, false},
        {"a crate in front", Layout{".CC"}, {1, 0}, kPlusX, false},
        {"a goal in front", Layout{"CG."}, {0, 0}, kPlusX, true},
        {"a blocker behind", Layout{"BC."}, {1, 0}, kPlusX, false},
        {"a goal behind", Layout{"GC."}, {1, 0}, kPlusX, true},
        {"+z off the top row", Layout{"C", "."}, {0, 0}, kPlusZ, false},
        {"+z up a free column", Layout{".", "C"}, {0, 1}, kPlusZ, true},
        {"-z with a blocker where the pusher stands", Layout{"B", "C", "."}, {0, 1}, kMinusZ, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(CanPush(k.layout.size, k.layout.At(), k.at, k.d), k.can) << k.what;
}

// The index is row times width plus column: on a 3 by 2 grid (2, 1) gives 1 * 3 + 2 = 5, while (0,
// 2) gives 6, past the last square, and so -1. Only the finished index is held to the range, which
// is why (3, 0) gives 3. Fractions are cut off, so 2.9 counts as column 2.
TEST(CargoGrid, APositionNamesItsStoredSquareAndANegativeIndexNamesNone) {
    const Vector2 size{3, 2};
    struct Case {
        Vector2 p;
        int index;
    } cases[] = {{{0, 0}, 0}, {{2, 0}, 2}, {{0, 1}, 3}, {{2, 1}, 5}, {{0, 2}, -1}, {{3, 1}, -1},
                 {{-1, 0}, -1}, {{0, -1}, -1}, {{2.9f, 1}, 5}, {{3, 0}, 3}};
    for (const Case& k : cases) EXPECT_EQ(SquareIndex(size, k.p), k.index) << k.p.x << "," << k.p.y;
    // Each side is cut to a whole number before multiplying: 3 * 2 = 6, where 3.7 * 2.2 would give
    // 8.
    EXPECT_EQ(MaxSize({3.7f, 2.2f}), 6);
    EXPECT_EQ(SquareIndex({0, 0}, {0, 0}), -1) << "an empty grid has no squares";
}

} // namespace
