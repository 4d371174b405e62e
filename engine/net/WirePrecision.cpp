/*
 * Converts a property's words between exact float bits and the compact image that travels. The
 * builder calls check and record fields; Encode copies every word and then overwrites the fields'
 * words with step counts or a packed rotation, and Decode undoes this from the same field list.
 * The image carries no steps, bounds or bit counts, so both ends must be built with identical
 * fields.
 */
#include "engine/net/WirePrecision.h"

#include "engine/base/Exceptions.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine::net {

namespace {

float F(std::uint32_t w) { return std::bit_cast<float>(w); }
std::uint32_t W(float f) { return std::bit_cast<std::uint32_t>(f); }

// Steps are counted from 0 (not from `min`), so values on the step grid, whole numbers
// among them, come back as they went; the count goes zigzag (0, -1, 1, -2, ...) so values
// near the origin, where a ship is built, take the fewest bytes on the wire.
std::uint32_t Quantise(float v, float min, float max, float step) {
    // The bounds are rounded inward to whole steps: with step 0.25 and min -1.1 the lowest count
    // is -4, which decodes to -1.0.
    double first = std::ceil(static_cast<double>(min) / step);
    double last = std::floor(static_cast<double>(max) / step);
    // NaN would pass through the clamp and make the integer cast undefined, so it goes as the
    // lowest step.
    double q = std::isnan(v) ? first : std::round(static_cast<double>(v) / step);
    auto steps = static_cast<std::int64_t>(std::clamp(q, first, last));
    // Doubles the count and flips every bit of a negative one: 3 becomes 6, -3 becomes 5.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(steps) << 1) ^ static_cast<std::uint64_t>(steps >> 63));
}
float Dequantise(std::uint32_t image, float min, float max, float step) {
    double first = std::ceil(static_cast<double>(min) / step);
    double last = std::floor(static_cast<double>(max) / step);
    // The low bit carries the sign: 5 gives 2 ^ -1, which is -3.
    auto steps = static_cast<std::int64_t>(image >> 1) ^ -static_cast<std::int64_t>(image & 1);
    return static_cast<float>(std::clamp(static_cast<double>(steps), first, last) * step);
}

// In a unit quaternion only the largest component can exceed this magnitude, so the three that are
// sent span just this range.
constexpr float kHalfSqrt2 = 0.70710678f;

// The three smaller components go after the two bits naming the largest, w and y first:
// a rotation about the vertical (an upright ape turning) then has its only non-zero one
// lowest, and with the components zigzag the word takes two bytes on the wire.
constexpr int kSlotOrder[4] = {3, 1, 0, 2};

std::uint32_t ZigZag32(std::int32_t v) { return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31); }
std::int32_t UnZigZag32(std::uint32_t v) { return static_cast<std::int32_t>(v >> 1) ^ -static_cast<std::int32_t>(v & 1); }

std::uint32_t PackRotation(const std::uint32_t* w, int bits) {
    float c[4] = {F(w[0]), F(w[1]), F(w[2]), F(w[3])};
    float len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + c[3] * c[3]);
    // The negated comparison also catches a NaN length.
    if (!(len > 1e-12f) || !std::isfinite(len)) { // not a rotation: sent as the identity
        c[0] = c[1] = c[2] = 0;
        c[3] = len = 1;
    }
    int largest = 0;
    for (int i = 0; i < 4; ++i) {
        c[i] /= len;
        // Components before i are already divided by len, so both sides are compared at the same
        // scale.
        if (std::fabs(c[i]) > std::fabs(c[largest])) largest = i;
    }
    // A quaternion and its negation are the same rotation. Making the largest component positive
    // lets UnpackRotation take the positive root without a sign bit.
    float sign = c[largest] < 0 ? -1.0f : 1.0f;
    const int half = (1 << (bits - 1)) - 1;
    std::uint32_t packed = static_cast<std::uint32_t>(largest);
    int shift = 2;
    for (int i : kSlotOrder) {
        if (i == largest) continue;
        float v = std::clamp(c[i] * sign, -kHalfSqrt2, kHalfSqrt2);
        // With 10 bits half is 511. A 60 degree turn about y has y = 0.5 and w = 0.866: w is left
        // out, y rounds to 361, zigzags to 722, and the word is 722 << 2 | 3 = 2891.
        auto q = static_cast<std::int32_t>(std::lround(v / kHalfSqrt2 * static_cast<float>(half)));
        packed |= ZigZag32(std::clamp(q, -half, half)) << shift;
        shift += bits;
    }
    return packed;
}

