/*
 * Turns rects, nine-slices, partial fills, line strips and billboards into indexed triangles, and
 * tests boxes against a view. The builders append to the Geometry they are given and offset their
 * indices by the vertices already there, so several shapes can share one Geometry. The flat rect
 * shapes lie at z = 0 and take their texture coordinates from a vertex's place in the rect.
 * TransformBounds and MayBeVisible make no triangles: the first carries a box through a model
 * matrix, the second checks a box against a clip matrix.
 */
#include "engine/gl/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::gl {

namespace {

// Linear map from rect to uv: with rect.x 10, width 20 and uv x 0.5, width 0.5, p.x 15 gives 0.5 +
// 0.25 * 0.5 = 0.625. A rect with no width or height maps to the uv's lower edge on that axis
// instead of dividing by zero.
Vector2 UvAt(Rect rect, Rect uv, Vector2 p) {
    const float fx = rect.width != 0 ? (p.x - rect.x) / rect.width : 0;
    const float fy = rect.height != 0 ? (p.y - rect.y) / rect.height : 0;
    return Vector2(uv.x + fx * uv.width, uv.y + fy * uv.height);
}

Vertex At(Rect rect, Rect uv, Vector2 p, Color colour) { return MakeVertex(Vector3(p.x, p.y, 0), UvAt(rect, uv, p), colour); }

// Where a ray from `c` at `angle` (radians) leaves the rect.
Vector2 Exit(Rect rect, Vector2 c, float angle) {
    // Only the edges the ray moves towards are tried, and the nearest one wins. The threshold
    // matters when `c` lies on an edge: the cosine of 90 degrees comes out tiny but not zero, and
    // dividing the zero distance to that edge by it would end the ray at `c`.
    const float dx = std::cos(angle), dy = std::sin(angle);
    float t = std::numeric_limits<float>::infinity();
    if (dx > 1e-6f) t = std::min(t, (rect.xMax() - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, (rect.xMin() - c.x) / dx);
    if (dy > 1e-6f) t = std::min(t, (rect.yMax() - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, (rect.yMin() - c.y) / dy);
    if (!std::isfinite(t) || t < 0) t = 0;
    return Vector2(c.x + dx * t, c.y + dy * t);
}

} // namespace

Vertex MakeVertex(Vector3 position, Vector2 uv, Color colour) {
    Vertex v;
    v.x = position.x;
    v.y = position.y;
    v.z = position.z;
    v.u = uv.x;
    v.v = uv.y;
    v.r = colour.r;
    v.g = colour.g;
    v.b = colour.b;
    v.a = colour.a;
    return v;
}

// Corners go counter-clockwise from the bottom left, and both triangles share the bl-tr diagonal.
// With 8 vertices present the indices are 8, 9, 10 and 8, 10, 11.
void Geometry::AddQuad(const Vertex& bl, const Vertex& br, const Vertex& tr, const Vertex& tl) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {bl, br, tr, tl});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Every triangle starts at the first point, so the whole outline must be visible from it. Five
// points give three triangles; fewer than three points add nothing.
void Geometry::AddFan(const std::vector<Vertex>& polygon) {
    if (polygon.size() < 3) return;
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), polygon.begin(), polygon.end());
    for (std::uint32_t i = 1; i + 1 < polygon.size(); ++i) indices.insert(indices.end(), {base, base + i, base + i + 1});
}

void AddRectQuad(Geometry& out, Rect rect, Rect uv, Color colour) {
    const float x0 = rect.xMin(), y0 = rect.yMin(), x1 = rect.xMax(), y1 = rect.yMax();
    out.AddQuad(At(rect, uv, {x0, y0}, colour), At(rect, uv, {x1, y0}, colour), At(rect, uv, {x1, y1}, colour),
                At(rect, uv, {x0, y1}, colour));
}

void AddSliced(Geometry& out, Rect rect, Rect uv, Vector4 border, Vector4 uvBorder, Color colour, bool fillCenter) {
    // Borders that together exceed the rect shrink in proportion.
    float sx = border.x + border.z > rect.width && border.x + border.z > 0 ? rect.width / (border.x + border.z) : 1;
    float sy = border.y + border.w > rect.height && border.y + border.w > 0 ? rect.height / (border.y + border.w) : 1;
    // Border order is left, bottom, right, top. For width 30 with borders 20 and 40, sx is 0.5:
    // they become 10 and 20, and the middle column has no width left.
    const float xs[4] = {rect.xMin(), rect.xMin() + border.x * sx, rect.xMax() - border.z * sx, rect.xMax()};
    const float ys[4] = {rect.yMin(), rect.yMin() + border.y * sy, rect.yMax() - border.w * sy, rect.yMax()};
    // The uv borders are not shrunk with the others, so a squeezed border still shows its full
    // strip of the texture.
    const float us[4] = {uv.xMin(), uv.xMin() + uvBorder.x, uv.xMax() - uvBorder.z, uv.xMax()};
    const float vs[4] = {uv.yMin(), uv.yMin() + uvBorder.y, uv.yMax() - uvBorder.w, uv.yMax()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            // Columns and rows squeezed to nothing, or borders of size zero, add no degenerate
            // quads.
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            auto v = [&](int a, int b) { return MakeVertex(Vector3(xs[a], ys[b], 0), Vector2(us[a], vs[b]), colour); };
            out.AddQuad(v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1));
        }
}

