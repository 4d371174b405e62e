/*
 * Keeps a process-wide table from layout names to factories and makes devices from it. The table
 * starts with the built-in layouts, and Register adds to it or replaces an entry. Its mutex guards
 * each lookup and change, while the factories themselves run outside the lock.
 */
#include "engine/input/InputLayouts.h"

#include "engine/base/Exceptions.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputText.h"
#include "engine/input/Joystick.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Pointer.h"
#include "engine/input/Touchscreen.h"

#include <mutex>

namespace engine::input {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::pair<std::string, InputLayouts::Factory>> entries;
    Registry() {
        Add<Keyboard>("Keyboard");
        Add<Mouse>("Mouse");
        Add<Pen>("Pen");
        Add<Touchscreen>("Touchscreen");
        Add<Gamepad>("Gamepad");
        Add<DualShockGamepad>("DualShockGamepad");
        Add<Joystick>("Joystick");
        Add<XRController>("XRController");
    }
    template <class T>
    void Add(std::string name) {
        entries.emplace_back(std::move(name), [] { return std::shared_ptr<InputDevice>(std::make_shared<T>()); });
    }
};

// Built on first use, so registration works even from the initialisers of other static objects.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

void InputLayouts::Register(std::string name, Factory factory) {
    if (text::Trim(name).empty()) throw ArgumentException("A layout needs a name", "name");
    if (!factory) throw ArgumentNullException("A layout needs a factory", "factory");
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Replacing in place keeps the entry's position and its original spelling, so registering
    // "gamepad" still lists "Gamepad" in Names().
    for (auto& e : r.entries)
        if (text::EqualsIgnoreCase(e.first, name)) {
            e.second = std::move(factory);
            return;
        }
    r.entries.emplace_back(std::move(name), std::move(factory));
}

std::shared_ptr<InputDevice> InputLayouts::Create(std::string_view name) {
    // Copied out under the lock and called after it is released. A factory may therefore use
    // InputLayouts itself, which would otherwise lock the same non-recursive mutex twice.
    Factory factory;
    {
        auto& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        for (auto& e : r.entries)
            if (text::EqualsIgnoreCase(e.first, name)) factory = e.second;
    }
    return factory ? factory() : nullptr;
}

std::vector<std::string> InputLayouts::Names() {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    for (auto& e : r.entries) out.push_back(e.first);
    return out;
}

} // namespace engine::input
