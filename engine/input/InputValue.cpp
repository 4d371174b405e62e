/*
 * Builds and compares values that carry their type as a tag. Each factory sets the tag and leaves
 * the slots it does not use at zero. Equality and the default test depend on that, because they
 * look at every slot whatever the type.
 */
#include "engine/input/InputValue.h"

#include <cmath>

namespace engine::input {

const char* ValueTypeName(InputValueType type) {
    switch (type) {
    case InputValueType::None: return "none";
    case InputValueType::Float: return "float";
    case InputValueType::Int: return "int";
    case InputValueType::Vector2: return "Vector2";
    case InputValueType::Vector3: return "Vector3";
    case InputValueType::Quaternion: return "Quaternion";
    }
    return "none";
}

InputValue InputValue::FromFloat(float f) {
    InputValue out;
    out.type = InputValueType::Float;
    out.v[0] = f;
    return out;
}

InputValue InputValue::FromInt(int value) {
    InputValue out;
    out.type = InputValueType::Int;
    out.i = value;
    // Mirrored so that AsFloat() also works on an int; beyond 2^24 the float may round, while i
    // stays exact.
    out.v[0] = float(value);
    return out;
}

InputValue InputValue::FromVector2(Vector2 value) {
    InputValue out;
    out.type = InputValueType::Vector2;
    out.v = {value.x, value.y, 0, 0};
    return out;
}

InputValue InputValue::FromVector3(Vector3 value) {
    InputValue out;
    out.type = InputValueType::Vector3;
    out.v = {value.x, value.y, value.z, 0};
    return out;
}

InputValue InputValue::FromQuaternion(Quaternion value) {
    InputValue out;
    out.type = InputValueType::Quaternion;
    out.v = {value.x, value.y, value.z, value.w};
    return out;
}

// A quaternion made here is all zeros, not the identity rotation.
InputValue InputValue::Default(InputValueType type) {
    InputValue out;
    out.type = type;
    return out;
}

// The -1 for types without a magnitude stays distinct from 0, the result for a value at rest; a
// Vector2 of (3, 4) gives 5.
float InputValue::Magnitude() const {
    switch (type) {
    case InputValueType::Float: return std::fabs(v[0]);
    case InputValueType::Int: return std::fabs(float(i));
    case InputValueType::Vector2: return std::sqrt(v[0] * v[0] + v[1] * v[1]);
    case InputValueType::Vector3: return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    case InputValueType::Quaternion:
    case InputValueType::None: return -1.0f;
    }
    return -1.0f;
}

// Ignores the type, so an untyped value passes too, while the identity quaternion (0, 0, 0, 1)
// does not.
bool InputValue::IsDefault() const {
    return i == 0 && v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0;
}

bool InputValue::operator==(const InputValue& other) const {
    return type == other.type && i == other.i && v == other.v;
}

} // namespace engine::input
