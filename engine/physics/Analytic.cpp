/*
 * Computes closest points, distances and ray hits for spheres, capsules, boxes and triangles.
 * SegmentDistance and InflatedRay pick the method by shape kind and work in the shape's own frame,
 * with its centre at the origin and capsules and boxes along the axes. MeshSegmentContacts lets
 * Bullet walk a mesh and measures each triangle it reports with SegmentTriangleDistance, which
 * builds on the closest-point helpers. No state is kept between calls, and ray directions must
 * have unit length.
 */
#include "engine/physics/Analytic.h"

#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {
namespace {

Vector3 ClosestOnSegment(Vector3 a, Vector3 b, Vector3 p, float& t) {
    Vector3 ab = b - a;
    float len2 = Vector3::Dot(ab, ab);
    // A segment of zero length gives t = 0, so the result is a and nothing is divided by zero.
    t = len2 > 0 ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

// Closest points of segments p1q1 and p2q2 (real-time collision detection, 5.1.9).
void ClosestSegments(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, Vector3& c1, Vector3& c2) {
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
    float s = 0, t = 0;
    constexpr float eps = 1e-12f;
    // The lengths are squared, so a segment shorter than about 1e-6 is treated as a point.
    if (a <= eps && e <= eps) {
        c1 = p1;
        c2 = p2;
        return;
    }
    if (a <= eps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = Vector3::Dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = Vector3::Dot(d1, d2), denom = a * e - b * b;
            // Solves for the closest point of the two infinite lines, limited to the first
            // segment. For parallel segments denom is about 0 and any s would do, so the start is
            // taken and t follows from it.
            s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When t leaves its segment it is clamped, and s has to be solved again for that end
            // point. For (0,0,0)-(2,0,0) and (3,1,0)-(3,5,0), s = 1.5 becomes 1 and t = -0.25
            // becomes 0; s comes out as 1 again, giving the points (2,0,0) and (3,1,0).
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

// The closest point of a box with half extents h; a point inside comes back unchanged.
Vector3 ClampToBox(Vector3 p, Vector3 h) { return Vector3::Min(Vector3::Max(p, -h), h); }

// Ray against a sphere; the first crossing of its surface from outside.
bool RaySphere(Vector3 o, Vector3 d, Vector3 c, float r, float& t) {
    Vector3 m = o - c;
    // The quadratic is t*t + 2*b*t + cc = 0, which holds only for a unit d. From (-5,0,0) along +x
    // against radius 1 at the origin, b = -5, cc = 24 and disc = 1, so t = 4.
    float b = Vector3::Dot(m, d), cc = Vector3::Dot(m, m) - r * r;
    if (cc > 0 && b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    // From inside the sphere the smaller root is negative, so there is no hit.
    return t >= 0;
}

// Ray against the capsule around segment ab.
bool RayCapsule(Vector3 o, Vector3 d, Vector3 a, Vector3 b, float r, float& t, Vector3& n) {
    float best = Mathf::Infinity;
    Vector3 axis = b - a;
    float len = axis.magnitude();
    if (len > 1e-7f) {
        Vector3 u = axis / len;
        Vector3 m = o - a;
        // Removing the part along the axis turns the side wall into a circle test in the plane
        // across it. A ray parallel to the axis leaves qa near 0 and can only meet the end
        // spheres.
        Vector3 dp = d - u * Vector3::Dot(d, u), mp = m - u * Vector3::Dot(m, u);
        float qa = Vector3::Dot(dp, dp);
        if (qa > 1e-12f) {
            float qb = 2 * Vector3::Dot(mp, dp), qc = Vector3::Dot(mp, mp) - r * r;
            float disc = qb * qb - 4 * qa * qc;
            if (disc >= 0) {
                float tc = (-qb - std::sqrt(disc)) / (2 * qa);
                float s = Vector3::Dot(m + d * tc, u);
                // The wall counts only between the two ends; s is the distance along the axis from
                // a.
                if (tc >= 0 && s >= 0 && s <= len) {
                    best = tc;
                    n = (mp + dp * tc).normalized();
                }
            }
        }
    }
    for (Vector3 c : {a, b}) {
        float ts;
        if (RaySphere(o, d, c, r, ts) && ts < best) {
            best = ts;
            n = (o + d * ts - c).normalized();
        }
    }
    if (best == Mathf::Infinity) return false;
    t = best;
    return true;
}

// Ray against the box with half extents h grown by r (rounded edges and corners).
bool RayRoundedBox(Vector3 o, Vector3 d, Vector3 h, float r, float& t, Vector3& n) {
    Vector3 e = h + Vector3::one * r;
    float tmin = 0, tmax = Mathf::Infinity;
    int axis = -1;
    // Slab test: tmin is the latest entry and tmax the earliest exit over the three axes, and axis
    // remembers which face was entered last. It stays -1 if the ray starts inside the grown box.
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -e[i] || o[i] > e[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-e[i] - o[i]) * inv, t2 = (e[i] - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    int outside = 0;
    if (axis < 0) {
        // Starting inside the grown box: inside the rounded one too, or in a corner gap of it.
        if ((o - ClampToBox(o, h)).sqrMagnitude() <= r * r) return false;
        // Forces the edge test below, as there is no entry face whose normal could be used.
        outside = 2;
    } else {
        Vector3 p = o + d * tmin;
        for (int i = 0; i < 3; ++i)
            if (std::fabs(p[i]) > h[i]) ++outside;
    }
    // Beyond h on at most one axis, the entry point lies on a flat face and the slab result is
    // exact. With h = (1,1,1) and r = 0.5, a ray from (-5,0,0) along +x hits at 3.5. Starting at y
    // = 1.4 it enters beyond h on two axes, and the rounded edge is met at 3.7 instead.
    if (outside <= 1 || r <= 0) {
        t = tmin;
        n = Vector3::zero;
        n[axis] = d[axis] < 0 ? 1.0f : -1.0f;
        return true;
    }
    // Edge or corner region: the capsules around the box's edges there.
    float best = Mathf::Infinity;
    // Three directions with four sign pairs each give the twelve edges. The end spheres of their
    // capsules also form the rounded corners, so the nearest hit is the answer.
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3, k = (i + 2) % 3;
        for (float sj : {-1.0f, 1.0f})
            for (float sk : {-1.0f, 1.0f}) {
                Vector3 a, b;
                a[i] = -h[i];
                b[i] = h[i];
                a[j] = b[j] = sj * h[j];
                a[k] = b[k] = sk * h[k];
                float tc;
                Vector3 nc;
                if (RayCapsule(o, d, a, b, r, tc, nc) && tc < best) {
                    best = tc;
                    n = nc;
                }
            }
    }
    if (best == Mathf::Infinity) return false;
    t = best;
    return true;
}


// Receives triangles from Bullet and keeps those within reach of the segment ab. It appends to the
// caller's vector by reference, so that vector must outlive the walk.
struct TriangleGather final : btTriangleCallback {
    TriangleGather(Vector3 a_, Vector3 b_, float reach_, std::vector<TriangleContact>& out_)
        : a(a_), b(b_), reach(reach_), out(out_) {}
    void processTriangle(btVector3* t, int, int) override {
        TriangleContact c;
        c.distance = SegmentTriangleDistance(a, b, FromBt(t[0]), FromBt(t[1]), FromBt(t[2]), c.onTriangle, c.onSegment);
        // Bullet selects by bounding box, so a reported triangle can still be farther away than
        // reach.
        if (c.distance <= reach) out.push_back(c);
    }
    Vector3 a, b;
    float reach;
    std::vector<TriangleContact>& out;
};

} // namespace

// Finds which part of the triangle p projects to, testing corners and edges before the interior.
// The d values are projections onto ab and ac; va, vb and vc are the unscaled weights of the
// corners. For a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,1,5) they are 128, 64 and 64, so b
// and c weigh 1/4 each and the result is (1,1,0).
Vector3 ClosestOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    Vector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    Vector3 bp = p - b;
    float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vector3 cp = p - c;
    float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = va + vb + vc;
    if (denom == 0) return a;
    return a + ab * (vb / denom) + ac * (vc / denom);
}

float SegmentTriangleDistance(Vector3 a, Vector3 b, Vector3 p, Vector3 q, Vector3 r, Vector3& onTriangle,
                              Vector3& onSegment) {
    // Crossing the triangle's plane inside the triangle: they touch.
    Vector3 n = Vector3::Cross(q - p, r - p);
    float da = Vector3::Dot(a - p, n), db = Vector3::Dot(b - p, n);
    // da != db leaves out a segment parallel to the plane and keeps the division valid. With da =
    // 3 and db = -1 the crossing lies 3/4 of the way from a to b.
    if (n.sqrMagnitude() > 0 && da * db <= 0 && da != db) {
        Vector3 x = a + (b - a) * (da / (da - db));
        Vector3 onTri = ClosestOnTriangle(x, p, q, r);
        // The crossing is inside the triangle exactly when its closest triangle point is itself,
        // up to about 1e-6.
        if ((onTri - x).sqrMagnitude() < 1e-12f) {
            onTriangle = onSegment = x;
            return 0;
        }
    }
    float best = Mathf::Infinity;
    auto take = [&](Vector3 s, Vector3 t) {
        float d = (s - t).sqrMagnitude();
        if (d < best) {
            best = d;
            onSegment = s;
            onTriangle = t;
        }
    };
    // Without a crossing, the closest pair involves an end of the segment or an edge of the
    // triangle, so these five candidates suffice. Squared distances are compared and the root is
    // taken once at the end.
    take(a, ClosestOnTriangle(a, p, q, r));
    take(b, ClosestOnTriangle(b, p, q, r));
    Vector3 edges[3][2] = {{p, q}, {q, r}, {r, p}};
    for (auto& e : edges) {
        Vector3 s, t;
        ClosestSegments(a, b, e[0], e[1], s, t);
        take(s, t);
    }
    return std::sqrt(best);
}

void MeshSegmentContacts(const btCollisionShape* meshShape, Vector3 a, Vector3 b, float reach,
                         std::vector<TriangleContact>& out) {
    // The cast is unchecked: the shape must be a concave Bullet shape, with a and b in its local
    // space. Results are added to out without clearing it.
    auto* concave = static_cast<const btConcaveShape*>(meshShape);
    TriangleGather gather(a, b, reach, out);
    Vector3 grow = Vector3::one * reach;
    concave->processAllTriangles(&gather, ToBt(Vector3::Min(a, b) - grow), ToBt(Vector3::Max(a, b) + grow));
}

float SegmentDistance(const ScaledGeometry& g, Vector3 a, Vector3 b, Vector3& onShape, Vector3& onSegment) {
    switch (g.kind) {
    case ColliderShape::Kind::Sphere: {
        float t;
        onSegment = ClosestOnSegment(a, b, Vector3::zero, t);
        float d = onSegment.magnitude();
        // Inside the sphere both points coincide and the distance is 0. Outside, the point is
        // pulled back to the surface: at d = 3 with radius 1 it is scaled by 1/3 and the distance
        // is 2.
        onShape = d > g.radius ? onSegment * (g.radius / d) : onSegment;
        return std::max(0.0f, d - g.radius);
    }
    case ColliderShape::Kind::Capsule: {
        Vector3 axis;
        axis[g.axis] = g.halfSegment;
        Vector3 onCore;
        ClosestSegments(a, b, axis, -axis, onSegment, onCore);
        Vector3 off = onSegment - onCore;
        float d = off.magnitude();
        onShape = d > g.radius ? onCore + off * (g.radius / d) : onSegment;
        return std::max(0.0f, d - g.radius);
    }
    case ColliderShape::Kind::Box: {
        // The squared distance to a box is convex along the segment: golden-section search.
        auto dist2 = [&](float t) {
            Vector3 p = a + (b - a) * t;
            return (p - ClampToBox(p, g.halfExtents)).sqrMagnitude();
        };
        float lo = 0, hi = 1;
        if ((b - a).sqrMagnitude() > 0) {
            constexpr float phi = 0.618034f;
            float x1 = hi - phi * (hi - lo), x2 = lo + phi * (hi - lo);
            float f1 = dist2(x1), f2 = dist2(x2);
            // Each pass keeps about 0.618 of the interval and reuses one of the two samples, so it
            // needs one new evaluation. Reaching 1e-7 takes about 34 passes, within the limit of
            // 40.
            for (int i = 0; i < 40 && hi - lo > 1e-7f; ++i) {
                if (f1 <= f2) {
                    hi = x2;
                    x2 = x1;
                    f2 = f1;
                    x1 = hi - phi * (hi - lo);
                    f1 = dist2(x1);
                } else {
                    lo = x1;
                    x1 = x2;
                    f1 = f2;
                    x2 = lo + phi * (hi - lo);
                    f2 = dist2(x2);
                }
            }
        }
        float t = (lo + hi) * 0.5f;
        // The search only closes in on an end without landing on it, so both ends are tried
        // exactly.
        for (float end : {0.0f, 1.0f})
            if (dist2(end) < dist2(t)) t = end;
        onSegment = a + (b - a) * t;
        onShape = ClampToBox(onSegment, g.halfExtents);
        return (onSegment - onShape).magnitude();
    }
    default:
        onShape = onSegment = a;
        return Mathf::Infinity;
    }
}

// A ray against the shape grown by inflate, which equals moving a sphere of that radius along the
// ray.
bool InflatedRay(const ScaledGeometry& g, float inflate, Vector3 o, Vector3 d, float maxDistance, float& distance,
                 Vector3& normal) {
    float t = 0;
    bool hit = false;
    switch (g.kind) {
    case ColliderShape::Kind::Sphere:
        hit = RaySphere(o, d, Vector3::zero, g.radius + inflate, t);
        if (hit) normal = (o + d * t).normalized();
        break;
    case ColliderShape::Kind::Capsule: {
        Vector3 axis;
        axis[g.axis] = g.halfSegment;
        hit = RayCapsule(o, d, axis, -axis, g.radius + inflate, t, normal);
        break;
    }
    case ColliderShape::Kind::Box: hit = RayRoundedBox(o, d, g.halfExtents, inflate, t, normal); break;
    default: return false;
    }
    // On a miss distance keeps its old value, but normal may already be overwritten by a hit
    // beyond maxDistance. Read it only after a true result.
    if (!hit || t > maxDistance) return false;
    distance = t;
    return true;
}

} // namespace engine::physics
