#pragma once
// The geometry the drawing passes send to the GPU, built on the CPU without GL: one vertex
// format for the world and the UI, and the shapes that have no mesh of their own (image
// quads, nine-slices and fills, line strips, sprite quads). Positions are in the space the
// caller names; UVs are texture coordinates (0..1, origin bottom left).
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <cstdint>
#include <vector>

namespace engine::gl {

struct Vertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
    float r = 1, g = 1, b = 1, a = 1;
};

struct Geometry {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Two triangles over four corners given counter-clockwise from the bottom left.
    void AddQuad(const Vertex& bl, const Vertex& br, const Vertex& tr, const Vertex& tl);
    // A convex polygon as a fan from its first vertex.
    void AddFan(const std::vector<Vertex>& polygon);
};

Vertex MakeVertex(Vector3 position, Vector2 uv, Color colour);

// A rect filled with `uv` (the part of the texture it shows), as a quad in the rect's plane (z 0).
void AddRectQuad(Geometry& out, Rect rect, Rect uv, Color colour);

// Nine pieces: the corners keep their size, the edges stretch along one axis, the centre
// along both. `border` and `uvBorder` are left, bottom, right, top (units of the rect, and
// of the texture's 0..1). Borders wider than the rect shrink to fit it. Without
// `fillCenter` the middle piece is left out.
void AddSliced(Geometry& out, Rect rect, Rect uv, Vector4 border, Vector4 uvBorder, Color colour, bool fillCenter);

enum class FillShape { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// The part `amount` (0..1) of a rect shown by a fill. Horizontal origins: 0 left, 1 right;
// vertical: 0 bottom, 1 top; radial 90 the corner it turns about (0 bottom left, 1 top left,
// 2 top right, 3 bottom right); radial 180 the edge (0 bottom, 1 left, 2 top, 3 right);
// radial 360 where it starts (0 bottom, 1 right, 2 top, 3 left). UVs follow the position.
void AddFilled(Geometry& out, Rect rect, Rect uv, Color colour, FillShape shape, int origin, float amount,
               bool clockwise);

// The largest rect of `aspect` (width / height) centred in `rect`.
Rect FitAspect(Rect rect, float aspect);

// A strip along `points` facing `viewer` (world space; each segment turns its flat side
// towards it), `widths` and `colours` one per point, u running 0..1 along the length.
// `alignNormal` non-zero makes the strip lie across that axis instead (transform z).
void AddLineStrip(Geometry& out, const std::vector<Vector3>& points, const std::vector<float>& widths,
                  const std::vector<Color>& colours, Vector3 viewer, Vector3 alignNormal);

// A quad about `centre` spanning `halfRight` and `halfUp` each way (a particle), the whole
// texture on it, u along the right and v along the up axis.
void AddBillboard(Geometry& out, Vector3 centre, Vector3 halfRight, Vector3 halfUp, Color colour);

// The world box around a local box carried by `model` (its corners, boxed again).
Bounds TransformBounds(const Bounds& local, const Matrix4x4& model);

// Whether any of `box` may be inside the clip volume of `viewProjection` (clip space
// -w..w on every axis). Conservative: a box near a frustum corner may pass while outside.
bool MayBeVisible(const Matrix4x4& viewProjection, const Bounds& box);

// The area a polygon's triangles cover (for checks of fills and slices).
float CoveredArea(const Geometry& geometry);

} // namespace engine::gl
