#pragma once
// Value processors: small transforms applied to a control's value on its way to an
// action, left to right as a binding lists them. Processors are registered by name once
// per process (names compare case-insensitively) and instantiated per bound control.
#include "engine/input/InputParameters.h"
#include "engine/input/InputValue.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::input {

class InputControl;

class InputProcessor {
public:
    virtual ~InputProcessor() = default;
    // The value type the processor works on; values of other types pass unchanged.
    virtual InputValueType valueType() const = 0;
    virtual InputValue ProcessValue(const InputValue& value, const InputControl* control) = 0;
    // Lists the parameters the processor accepts.
    virtual void DefineParameters(InputParameters&) {}
};

template <class T>
class InputProcessorT : public InputProcessor {
public:
    virtual T Process(T value, const InputControl* control) = 0;

    InputValueType valueType() const final { return InputValueTraits<T>::kType; }
    InputValue ProcessValue(const InputValue& value, const InputControl* control) final {
        if (value.type != InputValueTraits<T>::kType) return value;
        return InputValueTraits<T>::Make(Process(InputValueTraits<T>::Get(value), control));
    }
};

class InputProcessors {
public:
    using Factory = std::function<std::unique_ptr<InputProcessor>()>;

    // Registers or replaces the processor under `name`.
    static void Register(std::string name, Factory factory);
    template <class T>
    static void Register(std::string name) {
        Register(std::move(name), [] { return std::unique_ptr<InputProcessor>(std::make_unique<T>()); });
    }
    static bool IsRegistered(std::string_view name);
    // A new instance with default parameters, or null when no processor has that name.
    static std::unique_ptr<InputProcessor> Create(std::string_view name);
    // A new instance configured from one parsed entry. ArgumentException for an unknown
    // name or parameter.
    static std::unique_ptr<InputProcessor> Create(const NameAndParameters& entry);
    // The registered names, in registration order.
    static std::vector<std::string> Names();
};

} // namespace engine::input
