/*
 * Stores a list of points and turns each pair of neighbours into a separate four-corner quad of
 * the line's thickness. The setters mark the vertices dirty after a change.
 */
#include "engine/ui/UIPolyline.h"
#include "engine/core/FieldCodecs.h"

#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void UIPolyline::Reflect(FieldVisitor& v) {
    Graphic::Reflect(v);
    v("points", points_);
    v("lineThickness", lineThickness_);
    v("relativeSize", relativeSize);
    v("loop", loop);
}

void UIPolyline::SetPoints(std::vector<Vector2> value) {
    points_ = std::move(value);
    SetVerticesDirty();
}

void UIPolyline::SetLineThickness(float value) {
    lineThickness_ = std::max(0.0f, value);
    SetVerticesDirty();
}

std::vector<Vector2> UIPolyline::BuildQuads() const {
    std::vector<Vector2> out;
    // Also keeps size() - 1 and the modulo below from meeting an empty list.
    if (points_.size() < 2) return out;
    Rect r;
    if (relativeSize)
        if (auto* rt = RectTransform::Of(gameObject())) r = rt->rect();
    auto at = [&](size_t i) {
        Vector2 p = points_[i % points_.size()];
        // Relative points are fractions of the rect: x 0.25 in a rect from -50 with width 100
        // becomes -25.
        return relativeSize ? Vector2(r.x + p.x * r.width, r.y + p.y * r.height) : p;
    };
    const float half = lineThickness_ * 0.5f;
    const size_t segments = loop ? points_.size() : points_.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        Vector2 a = at(i), b = at(i + 1);
        Vector2 d = b - a;
        float length = std::sqrt(d.x * d.x + d.y * d.y);
        // Repeated points have no direction, and normalising would divide by zero.
        if (length <= 0) continue;
        // From (0, 0) to (10, 0) at thickness 4, n is (0, 2), giving corners (0, 2), (0, -2), (10,
        // -2), (10, 2).
        Vector2 n(-d.y / length * half, d.x / length * half);
        out.insert(out.end(), {a + n, a - n, b - n, b + n});
    }
    return out;
}

} // namespace engine::ui