void AddFilled(Geometry& out, Rect rect, Rect uv, Color colour, FillShape shape, int origin, float amount,
               bool clockwise) {
    // NaN must be replaced before the clamp, which would pass it on, and the test below would not
    // stop it. Infinity also counts as 0 and draws nothing.
    amount = std::clamp(std::isfinite(amount) ? amount : 0.0f, 0.0f, 1.0f);
    if (amount <= 0) return;
    if (shape == FillShape::Horizontal || shape == FillShape::Vertical) {
        Rect part = rect;
        if (shape == FillShape::Horizontal) {
            part.width = rect.width * amount;
            // Origin 1 keeps the far edge fixed; any other value fills from the near one. Width
            // 200 at x 0 with amount 0.25 becomes 150 to 200.
            if (origin == 1) part.x = rect.xMax() - part.width;
        } else {
            part.height = rect.height * amount;
            if (origin == 1) part.y = rect.yMax() - part.height;
        }
        // The uv is cut along with the rect, so the image is revealed rather than squeezed: that
        // 150 to 200 part of a 0 to 1 uv takes 0.75 to 1.
        AddRectQuad(out, part, Rect(UvAt(rect, uv, part.min()), Vector2(uv.width * part.width / std::max(rect.width, 1e-6f),
                                                                         uv.height * part.height / std::max(rect.height, 1e-6f))),
                    colour);
        return;
    }
    constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
    const float x0 = rect.xMin(), y0 = rect.yMin(), x1 = rect.xMax(), y1 = rect.yMax();
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    Vector2 centre;
    float lo = 0, range = 360;
    // Wraps any origin into 0 to 3, negatives included: -1 becomes 3 and 5 becomes 1.
    origin = ((origin % 4) + 4) % 4;
    switch (shape) {
    case FillShape::Radial90: {
        const Vector2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        // Must stay in step with `corners`: each entry is the angle, counter-clockwise from +x,
        // where the quarter facing into the rect begins. From the top left corner that is -90 to
        // 0.
        const float los[4] = {0, -90, 180, 90};
        centre = corners[origin];
        lo = los[origin];
        range = 90;
        break;
    }
    case FillShape::Radial180: {
        const Vector2 edges[4] = {{cx, y0}, {x0, cy}, {cx, y1}, {x1, cy}};
        const float los[4] = {0, -90, 180, 90};
        centre = edges[origin];
        lo = los[origin];
        range = 180;
        break;
    }
    default: {
        const float starts[4] = {-90, 0, 90, 180};
        centre = Vector2(cx, cy);
        lo = starts[origin];
        range = 360;
        break;
    }
    }
    // Clockwise turns towards smaller angles; a partial range starts at its far end then.
    float start = lo, direction = 1;
    if (clockwise) {
        direction = -1;
        // For the bottom left corner at amount 0.5, the start is 90 and the fill turns down to 45.
        // A full turn has no far end, so its start stays.
        if (range < 360) start = lo + range;
    }
    const float sweep = range * amount;
    std::vector<float> angles;
    constexpr int kSteps = 64; // per full turn
    // A sweep of 45 degrees takes 8 steps and so 9 angles, both ends included.
    const int steps = std::max(1, int(std::ceil(kSteps * sweep / 360.0f)));
    for (int i = 0; i <= steps; ++i) angles.push_back(sweep * float(i) / float(steps));
    // The rect's corners as seen from the centre, so the outline follows them exactly.
    for (Vector2 corner : {Vector2(x0, y0), Vector2(x1, y0), Vector2(x1, y1), Vector2(x0, y1)}) {
        const float dx = corner.x - centre.x, dy = corner.y - centre.y;
        // For Radial90 the centre is itself a corner, and has no direction from itself.
        if (std::abs(dx) < 1e-6f && std::abs(dy) < 1e-6f) continue;
        float a = std::atan2(dy, dx) / kDeg;
        // Degrees turned from the start in the fill's direction; adding 720 keeps fmod's input
        // positive. Corners exactly at either end are left out, as the steps already hold those
        // angles.
        float rel = std::fmod((a - start) * direction + 720.0f, 360.0f);
        if (rel > 0 && rel < sweep) angles.push_back(rel);
    }
    // Corner angles were appended last; the fan needs its outline in turning order.
    std::sort(angles.begin(), angles.end());
    std::vector<Vertex> polygon{At(rect, uv, centre, colour)};
    for (float rel : angles) polygon.push_back(At(rect, uv, Exit(rect, centre, (start + direction * rel) * kDeg), colour));
    if (direction < 0) std::reverse(polygon.begin() + 1, polygon.end()); // keep the fan counter-clockwise
    out.AddFan(polygon);
}

