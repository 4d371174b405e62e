#pragma once
// A line through 2D points on a canvas, in the rect transform's local units: each segment
// is a quad `lineThickness` wide, centred on the segment. `relativeSize` reads the points
// as fractions of the rect instead (0..1 from the bottom left corner).
#include "engine/math/Vector2.h"
#include "engine/ui/Graphic.h"

#include <vector>

namespace engine::ui {

class UIPolyline : public Graphic {
    ENGINE_COMPONENT(UIPolyline)
public:
    void Reflect(FieldVisitor& v) override;

    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> value);
    float lineThickness() const { return lineThickness_; }
    // Negative thickness counts as 0.
    void SetLineThickness(float value);
    bool relativeSize = false;
    bool loop = false;

    // Four corners a segment (start-left, start-right, end-right, end-left) in local units;
    // segments of zero length are left out.
    std::vector<Vector2> BuildQuads() const;

private:
    std::vector<Vector2> points_;
    float lineThickness_ = 2.0f;
};

} // namespace engine::ui
