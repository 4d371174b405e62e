/*
 * Keeps a process-wide table from processor names to factories and makes configured processors
 * from it. The table starts with the built-in processors, and Register adds to it or replaces an
 * entry. Creating from a parsed entry looks up the factory, makes an instance with its defaults
 * and then writes the entry's parameters into its fields. Access to the table is locked, but
 * factories run after the lock is released.
 */
#include "engine/input/InputProcessor.h"

#include "engine/base/Exceptions.h"
#include "engine/input/InputText.h"
#include "engine/input/Processors.h"

#include <mutex>

namespace engine::input {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::pair<std::string, InputProcessors::Factory>> entries;

    Registry() {
        Add<ScaleProcessor>("Scale");
        Add<InvertProcessor>("Invert");
        Add<ClampProcessor>("Clamp");
        Add<AxisDeadzoneProcessor>("AxisDeadzone");
        Add<ScaleVector2Processor>("ScaleVector2");
        Add<InvertVector2Processor>("InvertVector2");
        Add<NormalizeVector2Processor>("NormalizeVector2");
        Add<StickDeadzoneProcessor>("StickDeadzone");
        Add<ScaleVector3Processor>("ScaleVector3");
        Add<InvertVector3Processor>("InvertVector3");
    }
    template <class T>
    void Add(std::string name) {
        entries.emplace_back(std::move(name), [] { return std::unique_ptr<InputProcessor>(std::make_unique<T>()); });
    }
    // Returns a copy, because a reference could dangle or change once the lock is gone. An empty
    // factory means the name is unknown.
    InputProcessors::Factory Find(std::string_view name) {
        std::lock_guard lock(mutex);
        for (auto& e : entries)
            if (text::EqualsIgnoreCase(e.first, name)) return e.second;
        return {};
    }
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

void InputProcessors::Register(std::string name, Factory factory) {
    if (text::Trim(name).empty()) throw ArgumentException("A processor needs a name", "name");
    if (!factory) throw ArgumentNullException("A processor needs a factory", "factory");
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // A replacement affects later Create calls only; processors already made stay as they are.
    for (auto& e : r.entries)
        if (text::EqualsIgnoreCase(e.first, name)) {
            e.second = std::move(factory);
            return;
        }
    r.entries.emplace_back(std::move(name), std::move(factory));
}

bool InputProcessors::IsRegistered(std::string_view name) { return static_cast<bool>(TheRegistry().Find(name)); }

std::unique_ptr<InputProcessor> InputProcessors::Create(std::string_view name) {
    auto factory = TheRegistry().Find(name);
    return factory ? factory() : nullptr;
}

std::unique_ptr<InputProcessor> InputProcessors::Create(const NameAndParameters& entry) {
    auto processor = Create(entry.name);
    if (!processor) throw ArgumentException("No processor with name '" + entry.name + "' has been registered");
    // The parameters point into the new processor, so it has to exist and list its fields before
    // Apply can write them. If Apply throws, the half-configured processor is destroyed with its
    // unique_ptr.
    InputParameters params;
    processor->DefineParameters(params);
    params.Apply(entry.parameters, entry.name);
    return processor;
}

std::vector<std::string> InputProcessors::Names() {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    for (auto& e : r.entries) out.push_back(e.first);
    return out;
}

} // namespace engine::input
