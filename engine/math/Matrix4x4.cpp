/*
 * Provides element access, transform builders, products, the inverse and text output for a 4x4
 * float matrix. Indexed access goes through a flat view of the sixteen members, laid out column by
 * column, while the builders name the cells directly. The determinant and the inverse share one
 * double-precision routine, and results are returned as new matrices, so only the setters and the
 * reference-returning operators change an existing one.
 */
#include "engine/math/Matrix4x4.h"

#include "engine/base/Exceptions.h"
#include "engine/text/FormatNumber.h"

#include <cmath>

namespace engine {

namespace {
// Treats the members as one array starting at m00, so the struct must keep its sixteen floats
// declared column by column.
float* Cells(Matrix4x4& m) { return &m.m00; }
const float* Cells(const Matrix4x4& m) { return &m.m00; }
// Row 1, column 2 gives 1 + 2 * 4 = 9, the slot of m12. Both indices are checked separately
// because row 5, column 0 would otherwise land quietly on m11.
int CellIndex(int row, int column) {
    if (row < 0 || row > 3 || column < 0 || column > 3) throw IndexOutOfRangeException("Invalid matrix index!");
    return row + column * 4;
}
} // namespace

float Matrix4x4::operator()(int row, int column) const { return Cells(*this)[CellIndex(row, column)]; }
float& Matrix4x4::operator()(int row, int column) { return Cells(*this)[CellIndex(row, column)]; }
float Matrix4x4::operator[](int index) const {
    if (index < 0 || index > 15) throw IndexOutOfRangeException("Invalid matrix index!");
    return Cells(*this)[index];
}
float& Matrix4x4::operator[](int index) {
    if (index < 0 || index > 15) throw IndexOutOfRangeException("Invalid matrix index!");
    return Cells(*this)[index];
}

Vector4 Matrix4x4::GetColumn(int i) const { return {(*this)(0, i), (*this)(1, i), (*this)(2, i), (*this)(3, i)}; }
Vector4 Matrix4x4::GetRow(int i) const { return {(*this)(i, 0), (*this)(i, 1), (*this)(i, 2), (*this)(i, 3)}; }
// A bad column index throws on the first assignment, before any cell has changed.
void Matrix4x4::SetColumn(int i, Vector4 c) {
    (*this)(0, i) = c.x; (*this)(1, i) = c.y; (*this)(2, i) = c.z; (*this)(3, i) = c.w;
}
void Matrix4x4::SetRow(int i, Vector4 r) {
    (*this)(i, 0) = r.x; (*this)(i, 1) = r.y; (*this)(i, 2) = r.z; (*this)(i, 3) = r.w;
}

// Expects a unit quaternion, since the length is not corrected here. A quarter turn about y, (0,
// 0.7071, 0, 0.7071), gives yy = 1 and wy = 1, so the third column becomes (1, 0, 0): +Z turns
// onto +X.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
    float x = q.x * 2, y = q.y * 2, z = q.z * 2;
    float xx = q.x * x, yy = q.y * y, zz = q.z * z;
    float xy = q.x * y, xz = q.x * z, yz = q.y * z;
    float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    Matrix4x4 m;
    m.m00 = 1 - (yy + zz); m.m10 = xy + wz;       m.m20 = xz - wy;
    m.m01 = xy - wz;       m.m11 = 1 - (xx + zz); m.m21 = yz + wx;
    m.m02 = xz + wy;       m.m12 = yz - wx;       m.m22 = 1 - (xx + yy);
    m.m33 = 1;
    return m;
}

Matrix4x4 Matrix4x4::Translate(Vector3 v) {
    Matrix4x4 m = identity;
    m.m03 = v.x; m.m13 = v.y; m.m23 = v.z;
    return m;
}

Matrix4x4 Matrix4x4::Scale(Vector3 v) {
    Matrix4x4 m;
    m.m00 = v.x; m.m11 = v.y; m.m22 = v.z; m.m33 = 1;
    return m;
}

// Gives the same result as Translate * Rotate * Scale without the two matrix products.
Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    Matrix4x4 m = Rotate(rotation);
    // Each column is the image of one axis, so multiplying whole columns applies the scale before
    // the rotation; multiplying rows would apply it afterwards.
    m.m00 *= scale.x; m.m10 *= scale.x; m.m20 *= scale.x;
    m.m01 *= scale.y; m.m11 *= scale.y; m.m21 *= scale.y;
    m.m02 *= scale.z; m.m12 *= scale.z; m.m22 *= scale.z;
    m.m03 = position.x; m.m13 = position.y; m.m23 = position.z;
    return m;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    Vector3 r = MultiplyPoint3x4(p);
    // An affine matrix has the bottom row 0, 0, 0, 1, which makes w = 1 and leaves the
    // MultiplyPoint3x4 result unchanged.
    float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
    return r / w;
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t(r, c) = (*this)(c, r);
    return t;
}

