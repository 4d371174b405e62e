#pragma once
// Axis-aligned 2D rectangle by position (its minimum corner) and size. Width and height may
// be negative; xMin/xMax then swap meaning unless a call normalises them.
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <string>
#include <string_view>

namespace engine {

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    static const Rect zero;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }
    constexpr void Set(float newX, float newY, float newWidth, float newHeight) {
        x = newX; y = newY; width = newWidth; height = newHeight;
    }

    constexpr Vector2 position() const { return {x, y}; }
    constexpr void SetPosition(Vector2 p) { x = p.x; y = p.y; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr void SetSize(Vector2 s) { width = s.x; height = s.y; }
    constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    constexpr void SetCenter(Vector2 c) { x = c.x - width / 2.0f; y = c.y - height / 2.0f; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr void SetMin(Vector2 v) { SetXMin(v.x); SetYMin(v.y); }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }
    constexpr void SetMax(Vector2 v) { SetXMax(v.x); SetYMax(v.y); }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    // Moving one edge keeps the opposite edge in place.
    constexpr void SetXMin(float v) { float oldMax = xMax(); x = v; width = oldMax - x; }
    constexpr void SetYMin(float v) { float oldMax = yMax(); y = v; height = oldMax - y; }
    constexpr void SetXMax(float v) { width = v - x; }
    constexpr void SetYMax(float v) { height = v - y; }

    // Minimum edges inclusive, maximum edges exclusive.
    constexpr bool Contains(Vector2 point) const {
        return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
    }
    constexpr bool Contains(Vector3 point) const { return Contains(Vector2(point.x, point.y)); }
    // With allowInverse, a rect of negative width or height is treated as its normalised form.
    constexpr bool Contains(Vector3 point, bool allowInverse) const {
        if (!allowInverse) return Contains(point);
        bool xAxis = (width < 0 && point.x <= xMin() && point.x > xMax()) ||
                     (width >= 0 && point.x >= xMin() && point.x < xMax());
        bool yAxis = (height < 0 && point.y <= yMin() && point.y > yMax()) ||
                     (height >= 0 && point.y >= yMin() && point.y < yMax());
        return xAxis && yAxis;
    }
    // Open intervals: rects that only touch do not overlap.
    constexpr bool Overlaps(const Rect& other) const {
        return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() && other.yMin() < yMax();
    }
    constexpr bool Overlaps(const Rect& other, bool allowInverse) const {
        if (!allowInverse) return Overlaps(other);
        return Normalised(*this).Overlaps(Normalised(other));
    }

    // Point at normalised coordinates (0..1 across the rect, clamped) and back.
    static constexpr Vector2 NormalizedToPoint(const Rect& r, Vector2 n) {
        return {r.x + r.width * Mathf::Clamp01(n.x), r.y + r.height * Mathf::Clamp01(n.y)};
    }
    static constexpr Vector2 PointToNormalized(const Rect& r, Vector2 p) {
        return {Mathf::InverseLerp(r.x, r.xMax(), p.x), Mathf::InverseLerp(r.y, r.yMax(), p.y)};
    }

    // "(x:x.xx, y:y.yy, width:w.ww, height:h.hh)".
    std::string ToString() const;
    std::string ToString(std::string_view format) const;

    // Exact comparison.
    friend constexpr bool operator==(const Rect& a, const Rect& b) = default;

private:
    static constexpr Rect Normalised(Rect r) {
        if (r.width < 0) { r.x += r.width; r.width = -r.width; }
        if (r.height < 0) { r.y += r.height; r.height = -r.height; }
        return r;
    }
};

inline constexpr Rect Rect::zero{0, 0, 0, 0};

} // namespace engine
