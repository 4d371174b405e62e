#pragma once
// Authored fields. Every component, asset and value struct lists its fields once,
// in `Reflect(FieldVisitor&)`; loading, saving, cloning and networked defaults all
// walk that one list. Each C++ field type gets a `FieldType` (copy, to JSON, from
// JSON) made from its `FieldCodec<T>`.
//
//     void Reflect(FieldVisitor& v) override { v("speed", speed); v("target", target); }
//
// This header knows JSON only by name. The codecs are in engine/core/FieldCodecs.h:
// the .cpp that defines a Reflect list includes it, so headers declare Reflect and
// define it in their .cpp. Codecs read and write through JsonIn and JsonOut; the JSON
// library stays in the files that parse and write documents.
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/JsonValue.h"
#include "engine/core/TypeName.h"

#include <nlohmann/json_fwd.hpp>

#include <concepts>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {

namespace detail {
std::string DemangledTypeName(const std::type_info& type);
// The type name of an object for messages (registered component names, else the C++ type).
std::string DynamicTypeName(const Object* object);
} // namespace detail

class Component;
class CloneContext;
class ReadContext;
class WriteContext;

// What the engine knows about one C++ field type.
struct FieldType {
    std::string name; // for messages: "float", "std::vector<int32>", "Ref<engine::GameObject>"
    const std::type_info* cppType;
    void (*copy)(void* dst, const void* src, CloneContext& ctx);
    void (*toJson)(const void* field, JsonOut out, WriteContext& ctx);
    // Reports problems to ctx; answers false when any part of the value was rejected.
    bool (*fromJson)(void* field, JsonIn value, ReadContext& ctx);
};

// Specialised per field type (in FieldCodecs.h, and by modules for their own value types).
// A codec has: static std::string Name(); static void Copy(T&, const T&, CloneContext&);
// static void ToJson(const T&, JsonOut, WriteContext&); static bool FromJson(T&, JsonIn, ReadContext&).
template <class T>
struct FieldCodec;

template <class T>
concept HasFieldCodec = requires { FieldCodec<T>::Name(); };

// Defined in FieldCodecs.h. A Reflect list in a file without it fails to compile
// with "incomplete type FieldTypes<...>" instead of linking by chance.
template <class T>
struct FieldTypes;

template <class T>
const FieldType& FieldTypeOf() {
    return FieldTypes<T>::Get();
}

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(const char* name, void* field, const FieldType& type) = 0;

    template <class T>
    void operator()(const char* name, T& field) {
        Visit(name, &field, FieldTypeOf<T>());
    }
};

// ---- Contexts ----

// Maps the objects of a cloned hierarchy to their copies, so references inside the
// copy point at the copy and references outside it stay.
class CloneContext {
public:
    void Map(const Object* original, Object* copy) { copies_[original] = copy; }
    // The copy of `original`, or null when it is not part of the cloned hierarchy.
    Object* CopyOf(const Object* original) const {
        auto it = copies_.find(original);
        return it == copies_.end() ? nullptr : it->second;
    }
    template <class T>
    Ref<T> Remap(const Ref<T>& ref) const {
        T* target = ref.Get();
        if (!target) return ref; // unset or destroyed: copied as it is
        if (auto* copy = dynamic_cast<T*>(CopyOf(static_cast<const Object*>(target)))) return Ref<T>(copy);
        return ref;
    }

private:
    std::unordered_map<const Object*, Object*> copies_;
};

// Reading authored data: the file and the place inside it for messages, and how
// references resolve (objects by local id in the file, assets by content path).
class ReadContext {
public:
    explicit ReadContext(std::string file) : file_(std::move(file)) {}
    virtual ~ReadContext() = default;
    ReadContext(const ReadContext&) = delete;
    ReadContext& operator=(const ReadContext&) = delete;

    const std::string& file() const { return file_; }
    // "objects[2].components[0].fields.speed"
    std::string Place() const;
    const std::vector<std::string>& PlaceParts() const { return place_; }
    void SetPlaceParts(std::vector<std::string> parts) { place_ = std::move(parts); }

    // Enters a key or an index of the JSON document until the scope ends.
    class Scope {
    public:
        Scope(ReadContext& ctx, std::string_view key);
        Scope(ReadContext& ctx, size_t index);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& ctx_;
    };

    // Logged as "file: place: message".
    void Error(std::string_view message);
    void Warning(std::string_view message);
    std::string Describe(std::string_view message) const;
    int errorCount() const { return errors_; }

    // The object with this local id in the file; null with `why` set when there is none.
    virtual Object* FindLocal(long long id, std::string& why);
    // The asset or prefab at a content path; null with `why` set when it can't be had.
    virtual Object* LoadAsset(const std::string& path, std::string& why);

private:
    std::string file_;
    std::vector<std::string> place_;
    int errors_ = 0;
};

// Writing authored data: how references are spelled in the file being written.
class WriteContext {
public:
    virtual ~WriteContext() = default;
    // The local id of an object written in the same file; 0 when it is not in the file.
    virtual long long LocalId(const Object*) { return 0; }
    // The content path of an asset or prefab; empty when it has none.
    virtual std::string AssetPath(const Object*) { return {}; }
    // A value that can't be written as it stands (logged as a warning).
    void Problem(const std::string& message);
    int problemCount() const { return problems_; }

private:
    int problems_ = 0;
};

// ---- Field lists ----

// Anything with a Reflect member, seen through one pointer.
struct Reflected {
    void* object = nullptr;
    void (*reflect)(void* object, FieldVisitor& visitor) = nullptr;
    const std::type_info* type = nullptr; // dynamic type when polymorphic
    std::string typeName;                 // for messages
};

template <class T>
concept Reflectable = requires(T& t, FieldVisitor& v) { t.Reflect(v); };

template <class T>
    requires Reflectable<T>
Reflected ReflectedOf(T& object) {
    Reflected r;
    r.object = &object;
    r.reflect = [](void* o, FieldVisitor& v) { static_cast<T*>(o)->Reflect(v); };
    r.type = &typeid(object);
    if constexpr (std::derived_from<T, Object>)
        r.typeName = detail::DynamicTypeName(&object);
    else
        r.typeName = detail::CppTypeName<T>();
    return r;
}

struct FieldInfo {
    const char* name;
    void* field;
    const FieldType* type;
};

std::vector<FieldInfo> ListFields(const Reflected& target);
// Copies the listed fields of src into dst (both lists walked in lockstep).
void CopyFields(const Reflected& dst, const Reflected& src, CloneContext& ctx);
// Writes a {"name": value, ...} object.
void FieldsToJson(const Reflected& target, JsonOut out, WriteContext& ctx);
// Reads a {"name": value, ...} object; fields it does not name keep their values.
// Answers false when anything was rejected (each problem is reported to ctx).
bool FieldsFromJson(const Reflected& target, JsonIn fields, ReadContext& ctx);

// Copies the authored fields of a component onto another of the same type.
void CopyAuthoredFields(Component& dst, const Component& src, CloneContext& ctx);

} // namespace engine