void UnpackRotation(std::uint32_t packed, int bits, std::uint32_t* w) {
    const std::uint32_t mask = (1u << bits) - 1;
    const int half = (1 << (bits - 1)) - 1;
    int largest = static_cast<int>(packed & 3u);
    float c[4] = {};
    float sum = 0;
    int shift = 2;
    for (int i : kSlotOrder) {
        if (i == largest) continue;
        // At 10 bits the pattern 1023 reads as -512, one beyond what PackRotation writes, so it is
        // clamped to -511.
        std::int32_t q = std::clamp(UnZigZag32((packed >> shift) & mask), -half, half);
        c[i] = static_cast<float>(q) / static_cast<float>(half) * kHalfSqrt2;
        sum += c[i] * c[i];
        shift += bits;
    }
    // The omitted component follows from unit length. If the other three already sum past 1 it
    // becomes 0, and the division below normalises the result.
    c[largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
    float len = std::sqrt(sum + c[largest] * c[largest]);
    for (int i = 0; i < 4; ++i) w[i] = W(c[i] / len);
}

} // namespace

// The comparisons are negated so that a NaN step or bound is refused too.
WirePrecision& WirePrecision::Position(int word, PositionPrecision p) {
    if (word < 0 || !(p.step > 0) || !(p.min.x < p.max.x && p.min.y < p.max.y && p.min.z < p.max.z))
        throw ArgumentException("A position precision needs a positive step and bounds with min below max.", "p");
    // Zigzag doubles the count, so a magnitude up to 2147483646 still fits in 32 bits.
    for (int axis = 0; axis < 3; ++axis)
        if (std::max(std::fabs(static_cast<double>(p.max[axis])), std::fabs(static_cast<double>(p.min[axis]))) / p.step > 2147483646.0)
            throw ArgumentException("The bounds hold too many steps for one word.", "p");
    fields_.push_back(Field{Kind::Vector, word, p});
    return *this;
}

WirePrecision& WirePrecision::Rotation(int word, RotationPrecision r) {
    if (word < 0 || r.bits < 2 || r.bits > 10) throw ArgumentException("A rotation takes 2 to 10 bits per component.", "r");
    Field f{Kind::Rotation, word, {}};
    f.bits = r.bits;
    fields_.push_back(f);
    return *this;
}

WirePrecision& WirePrecision::Scalar(int word, float step, float min, float max) {
    // A scalar keeps its range in the vector bounds; Encode and Decode read just the x of them.
    PositionPrecision range{step, Vector3(min, min, min), Vector3(max, max, max)};
    if (word < 0 || !(step > 0) || !(min < max) ||
        std::max(std::fabs(static_cast<double>(max)), std::fabs(static_cast<double>(min))) / step > 2147483646.0)
        throw ArgumentException("A scalar precision needs a positive step and bounds within 2^31 steps of 0.", "step");
    fields_.push_back(Field{Kind::Scalar, word, range});
    return *this;
}

int WirePrecision::WordsUsed() const {
    int used = 0;
    // The furthest end of the fields counts, not their sum: a lone rotation at word 3 gives 7.
    for (const auto& f : fields_) used = std::max(used, f.word + (f.kind == Kind::Vector ? 3 : f.kind == Kind::Rotation ? 4 : 1));
    return used;
}

// The count must be at least WordsUsed(), because the fields are written without checking against
// it.
void WirePrecision::Encode(const std::uint32_t* words, std::uint32_t* image, int count) const {
    std::copy(words, words + count, image);
    for (const auto& f : fields_) {
        switch (f.kind) {
        case Kind::Vector:
            for (int a = 0; a < 3; ++a)
                image[f.word + a] = Quantise(F(words[f.word + a]), f.position.min[a], f.position.max[a], f.position.step);
            break;
        case Kind::Rotation:
            image[f.word] = PackRotation(words + f.word, f.bits);
            // Clears the exact floats that the copy above left in these words.
            image[f.word + 1] = image[f.word + 2] = image[f.word + 3] = 0;
            break;
        case Kind::Scalar:
            image[f.word] = Quantise(F(words[f.word]), f.position.min.x, f.position.max.x, f.position.step);
            break;
        }
    }
}

void WirePrecision::Decode(const std::uint32_t* image, std::uint32_t* words, int count) const {
    std::copy(image, image + count, words);
    for (const auto& f : fields_) {
        switch (f.kind) {
        case Kind::Vector:
            for (int a = 0; a < 3; ++a)
                words[f.word + a] = W(Dequantise(image[f.word + a], f.position.min[a], f.position.max[a], f.position.step));
            break;
        case Kind::Rotation: UnpackRotation(image[f.word], f.bits, words + f.word); break;
        case Kind::Scalar:
            words[f.word] = W(Dequantise(image[f.word], f.position.min.x, f.position.max.x, f.position.step));
            break;
        }
    }
}

} // namespace engine::net
