#pragma once
// Places its children in cells of one size, filling rows (or columns) from a start
// corner; the number of columns or rows can be fixed or follow the rect's size.
#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

class GridLayoutGroup : public LayoutGroup {
    ENGINE_COMPONENT(GridLayoutGroup)
public:
    void Reflect(FieldVisitor& v) override;
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Corner startCorner() const { return startCorner_; }
    void SetStartCorner(Corner value) { SetProperty(startCorner_, value); }
    // The axis filled first.
    Axis startAxis() const { return startAxis_; }
    void SetStartAxis(Axis value) { SetProperty(startAxis_, value); }
    Vector2 cellSize() const { return cellSize_; }
    void SetCellSize(Vector2 value) { SetProperty(cellSize_, value); }
    Vector2 spacing() const { return spacing_; }
    void SetSpacing(Vector2 value) { SetProperty(spacing_, value); }
    Constraint constraint() const { return constraint_; }
    void SetConstraint(Constraint value) { SetProperty(constraint_, value); }
    // Columns or rows for the fixed constraints; at least 1.
    int constraintCount() const { return constraintCount_; }
    void SetConstraintCount(int value) { SetProperty(constraintCount_, value < 1 ? 1 : value); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

private:
    void SetCellsAlongAxis(int axis);
    Corner startCorner_ = Corner::UpperLeft;
    Axis startAxis_ = Axis::Horizontal;
    Vector2 cellSize_{100, 100};
    Vector2 spacing_;
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
};

} // namespace engine::ui