namespace {
// Cofactor expansion in double precision; returns the determinant and fills the adjugate.
double Adjugate(const Matrix4x4& m, double adj[16]) {
    // Widening to double first keeps each product of two cells exact, which matters where the
    // minors subtract nearly equal values.
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = m[i]; // column-major: a[r + 4c]
    auto at = [&](int r, int c) { return a[r + 4 * c]; };
    // 2x2 minors of the two lower and two upper rows.
    double s0 = at(0, 0) * at(1, 1) - at(1, 0) * at(0, 1);
    double s1 = at(0, 0) * at(1, 2) - at(1, 0) * at(0, 2);
    double s2 = at(0, 0) * at(1, 3) - at(1, 0) * at(0, 3);
    double s3 = at(0, 1) * at(1, 2) - at(1, 1) * at(0, 2);
    double s4 = at(0, 1) * at(1, 3) - at(1, 1) * at(0, 3);
    double s5 = at(0, 2) * at(1, 3) - at(1, 2) * at(0, 3);
    // These use the same column pairs as s0..s5 but on rows 2 and 3, so s(k) and c(5-k) together
    // cover all four columns.
    double c5 = at(2, 2) * at(3, 3) - at(3, 2) * at(2, 3);
    double c4 = at(2, 1) * at(3, 3) - at(3, 1) * at(2, 3);
    double c3 = at(2, 1) * at(3, 2) - at(3, 1) * at(2, 2);
    double c2 = at(2, 0) * at(3, 3) - at(3, 0) * at(2, 3);
    double c1 = at(2, 0) * at(3, 2) - at(3, 0) * at(2, 2);
    double c0 = at(2, 0) * at(3, 1) - at(3, 0) * at(2, 1);
    // Each upper minor is paired with its complementary lower one. For a diagonal of 2, 3, 4, 5,
    // s0 = 6 and c5 = 20 are the only non-zero minors, giving 120.
    double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // determinant() passes null and skips the cofactors.
    if (adj) {
        // Writes in the matrix's own column order, already transposed, so inverse() can divide
        // index by index.
        auto set = [&](int r, int c, double v) { adj[r + 4 * c] = v; };
        set(0, 0, at(1, 1) * c5 - at(1, 2) * c4 + at(1, 3) * c3);
        set(0, 1, -at(0, 1) * c5 + at(0, 2) * c4 - at(0, 3) * c3);
        set(0, 2, at(3, 1) * s5 - at(3, 2) * s4 + at(3, 3) * s3);
        set(0, 3, -at(2, 1) * s5 + at(2, 2) * s4 - at(2, 3) * s3);
        set(1, 0, -at(1, 0) * c5 + at(1, 2) * c2 - at(1, 3) * c1);
        set(1, 1, at(0, 0) * c5 - at(0, 2) * c2 + at(0, 3) * c1);
        set(1, 2, -at(3, 0) * s5 + at(3, 2) * s2 - at(3, 3) * s1);
        set(1, 3, at(2, 0) * s5 - at(2, 2) * s2 + at(2, 3) * s1);
        set(2, 0, at(1, 0) * c4 - at(1, 1) * c2 + at(1, 3) * c0);
        set(2, 1, -at(0, 0) * c4 + at(0, 1) * c2 - at(0, 3) * c0);
        set(2, 2, at(3, 0) * s4 - at(3, 1) * s2 + at(3, 3) * s0);
        set(2, 3, -at(2, 0) * s4 + at(2, 1) * s2 - at(2, 3) * s0);
        set(3, 0, -at(1, 0) * c3 + at(1, 1) * c1 - at(1, 2) * c0);
        set(3, 1, at(0, 0) * c3 - at(0, 1) * c1 + at(0, 2) * c0);
        set(3, 2, -at(3, 0) * s3 + at(3, 1) * s1 - at(3, 2) * s0);
        set(3, 3, at(2, 0) * s3 - at(2, 1) * s1 + at(2, 2) * s0);
    }
    return det;
}
} // namespace

float Matrix4x4::determinant() const { return float(Adjugate(*this, nullptr)); }

Matrix4x4 Matrix4x4::inverse() const {
    double adj[16];
    double det = Adjugate(*this, adj);
    // The test is for exact zero, so a nearly singular matrix is still inverted and may get very
    // large cells. NaN or infinite cells make det non-finite and also end here.
    if (det == 0 || !std::isfinite(det)) return zero;
    Matrix4x4 out;
    for (int i = 0; i < 16; ++i) out[i] = float(adj[i] / det);
    return out;
}

// Applies b first, then a, when the product transforms a column vector.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
    return out;
}

// Keeps w without dividing by it; v.w = 0 leaves the translation out.
Vector4 operator*(const Matrix4x4& m, Vector4 v) {
    return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
            m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
            m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
            m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

// Any tolerance comes from Vector4's own comparison, and isIdentity() inherits it.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 4; ++i)
        if (!(a.GetColumn(i) == b.GetColumn(i))) return false;
    return true;
}

std::string Matrix4x4::ToString() const { return ToString("F5"); }
std::string Matrix4x4::ToString(std::string_view format) const {
    // An empty format prints the same text as the overload without arguments.
    if (format.empty()) format = "F5";
    const auto& info = NumberFormatInfo::InvariantInfo();
    std::string out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out += engine::ToString((*this)(r, c), format, info);
            out += c < 3 ? '\t' : '\n';
        }
    }
    return out;
}

} // namespace engine
