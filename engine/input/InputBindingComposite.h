#pragma once
// Composite bindings: one value built from several part bindings ("2DVector" from up,
// down, left and right keys). Registered by name like processors.
#include "engine/input/InputParameters.h"
#include "engine/input/InputValue.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::input {

// What a composite sees of its parts while it computes its value.
class InputCompositeParts {
public:
    virtual ~InputCompositeParts() = default;
    // The largest processed value among the controls bound to `part` (0 without any).
    virtual float ReadFloat(std::string_view part) const = 0;
};

class InputBindingComposite {
public:
    virtual ~InputBindingComposite() = default;
    virtual InputValueType valueType() const = 0;
    virtual std::vector<std::string> partNames() const = 0;
    virtual void DefineParameters(InputParameters&) {}
    virtual InputValue ReadValue(const InputCompositeParts& parts) const = 0;
    virtual float EvaluateMagnitude(const InputCompositeParts& parts) const { return ReadValue(parts).Magnitude(); }
};

// A 2D vector from four directions. Mode 0 (the default) normalizes diagonals, mode 1
// keeps them at (±1, ±1), mode 2 passes analog part values through.
class Vector2Composite : public InputBindingComposite {
public:
    enum Mode { DigitalNormalized = 0, Digital = 1, Analog = 2 };
    int mode = DigitalNormalized;

    InputValueType valueType() const override { return InputValueType::Vector2; }
    std::vector<std::string> partNames() const override { return {"up", "down", "left", "right"}; }
    void DefineParameters(InputParameters& p) override { p.Add("mode", mode); }
    InputValue ReadValue(const InputCompositeParts& parts) const override;
};

class InputComposites {
public:
    using Factory = std::function<std::unique_ptr<InputBindingComposite>()>;
    static void Register(std::string name, Factory factory);
    template <class T>
    static void Register(std::string name) {
        Register(std::move(name), [] { return std::unique_ptr<InputBindingComposite>(std::make_unique<T>()); });
    }
    static bool IsRegistered(std::string_view name);
    // Configured from "2DVector(mode=2)"; ArgumentException for an unknown name or parameter.
    static std::unique_ptr<InputBindingComposite> Create(const NameAndParameters& entry);
};

} // namespace engine::input
