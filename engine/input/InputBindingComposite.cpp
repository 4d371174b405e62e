/*
 * Computes the 2D vector composite and keeps a process-wide table from composite names to
 * factories. Create copies the factory out of the table, builds a new composite and applies the
 * written parameters to it. A mutex guards the table during lookup and registration only, so
 * factories run without the lock.
 */
#include "engine/input/InputBindingComposite.h"

#include "engine/base/Exceptions.h"
#include "engine/input/InputText.h"

#include <cmath>
#include <mutex>

namespace engine::input {

InputValue Vector2Composite::ReadValue(const InputCompositeParts& parts) const {
    float up = parts.ReadFloat("up"), down = parts.ReadFloat("down");
    float left = parts.ReadFloat("left"), right = parts.ReadFloat("right");
    if (mode == Analog) return InputValue::FromVector2({right - left, up - down});
    // A part at exactly 0.5 counts as pressed.
    auto pressed = [](float v) { return v >= 0.5f ? 1.0f : 0.0f; };
    Vector2 v{pressed(right) - pressed(left), pressed(up) - pressed(down)};
    // Only diagonals are scaled: (1, 1) becomes about (0.707, 0.707), of length 1. Opposite
    // directions pressed together cancel to 0 first. A mode other than 0 or 2 acts like 1.
    if (mode == DigitalNormalized && v.x != 0 && v.y != 0) v = v / std::sqrt(2.0f);
    return InputValue::FromVector2(v);
}

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::pair<std::string, InputComposites::Factory>> entries;
    Registry() {
        auto vector2 = [] { return std::unique_ptr<InputBindingComposite>(std::make_unique<Vector2Composite>()); };
        entries.emplace_back("2DVector", vector2);
        entries.emplace_back("Dpad", vector2);
    }
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

InputComposites::Factory Find(std::string_view name) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (auto& e : r.entries)
        if (text::EqualsIgnoreCase(e.first, name)) return e.second;
    return {};
}

} // namespace

void InputComposites::Register(std::string name, Factory factory) {
    if (text::Trim(name).empty()) throw ArgumentException("A composite needs a name", "name");
    if (!factory) throw ArgumentNullException("A composite needs a factory", "factory");
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (auto& e : r.entries)
        if (text::EqualsIgnoreCase(e.first, name)) {
            // Registering a known name, in any case, replaces its factory; "dpad" changes "Dpad"
            // but not "2DVector".
            e.second = std::move(factory);
            return;
        }
    r.entries.emplace_back(std::move(name), std::move(factory));
}

bool InputComposites::IsRegistered(std::string_view name) { return static_cast<bool>(Find(name)); }

std::unique_ptr<InputBindingComposite> InputComposites::Create(const NameAndParameters& entry) {
    auto factory = Find(entry.name);
    if (!factory) throw ArgumentException("No composite with name '" + entry.name + "' has been registered");
    auto composite = factory();
    InputParameters params;
    // The composite must declare its parameters before Apply can match the written ones against
    // them.
    composite->DefineParameters(params);
    params.Apply(entry.parameters, entry.name);
    return composite;
}

} // namespace engine::input
