#pragma once
// Observable variables: configuration assets holding one value that any code reads and
// changes, raising change events when it changes.
//
// While the program runs, the first SetValue makes a runtime copy inside the asset
// object and every read and write goes to the copy from then on; the authored `value`
// is never changed by SetValue. Plain writes of Value and PrevValue (which raise no
// events) reach the authored value only until the copy exists.
//
// AtomBaseVariable<> is the untyped base, through which components such as
// VariableTextController use a variable of any kind with the value boxed.
#include "engine/assets/Asset.h"
#include "engine/core/Application.h"
#include "engine/core/EventList.h"
#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"

#include <any>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>

namespace KestrumGames::Atoms {

template <class T = void>
class AtomBaseVariable;

template <>
class AtomBaseVariable<void> : public engine::Asset {
public:
    // Value, boxed; empty for a missing value.
    virtual std::any BaseValue() const = 0;
    // Like a Value write; InvalidCastException when the box holds another type.
    virtual void SetBaseValue(const std::any& boxed) = 0;
};

namespace detail {
// T's own equality: floats count NaN as equal to NaN (and 0 to −0).
template <class T>
bool AtomEquals(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>)
        return a == b || (std::isnan(a) && std::isnan(b));
    else
        return a == b;
}
} // namespace detail

template <class T>
class AtomBaseVariable : public AtomBaseVariable<void> {
public:
    class AtomBaseVariableInstance {
    public:
        explicit AtomBaseVariableInstance(T v) : Value(v), PrevValue(v) {}
        T Value;
        T PrevValue;
    };

    void Reflect(engine::FieldVisitor& v) override { v("value", value); }

    const T& Value() const { return instance ? instance->Value : value; }
    void SetValueField(T v) { (instance ? instance->Value : value) = std::move(v); }
    const T& PrevValue() const { return instance ? instance->PrevValue : value; }
    void SetPrevValue(T v) { (instance ? instance->PrevValue : value) = std::move(v); }

    std::any BaseValue() const override { return std::any(Value()); }
    void SetBaseValue(const std::any& boxed) override {
        const T* typed = std::any_cast<T>(&boxed);
        if (!typed) throw engine::InvalidCastException("Specified cast is not valid.");
        SetValueField(*typed);
    }

    // Changes the value (the runtime copy once the program runs) and, with sendEvents,
    // raises onValueChanged then onValueChangedParameterized. An equal value changes
    // nothing and raises nothing.
    void SetValue(T newValue, bool sendEvents = true) {
        if (!instance && engine::Application::isPlaying()) instance.emplace(value);
        if (detail::AtomEquals(newValue, Value())) return;
        SetPrevValue(Value());
        SetValueField(newValue);
        if (sendEvents) {
            onValueChanged.Invoke();
            onValueChangedParameterized.Invoke(newValue);
        }
    }
    // Back to the authored value, through SetValue.
    void Clear(bool sendEvents = true) { SetValue(value, sendEvents); }

    engine::EventList<>& Changed() { return onValueChanged; }
    engine::EventList<T>& ChangedWithValue() { return onValueChangedParameterized; }

    T value{};
    engine::EventList<> onValueChanged;
    engine::EventList<T> onValueChangedParameterized;
    // Never saved with the asset.
    std::optional<AtomBaseVariableInstance> instance;
};

class BoolAtomVariable : public AtomBaseVariable<bool> {
    ENGINE_ASSET(BoolAtomVariable)
};
class IntAtomVariable : public AtomBaseVariable<int> {
    ENGINE_ASSET(IntAtomVariable)
};
class FloatAtomVariable : public AtomBaseVariable<float> {
    ENGINE_ASSET(FloatAtomVariable)
};
class StringAtomVariable : public AtomBaseVariable<std::string> {
    ENGINE_ASSET(StringAtomVariable)
};

} // namespace KestrumGames::Atoms
