#pragma once
// The values controls, bindings and actions carry, with their type kept so a read of
// the wrong type is caught instead of giving garbage.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <array>
#include <cstdint>

namespace engine::input {

enum class InputValueType : std::uint8_t { None, Float, Int, Vector2, Vector3, Quaternion };

// "float", "int", "Vector2", "Vector3", "Quaternion" or "none".
const char* ValueTypeName(InputValueType type);

struct InputValue {
    InputValueType type = InputValueType::None;
    std::array<float, 4> v{};
    int i = 0;

    static InputValue FromFloat(float f);
    static InputValue FromInt(int value);
    static InputValue FromVector2(Vector2 value);
    static InputValue FromVector3(Vector3 value);
    static InputValue FromQuaternion(Quaternion value);
    // The zero value of a type.
    static InputValue Default(InputValueType type);

    float AsFloat() const { return v[0]; }
    Vector2 AsVector2() const { return {v[0], v[1]}; }
    Vector3 AsVector3() const { return {v[0], v[1], v[2]}; }
    Quaternion AsQuaternion() const { return {v[0], v[1], v[2], v[3]}; }

    // Actuation: |x| for numbers, the length for vectors, -1 for values without one.
    float Magnitude() const;
    bool IsDefault() const;
    bool operator==(const InputValue& other) const;
};

// Maps a C++ value type onto InputValue, for ReadValue<T>.
template <class T>
struct InputValueTraits;

template <>
struct InputValueTraits<float> {
    static constexpr InputValueType kType = InputValueType::Float;
    static float Get(const InputValue& v) { return v.AsFloat(); }
    static InputValue Make(float f) { return InputValue::FromFloat(f); }
};
template <>
struct InputValueTraits<int> {
    static constexpr InputValueType kType = InputValueType::Int;
    static int Get(const InputValue& v) { return v.i; }
    static InputValue Make(int value) { return InputValue::FromInt(value); }
};
template <>
struct InputValueTraits<Vector2> {
    static constexpr InputValueType kType = InputValueType::Vector2;
    static Vector2 Get(const InputValue& v) { return v.AsVector2(); }
    static InputValue Make(Vector2 value) { return InputValue::FromVector2(value); }
};
template <>
struct InputValueTraits<Vector3> {
    static constexpr InputValueType kType = InputValueType::Vector3;
    static Vector3 Get(const InputValue& v) { return v.AsVector3(); }
    static InputValue Make(Vector3 value) { return InputValue::FromVector3(value); }
};
template <>
struct InputValueTraits<Quaternion> {
    static constexpr InputValueType kType = InputValueType::Quaternion;
    static Quaternion Get(const InputValue& v) { return v.AsQuaternion(); }
    static InputValue Make(Quaternion value) { return InputValue::FromQuaternion(value); }
};

} // namespace engine::input
