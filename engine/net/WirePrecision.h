#pragma once
// How precisely a networked property travels. By default its words go exactly as they are;
// a property can instead name ranges of its words to be quantised on the wire: positions
// (or any vector) to a step within bounds, rotations as their three smallest components
// packed in one word, single floats to a step within a range. The state authority's own reads stay
// exact (its state buffer keeps what it wrote); every other peer reads the value the wire
// carried. Values outside the bounds are clamped to them.
//
//     Networked<Vector3> Position{this, "Position", {}, PositionPrecision{0.001f}};
//     Networked<Quaternion> Rotation{this, "Rotation", Quaternion::identity, RotationPrecision{}};
//     Networked<Pose> State{this, "State", {}, WirePrecision().Position(0).Scalar(3, 0.01f, -90, 90)};
#include "engine/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace engine::net {

struct PositionPrecision {
    float step = 0.001f;
    Vector3 min{-1024.0f, -1024.0f, -1024.0f};
    Vector3 max{1024.0f, 1024.0f, 1024.0f};
};

struct RotationPrecision {
    // Bits per component (2 to 10); the rotation then takes 2 + 3 * bits bits of one word and
    // the other three words of the quaternion stay 0.
    int bits = 10;
};

class WirePrecision {
public:
    WirePrecision() = default;
    WirePrecision(PositionPrecision p) { Position(0, p); }
    WirePrecision(RotationPrecision r) { Rotation(0, r); }

    // Three words at `word` (of the property's words) as a vector with this precision.
    WirePrecision& Position(int word, PositionPrecision p = {});
    // Four words at `word` as a rotation.
    WirePrecision& Rotation(int word, RotationPrecision r = {});
    // One word at `word` as a float to `step` within [min, max].
    WirePrecision& Scalar(int word, float step, float min, float max);

    // The words the ranges reach (a property must have at least these).
    int WordsUsed() const;
    bool IsExact() const { return fields_.empty(); }
    // The property's words as they travel, and back. `words` and `image` hold `count` words.
    void Encode(const std::uint32_t* words, std::uint32_t* image, int count) const;
    void Decode(const std::uint32_t* image, std::uint32_t* words, int count) const;

private:
    enum class Kind : std::uint8_t { Vector, Rotation, Scalar };
    struct Field {
        Kind kind;
        int word;
        PositionPrecision position;
        int bits = 10;
    };
    std::vector<Field> fields_;
};

} // namespace engine::net
