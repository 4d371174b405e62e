/*
 * Keeps one table from type name to factory and builds state behaviours from it by name. Creation
 * stamps the name on the instance; cloning and saving read that name back to find or write the
 * type. The codec half plugs this into reflected content: copying makes a separate clone, writing
 * emits type and fields, and reading creates the instance first and then fills its fields.
 */
#include "engine/render/animation/StateMachineBehaviour.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"

#include <map>
#include <mutex>

namespace engine::render {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, StateMachineBehaviourFactory> factories;
};
Registry& TheRegistry() {
    // Built on the first call, so a registration run from another file's static initializer finds
    // it ready.
    static Registry registry;
    return registry;
}
} // namespace

void AddStateMachineBehaviourType(const std::string& name, StateMachineBehaviourFactory make) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Registering a name again replaces its factory.
    r.factories[name] = make;
}

std::unique_ptr<StateMachineBehaviour> CreateStateMachineBehaviour(const std::string& name) {
    StateMachineBehaviourFactory make = nullptr;
    {
        auto& r = TheRegistry();
        // The lock covers only the lookup; the factory runs after its release, so a constructor
        // that itself registers or creates behaviours does not deadlock on the mutex.
        std::lock_guard lock(r.mutex);
        auto it = r.factories.find(name);
        if (it != r.factories.end()) make = it->second;
    }
    if (!make) return nullptr;
    auto made = make();
    made->typeName_ = name;
    return made;
}

std::unique_ptr<StateMachineBehaviour> CloneStateMachineBehaviour(StateMachineBehaviour& original) {
    auto copy = CreateStateMachineBehaviour(original.typeName());
    if (!copy) return nullptr;
    CloneContext ctx;
    // Only what Reflect visits is carried over; other members keep what the constructor gave them.
    CopyFields(ReflectedOf(*copy), ReflectedOf(original), ctx);
    return copy;
}

} // namespace engine::render

namespace engine {

using render::StateMachineBehaviour;

std::string FieldCodec<std::shared_ptr<StateMachineBehaviour>>::Name() { return "StateMachineBehaviour"; }

void FieldCodec<std::shared_ptr<StateMachineBehaviour>>::Copy(std::shared_ptr<StateMachineBehaviour>& dst,
                                                              const std::shared_ptr<StateMachineBehaviour>& src,
                                                              CloneContext&) {
    dst = src ? std::shared_ptr<StateMachineBehaviour>(render::CloneStateMachineBehaviour(*src)) : nullptr;
}

void FieldCodec<std::shared_ptr<StateMachineBehaviour>>::ToJson(const std::shared_ptr<StateMachineBehaviour>& v,
                                                                JsonOut out, WriteContext& ctx) {
    // Remains the value when v is empty.
    out.Null();
    if (!v) return;
    out.Member("type").String(v->typeName());
    FieldsToJson(ReflectedOf(*v), out.Member("fields"), ctx);
}

bool FieldCodec<std::shared_ptr<StateMachineBehaviour>>::FromJson(std::shared_ptr<StateMachineBehaviour>& v, JsonIn j,
                                                                  ReadContext& ctx) {
    // A bad shape or unknown type leaves v null, while an error inside the fields returns false
    // with v still holding the new instance.
    v = nullptr;
    auto typeField = j.find("type");
    if (!typeField || !typeField->is_string()) {
        ctx.Error("a state behaviour is {\"type\": name, \"fields\": {...}}");
        return false;
    }
    std::string type = typeField->get_string();
    auto made = render::CreateStateMachineBehaviour(type);
    if (!made) {
        ReadContext::Scope at(ctx, "type");
        ctx.Error("'" + type + "' is no registered state behaviour");
        return false;
    }
    bool ok = true;
    if (auto fields = j.find("fields")) {
        ReadContext::Scope at(ctx, "fields");
        if (!fields->is_object()) {
            ctx.Error("expected an object");
            ok = false;
        } else {
            ok = FieldsFromJson(ReflectedOf(*made), *fields, ctx);
        }
    }
    v = std::move(made);
    return ok;
}

} // namespace engine