// Largest centred rect of the given width to height ratio: 200 by 100 at aspect 1 becomes 100 by
// 100, moved 50 along x. A NaN or non-positive aspect, or an empty rect, returns the rect
// unchanged.
Rect FitAspect(Rect rect, float aspect) {
    if (!(aspect > 0) || rect.height <= 0 || rect.width <= 0) return rect;
    Rect r = rect;
    if (rect.width / rect.height > aspect) {
        r.width = rect.height * aspect;
        r.x = rect.x + (rect.width - r.width) / 2;
    } else {
        r.height = rect.width / aspect;
        r.y = rect.y + (rect.height - r.height) / 2;
    }
    return r;
}

void AddLineStrip(Geometry& out, const std::vector<Vector3>& points, const std::vector<float>& widths,
                  const std::vector<Color>& colours, Vector3 viewer, Vector3 alignNormal) {
    const size_t n = points.size();
    if (n < 2 || widths.size() != n || colours.size() != n) return;
    std::vector<float> along(n, 0);
    // u follows distance, not point count: points at 0, 1 and 4 along a line get 0, 0.25 and 1.
    // When all points coincide the total becomes 1 to avoid dividing by zero.
    for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + Vector3::Distance(points[i], points[i - 1]);
    const float total = along.back() > 0 ? along.back() : 1;
    const bool aligned = alignNormal.sqrMagnitude() > 1e-12f;
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    for (size_t i = 0; i < n; ++i) {
        // Inner points take the direction between their two neighbours, so adjoining segments
        // share one edge at a bend; the end points use their single segment.
        const Vector3 tangent = (points[std::min(i + 1, n - 1)] - points[i == 0 ? 0 : i - 1]).normalized();
        const Vector3 facing = aligned ? alignNormal : (viewer - points[i]);
        Vector3 side = Vector3::Cross(tangent, facing).normalized() * (widths[i] * 0.5f);
        const float u = along[i] / total;
        out.vertices.push_back(MakeVertex(points[i] - side, Vector2(u, 0), colours[i]));
        out.vertices.push_back(MakeVertex(points[i] + side, Vector2(u, 1), colours[i]));
    }
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        // Each point owns two vertices, so segment i spans the four from base + 2i.
        const std::uint32_t a = base + 2 * i;
        out.indices.insert(out.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
}

// Measured in x and y only. Winding does not matter, and overlapping triangles count more than
// once.
float CoveredArea(const Geometry& geometry) {
    float area = 0;
    for (size_t i = 0; i + 2 < geometry.indices.size(); i += 3) {
        const Vertex& a = geometry.vertices[geometry.indices[i]];
        const Vertex& b = geometry.vertices[geometry.indices[i + 1]];
        const Vertex& c = geometry.vertices[geometry.indices[i + 2]];
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

void AddBillboard(Geometry& out, Vector3 centre, Vector3 halfRight, Vector3 halfUp, Color colour) {
    out.AddQuad(MakeVertex(centre - halfRight - halfUp, Vector2(0, 0), colour),
                MakeVertex(centre + halfRight - halfUp, Vector2(1, 0), colour),
                MakeVertex(centre + halfRight + halfUp, Vector2(1, 1), colour),
                MakeVertex(centre - halfRight + halfUp, Vector2(0, 1), colour));
}

Bounds TransformBounds(const Bounds& local, const Matrix4x4& model) {
    const Vector3 c = model.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    // Each world half size is the sum of the local half sizes along the matrix's row.
    const Vector3 extents(std::fabs(model.m00) * e.x + std::fabs(model.m01) * e.y + std::fabs(model.m02) * e.z,
                          std::fabs(model.m10) * e.x + std::fabs(model.m11) * e.y + std::fabs(model.m12) * e.z,
                          std::fabs(model.m20) * e.x + std::fabs(model.m21) * e.y + std::fabs(model.m22) * e.z);
    Bounds out;
    out.center = c;
    out.extents = extents;
    return out;
}

// `m` must take the box's own space to clip space. False means the box lies wholly outside one
// plane; true is no proof of visibility, since a box near a corner of the volume can be outside
// without being behind any single plane.
bool MayBeVisible(const Matrix4x4& m, const Bounds& box) {
    const Vector4 r0(m.m00, m.m01, m.m02, m.m03), r1(m.m10, m.m11, m.m12, m.m13), r2(m.m20, m.m21, m.m22, m.m23),
        r3(m.m30, m.m31, m.m32, m.m33);
    // The six planes of the clip volume: w + x, w - x, w + y, w - y, w + z, w - z >= 0.
    const Vector4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    const Vector3 c = box.center, e = box.extents;
    for (const Vector4& p : planes) {
        const float distance = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
        const float reach = std::fabs(p.x) * e.x + std::fabs(p.y) * e.y + std::fabs(p.z) * e.z;
        // The sum is the plane's highest value anywhere in the box. Only its sign counts, so the
        // planes need no normalizing.
        if (distance + reach < 0) return false;
    }
    return true;
}

} // namespace engine::gl
