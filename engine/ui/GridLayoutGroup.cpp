/*
 * Arranges children in a grid of equal cells. The two input methods report the width and then the
 * height the grid wants; SetCellsAlongAxis sizes the children in the horizontal pass and places
 * them on both axes in the vertical one. With the flexible constraint the row count follows from
 * the rect's actual width, so the horizontal layout has to be done before the vertical input is
 * calculated.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine::ui {

namespace {

// Rounds up: 7 children at 3 per row need 3 rows.
int CeilDiv(int a, int b) { return b <= 0 ? a : (a + b - 1) / b; }

// How many cells of `cell` with `spacing` fit in `available`; at least 1.
int CellsThatFit(float available, float cell, float spacing) {
    if (cell + spacing <= 0) return INT_MAX;
    // n cells have only n - 1 gaps, so one spacing is added to the room: 320 with cells of 100 and
    // spacing 10 gives 330 / 110 = 3. The 0.001 keeps an exact fit from losing a cell to rounding.
    double n = std::floor((available + spacing + 0.001) / (cell + spacing));
    return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(INT_MAX)));
}

} // namespace

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    int count = static_cast<int>(rectChildren().size());
    int minColumns, preferredColumns;
    if (constraint_ == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = constraintCount_;
    } else if (constraint_ == Constraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(count, constraintCount_);
    } else {
        // Can shrink to a single column but prefers a roughly square grid: 10 children ask for 4
        // columns.
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    }
    float pad = static_cast<float>(padding().horizontal());
    // The last column has no gap after it: 3 columns of 100 with spacing 10 and padding 20 make 20
    // + 330 - 10 = 340.
    SetLayoutInputForAxis(pad + (cellSize_.x + spacing_.x) * static_cast<float>(minColumns) - spacing_.x,
                          pad + (cellSize_.x + spacing_.x) * static_cast<float>(preferredColumns) - spacing_.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int count = static_cast<int>(rectChildren().size());
    int minRows;
    if (constraint_ == Constraint::FixedColumnCount) {
        minRows = CeilDiv(count, constraintCount_);
    } else if (constraint_ == Constraint::FixedRowCount) {
        minRows = constraintCount_;
    } else {
        float width = rectTransform()->rect().width;
        int cellsX = CellsThatFit(width - static_cast<float>(padding().horizontal()), cellSize_.x, spacing_.x);
        minRows = CeilDiv(count, cellsX);
    }
    float space = static_cast<float>(padding().vertical()) + (cellSize_.y + spacing_.y) * static_cast<float>(minRows) - spacing_.y;
    SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    auto children = rectChildren();
    int count = static_cast<int>(children.size());
    if (axis == 0) {
        // Sizes only; positions follow in the vertical pass, once the widths are known.
        for (auto* child : children) {
            // With both anchors on one point the size delta is the child's size itself, not a
            // difference from the parent's.
            child->SetAnchorMin(Vector2::up);
            child->SetAnchorMax(Vector2::up);
            child->SetSizeDelta(cellSize_);
        }
        return;
    }
    Rect r = rectTransform()->rect();
    int cellsX = 1, cellsY = 1;
    if (constraint_ == Constraint::FixedColumnCount) {
        cellsX = constraintCount_;
        if (count > cellsX) cellsY = CeilDiv(count, cellsX);
    } else if (constraint_ == Constraint::FixedRowCount) {
        cellsY = constraintCount_;
        if (count > cellsY) cellsX = CeilDiv(count, cellsY);
    } else {
        cellsX = CellsThatFit(r.width - static_cast<float>(padding().horizontal()), cellSize_.x, spacing_.x);
        cellsY = CellsThatFit(r.height - static_cast<float>(padding().vertical()), cellSize_.y, spacing_.y);
    }
    // Relies on the order of the Corner values: odd ones are on the right, the last two at the
    // bottom.
    int cornerX = static_cast<int>(startCorner_) % 2;
    int cornerY = static_cast<int>(startCorner_) / 2;
    int perMainAxis, actualX, actualY;
    if (startAxis_ == Axis::Horizontal) {
        // The fill order uses the full cell count, while actualX and actualY cover only cells in
        // use. 3 children where 5 columns fit give a 3 x 1 block, so the alignment centres the
        // children and not empty cells.
        perMainAxis = cellsX;
        actualX = std::clamp(cellsX, 1, std::max(1, count));
        actualY = std::clamp(cellsY, 1, std::max(1, CeilDiv(count, perMainAxis)));
    } else {
        perMainAxis = cellsY;
        actualY = std::clamp(cellsY, 1, std::max(1, count));
        actualX = std::clamp(cellsX, 1, std::max(1, CeilDiv(count, perMainAxis)));
    }
    Vector2 required(static_cast<float>(actualX) * cellSize_.x + static_cast<float>(actualX - 1) * spacing_.x,
                     static_cast<float>(actualY) * cellSize_.y + static_cast<float>(actualY - 1) * spacing_.y);
    Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
    for (int i = 0; i < count; ++i) {
        int posX, posY;
        // With 3 cells per line, child 5 lands at column 2, row 1 when filling rows, and at column
        // 1, row 2 when filling columns.
        if (startAxis_ == Axis::Horizontal) {
            posX = i % perMainAxis;
            posY = i / perMainAxis;
        } else {
            posX = i / perMainAxis;
            posY = i % perMainAxis;
        }
        // Mirrors the index: of 3 columns, 0 becomes 2. A partly filled last row then leaves its
        // gap on the left.
        if (cornerX == 1) posX = actualX - 1 - posX;
        if (cornerY == 1) posY = actualY - 1 - posY;
        SetChildAlongAxis(children[i], 0, start.x + (cellSize_.x + spacing_.x) * static_cast<float>(posX), cellSize_.x);
        SetChildAlongAxis(children[i], 1, start.y + (cellSize_.y + spacing_.y) * static_cast<float>(posY), cellSize_.y);
    }
}

} // namespace engine::ui
