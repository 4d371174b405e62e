/*
 * Turns the field list that an object's reflect function reports into copying, saving and loading.
 * ListFields gathers the list afresh on each call, and the field's own FieldType then does the
 * work on the raw pointer. On loading, FieldsFromJson hands each value to its codec, and
 * ResolveReference turns reference values into objects by asking the ReadContext. Rejected data is
 * logged and counted in the context instead of thrown, so one pass can report several problems;
 * CopyAuthoredFields does throw when the component types differ.
 */
#include "engine/core/Reflect.h"

#include "engine/base/Exceptions.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <memory>

namespace engine {

// ---- ReadContext ----

std::string ReadContext::Place() const {
    // Keys are joined with a dot and indices attach directly: the parts "objects", "[2]", "name"
    // become "objects[2].name".
    std::string out;
    for (auto& part : place_) {
        if (part.front() == '[' || out.empty())
            out += part;
        else
            out += "." + part;
    }
    return out;
}

ReadContext::Scope::Scope(ReadContext& ctx, std::string_view key) : ctx_(ctx) { ctx_.place_.emplace_back(key); }
ReadContext::Scope::Scope(ReadContext& ctx, size_t index) : ctx_(ctx) {
    ctx_.place_.push_back("[" + std::to_string(index) + "]");
}
ReadContext::Scope::~Scope() {
    // SetPlaceParts can replace the path while a scope is open, so the path may already be empty
    // here, and pop_back on an empty vector is undefined.
    if (!ctx_.place_.empty()) ctx_.place_.pop_back();
}

std::string ReadContext::Describe(std::string_view message) const {
    std::string place = Place();
    std::string out = file_;
    if (!place.empty()) out += ": " + place;
    out += ": ";
    out += message;
    return out;
}

void ReadContext::Error(std::string_view message) {
    ++errors_;
    Debug::LogError(Describe(message));
}

// Unlike Error, this leaves errorCount() unchanged.
void ReadContext::Warning(std::string_view message) { Debug::LogWarning(Describe(message)); }

// The default for contexts that can't look up local ids. ResolveReference reports `why` as the
// error, so an override that returns null should fill it in.
Object* ReadContext::FindLocal(long long, std::string& why) {
    why = "references to objects by local id are not available here";
    return nullptr;
}

Object* ReadContext::LoadAsset(const std::string&, std::string& why) {
    why = "references to assets are not available here";
    return nullptr;
}

void WriteContext::Problem(const std::string& message) {
    ++problems_;
    Debug::LogWarning(message);
}

// ---- Field lists ----

namespace {

class Collector final : public FieldVisitor {
public:
    // The entries point into the visited object, so a list must not be used after that object is
    // gone.
    std::vector<FieldInfo> fields;
    void Visit(const char* name, void* field, const FieldType& type) override { fields.push_back({name, field, &type}); }
};

} // namespace

std::vector<FieldInfo> ListFields(const Reflected& target) {
    Collector c;
    target.reflect(target.object, c);
    // A member of a local is not moved implicitly on return; without std::move the vector would be
    // copied.
    return std::move(c.fields);
}

void CopyFields(const Reflected& dst, const Reflected& src, CloneContext& ctx) {
    auto to = ListFields(dst);
    auto from = ListFields(src);
    // With lists of 3 and 5 fields the first 3 are still copied, and the difference in length is
    // logged after the loop.
    size_t n = std::min(to.size(), from.size());
    for (size_t i = 0; i < n; ++i) {
        // copy() takes untyped pointers, so the C++ types must match before it runs. On a mismatch
        // the fields already copied keep their new values.
        if (std::strcmp(to[i].name, from[i].name) != 0 || *to[i].type->cppType != *from[i].type->cppType) {
            Debug::LogError("Copying the fields of " + src.typeName + " stopped at '" + from[i].name +
                            "': the two objects list different fields.");
            return;
        }
        to[i].type->copy(to[i].field, from[i].field, ctx);
    }
    if (to.size() != from.size())
        Debug::LogError("Copying the fields of " + src.typeName + ": the two objects list different numbers of fields.");
}

void FieldsToJson(const Reflected& target, JsonOut out, WriteContext& ctx) {
    out.Object();
    for (auto& f : ListFields(target)) f.type->toJson(f.field, out.Member(f.name), ctx);
}

bool FieldsFromJson(const Reflected& target, JsonIn fields, ReadContext& ctx) {
    if (!fields.is_object()) {
        ctx.Error("expected an object of fields");
        return false;
    }
    auto list = ListFields(target);
    bool ok = true;
    for (auto& [key, value] : fields.items()) {
        // Entered before the lookup so that the error for an unknown field also names its key in
        // the place.
        ReadContext::Scope at(ctx, key);
        const FieldInfo* field = nullptr;
        for (auto& f : list)
            if (key == f.name) {
                field = &f;
                break;
            }
        if (!field) {
            ctx.Error(target.typeName + " has no field '" + std::string(key) + "'");
            ok = false;
            continue;
        }
        // fromJson stands left of && so that it runs even after an earlier failure; the other way
        // round, the first bad field would keep all later ones from being read.
        ok = field->type->fromJson(field->field, value, ctx) && ok;
    }
    return ok;
}

void CopyAuthoredFields(Component& dst, const Component& src, CloneContext& ctx) {
    if (typeid(dst) != typeid(src))
        throw ArgumentException("Can't copy the fields of a " + detail::DynamicTypeName(&src) + " onto a " +
                                    detail::DynamicTypeName(&dst) + ".",
                                "dst");
    // ReflectedOf needs a mutable object to list its fields, but the codecs receive the source
    // fields as const.
    CopyFields(ReflectedOf(dst), ReflectedOf(const_cast<Component&>(src)), ctx);
}

// ---- Helpers of the codecs ----

namespace detail {

// True with `out` null means an explicit JSON null; false means the value was rejected and the
// error already reported.
bool ResolveReference(JsonIn value, ReadContext& ctx, Object*& out) {
    out = nullptr;
    if (value.is_null()) return true;
    const char* expected = "expected {\"ref\": local id}, {\"asset\": \"path\"} or null";
    // Exactly one key is accepted, so an object holding both "ref" and "asset" is rejected as
    // ambiguous.
    if (!value.is_object() || value.size() != 1) {
        ctx.Error(expected);
        return false;
    }
    std::string why;
    if (auto it = value.find("ref")) {
        if (!it->is_number_integer()) {
            ReadContext::Scope at(ctx, "ref");
            ctx.Error("expected a local id (an integer)");
            return false;
        }
        long long id = it->get_int();
        out = ctx.FindLocal(id, why);
        if (!out) {
            ctx.Error(why);
            return false;
        }
        return true;
    }
    if (auto it = value.find("asset")) {
        if (!it->is_string()) {
            ReadContext::Scope at(ctx, "asset");
            ctx.Error("expected a content path (a string)");
            return false;
        }
        out = ctx.LoadAsset(it->get_string(), why);
        if (!out) {
            ctx.Error(why);
            return false;
        }
        return true;
    }
    ctx.Error(expected);
    return false;
}

// A game object is exchanged for its transform; anything else, null included, comes back
// unchanged.
Object* TransformOf(Object* target) {
    if (auto* go = dynamic_cast<GameObject*>(target)) return go->transform();
    return target;
}

bool IsGameObject(const Object* target) { return dynamic_cast<const GameObject*>(target) != nullptr; }

std::vector<Object*> ComponentsOf(Object* gameObject) {
    std::vector<Object*> out;
    if (auto* go = dynamic_cast<GameObject*>(gameObject))
        for (Component* c : go->GetComponents<Component>()) out.push_back(c);
    return out;
}

void WriteReference(const Object* target, JsonOut out, WriteContext& ctx) {
    // Written first so that a null target and the unresolved case at the end both leave null. A
    // local id is tried before an asset path.
    out.Null();
    if (!target) return;
    if (long long id = ctx.LocalId(target); id != 0) {
        out.Member("ref").Int(id);
        return;
    }
    if (std::string path = ctx.AssetPath(target); !path.empty()) {
        out.Member("asset").String(path);
        return;
    }
    // A component of a prefab's root: the prefab's path, as files name it.
    if (auto* c = dynamic_cast<const Component*>(target))
        if (std::string path = ctx.AssetPath(c->gameObject()); !path.empty()) {
            out.Member("asset").String(path);
            return;
        }
    ctx.Problem("A reference to '" + target->name() + "' (" + DynamicTypeName(target) +
                ") is written as null: it is neither in the file nor an asset.");
}

std::string DemangledTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If demangling
    // fails, the raw name is returned, such as "N6engine9ComponentE" for engine::Component.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string DynamicTypeName(const Object* object) {
    if (!object) return "null";
    if (auto* c = dynamic_cast<const Component*>(object)) {
        // A component's own name when it declares one; the C++ type otherwise.
        std::string declared = c->ComponentTypeName();
        // These two values count as no declared name, so the lookup falls through to the dynamic
        // C++ type.
        if (declared != "engine::Component" && declared != "?") return declared;
    }
    return DemangledTypeName(typeid(*object));
}

// The signedness differs so that a negative minimum and an unsigned 64-bit maximum both fit; -128
// and 127 give "-128 and 127".
std::string IntegerRangeText(long long min, unsigned long long max) {
    return std::to_string(min) + " and " + std::to_string(max);
}

} // namespace detail

} // namespace engine
