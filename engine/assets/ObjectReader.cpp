/*
 * Builds game objects from the JSON entries of scenes and prefabs in two passes. The first makes
 * objects and components, applies names, flags and poses, and records local ids; the second fills
 * component fields and then runs after-load hooks. Splitting them lets a field refer to an object
 * that stands later in the file. Both passes can run one step at a time from queues that hold
 * pointers into the parsed document, so the document must outlive them. Each queued item also
 * carries its place in the file, so that late errors still name the right spot.
 */
#include "engine/assets/ObjectReader.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/LayerMask.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FieldJson.h"
#include "engine/core/Instantiate.h"

#include <functional>
#include <map>

namespace engine {
namespace {

// Created on first use, so a hook can be registered during static initialisation whatever order
// the source files are initialised in.
std::map<std::string, std::function<void(Component&)>>& AfterLoadHooks() {
    static std::map<std::string, std::function<void(Component&)>> hooks;
    return hooks;
}

// The authored pose of an object: local position, rotation (as a quaternion or as
// Euler angles in degrees) and scale. Members left out keep the object's values, so
// an override may move a prefab instance along one axis only.
struct AuthoredPose {
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localEulerAngles;
    Vector3 localScale;
    void Reflect(FieldVisitor& v) {
        v("localPosition", localPosition);
        v("localRotation", localRotation);
        v("localEulerAngles", localEulerAngles);
        v("localScale", localScale);
    }
};

} // namespace

void ObjectReader::ReadTransform(const nlohmann::json& owner, Transform& transform) {
    auto it = owner.find("transform");
    if (it == owner.end()) return;
    ReadContext::Scope at(ctx_, "transform");
    // Starting from the object's present pose is what makes left-out members keep their values: an
    // entry with only localPosition leaves a scale of 2 at 2.
    AuthoredPose pose{transform.localPosition(), transform.localRotation(), transform.localEulerAngles(),
                      transform.localScale()};
    Reflected target = ReflectedOf(pose);
    target.typeName = "engine::Transform";
    // A bad member inside an object doesn't stop the rest from being applied; only a "transform"
    // that isn't an object at all is dropped.
    if (!FieldsFromJson(target, *it, ctx_) && !it->is_object()) return;
    bool euler = it->contains("localEulerAngles");
    if (euler && it->contains("localRotation"))
        ctx_.Error("give localRotation or localEulerAngles, not both; localEulerAngles is used");
    transform.SetLocalPosition(pose.localPosition);
    // The Euler angles are written only if the file gives them. Otherwise the quaternion is
    // written, which still holds the object's own rotation when the file has neither.
    if (euler)
        transform.SetLocalEulerAngles(pose.localEulerAngles);
    else
        transform.SetLocalRotation(pose.localRotation);
    transform.SetLocalScale(pose.localScale);
}

// Answers false both for an absent key and for a value that could not be read, so callers put the
// default in `out` beforehand.
template <class T>
bool ObjectReader::ReadKey(const nlohmann::json& object, const char* key, T& out) {
    auto it = object.find(key);
    if (it == object.end()) return false;
    ReadContext::Scope at(ctx_, key);
    return FieldFromJson(out, *it, ctx_);
}

GameObject* ObjectReader::Make(const std::string& name, bool active, Transform* parent) {
    GameObject* go = target_ == Target::Template ? AssetDatabase::MakeTemplateObject(name, active)
                                                 : GameObject::Create(name, active);
    if (parent) go->transform()->SetParent(parent, false);
    return go;
}

// Reads one entry with everything below it before returning. Children land on the back of the
// queue, so stepping until it is back at its former size handles just this subtree: with 3 entries
// waiting and 2 children added, it runs until 3 are left. Fields are still pending afterwards, and
// the result is null if the entry was refused.
GameObject* ObjectReader::Read(const nlohmann::json& entry, Transform* parent, const std::string& defaultName) {
    const size_t below = queued_.size();
    GameObject* go = ReadOne(entry, parent, defaultName);
    while (queued_.size() > below) StepObject();
    return go;
}

void ObjectReader::Queue(const nlohmann::json& entry, Transform* parent) {
    // The flag records whether a parent was given, so that a root (null on purpose) can later be
    // told from an entry whose parent has since been destroyed.
    queued_.push_front({&entry, Ref<Transform>(parent), parent != nullptr, ctx_.PlaceParts()});
}

// Takes entries from the back, which gives depth-first order. With roots A and B queued, where A
// has children a1 and a2, the queue from front to back is B, A; after A is read it is B, a2, a1.
// The objects are thus made as A, a1, a2, B.
bool ObjectReader::StepObject() {
    if (queued_.empty()) return false;
    Queued next = std::move(queued_.back());
    queued_.pop_back();
    // The scopes open when the entry was queued are long closed, so its recorded place is put in
    // for the messages and the caller's place is restored afterwards.
    auto saved = ctx_.PlaceParts();
    ctx_.SetPlaceParts(std::move(next.place));
    Transform* parent = next.parent.Get();
    if (next.rooted && !parent) {
        // Counted as read so that progress still advances. The entry's own children never get
        // queued, so the whole branch is left out.
        ++objectsRead_;
        ctx_.Error("its parent was destroyed while the scene loaded; it is left out");
    } else {
        ReadOne(*next.entry, parent, "New Game Object");
    }
    ctx_.SetPlaceParts(std::move(saved));
    return true;
}

GameObject* ObjectReader::ReadOne(const nlohmann::json& entry, Transform* parent, const std::string& defaultName) {
    ++objectsRead_;
    if (!entry.is_object()) {
        ctx_.Error(std::string("expected an object, found ") + JsonIn(&entry).kind_name() + "; it is left out");
        return nullptr;
    }
    // A prefab instance follows its own key list: changes such as "name" belong under "overrides",
    // and a "children" key beside "prefab" is reported by CheckKeys.
    if (entry.contains("prefab")) return ReadInstance(entry, parent);
    ctx_.CheckKeys(entry, {"id", "name", "active", "layer", "tag", "transform", "components", "children"});
    std::string name = defaultName;
    bool active = true;
    ReadKey(entry, "name", name);
    ReadKey(entry, "active", active);
    GameObject* go = Make(name, active, parent);
    ReadObjectFlags(entry, *go);
    RegisterId(entry, go);
    ReadTransform(entry, *go->transform());
    if (auto it = entry.find("components"); it != entry.end()) {
        ReadContext::Scope at(ctx_, "components");
        if (!it->is_array()) {
            ctx_.Error("expected an array of components");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                ReadContext::Scope item(ctx_, i);
                ReadComponent((*it)[i], *go);
            }
        }
    }
    if (auto it = entry.find("children"); it != entry.end()) {
        ReadContext::Scope at(ctx_, "children");
        if (!it->is_array()) {
            ctx_.Error("expected an array of objects");
        } else {
            // The last child goes in first, so the first is read next.
            for (size_t i = it->size(); i-- > 0;) {
                ReadContext::Scope item(ctx_, i);
                queued_.push_back({&(*it)[i], Ref<Transform>(go->transform()), true, ctx_.PlaceParts()});
            }
        }
    }
    return go;
}

// Serves both new objects and instance overrides. A refused tag leaves the object with the one it
// already had.
void ObjectReader::ReadObjectFlags(const nlohmann::json& entry, GameObject& go) {
    if (auto it = entry.find("layer"); it != entry.end()) {
        ReadContext::Scope at(ctx_, "layer");
        LayerFromJson(go.layer, JsonIn(&*it), ctx_);
    }
    std::string tag = go.tag();
    if (ReadKey(entry, "tag", tag)) {
        if (Tags::IsClosed() && !Tags::IsDefined(tag)) {
            ReadContext::Scope at(ctx_, "tag");
            ctx_.Error("the tag '" + tag + "' is not defined (the project's tags are in its tags-and-layers file)");
        } else {
            go.SetTag(tag);
        }
    }
}

// Copies the prefab and then applies the overrides, which reach the root object and its components
// only. The instance's id stands for the root of the copy. An instance counts as one object read,
// whatever the size of its prefab.
GameObject* ObjectReader::ReadInstance(const nlohmann::json& entry, Transform* parent) {
    ctx_.CheckKeys(entry, {"id", "prefab", "overrides"});
    std::string path;
    if (!ReadKey(entry, "prefab", path)) return nullptr;
    GameObject* original = AssetDatabase::LoadPrefab(path);
    if (!original) {
        ReadContext::Scope at(ctx_, "prefab");
        ctx_.Error("the prefab '" + path + "' could not be loaded; the object is left out");
        return nullptr;
    }
    detail::CloneSpec spec;
    spec.parent = parent;
    spec.rootName = original->name();
    // Copies made while reading a template must be template objects as well, matching what Make
    // does for plain entries.
    if (target_ == Target::Template) spec.makeObject = &AssetDatabase::MakeTemplateObject;
    CloneContext copies;
    GameObject* go = detail::CloneHierarchy(*original, spec, copies);
    RegisterId(entry, go);
    auto it = entry.find("overrides");
    if (it == entry.end()) return go;
    ReadContext::Scope at(ctx_, "overrides");
    const auto& overrides = *it;
    if (!overrides.is_object()) {
        ctx_.Error("expected an object");
        return go;
    }
    ctx_.CheckKeys(overrides, {"name", "active", "layer", "tag", "transform", "components"});
    std::string name = go->name();
    if (ReadKey(overrides, "name", name)) go->SetName(name);
    bool active = go->activeSelf();
    if (ReadKey(overrides, "active", active)) go->SetActive(active);
    ReadObjectFlags(overrides, *go);
    ReadTransform(overrides, *go->transform());
    if (auto list = overrides.find("components"); list != overrides.end()) {
        ReadContext::Scope inList(ctx_, "components");
        if (!list->is_array()) {
            ctx_.Error("expected an array of component overrides");
        } else {
            for (size_t i = 0; i < list->size(); ++i) {
                ReadContext::Scope item(ctx_, i);
                ReadComponentOverride((*list)[i], *go);
            }
        }
    }
    return go;
}

void ObjectReader::ReadComponent(const nlohmann::json& entry, GameObject& go) {
    if (!entry.is_object()) {
        ctx_.Error(std::string("expected an object, found ") + JsonIn(&entry).kind_name() + "; it is left out");
        return;
    }
    ctx_.CheckKeys(entry, {"id", "type", "enabled", "fields"});
    auto type = entry.find("type");
    if (type == entry.end() || !type->is_string()) {
        ReadContext::Scope at(ctx_, "type");
        ctx_.Error("expected the component's type name; the component is left out");
        return;
    }
    std::string name = type->get<std::string>();
    if (name == "engine::Transform") {
        ReadContext::Scope at(ctx_, "type");
        ctx_.Error("the Transform is given by the object's \"transform\" key; the entry is left out");
        return;
    }
    auto made = TypeRegistry::CreateComponent(name);
    if (!made) {
        ReadContext::Scope at(ctx_, "type");
        ctx_.Error("unknown component type '" + name + "'; the component is left out");
        return;
    }
    Component* component = go.AddComponent(std::move(made));
    // Only components created here are listed for after-load hooks; those copied from a prefab are
    // not. The list holds references that read as null once a component is destroyed.
    made_.emplace_back(component);
    ReadEnabled(entry, *component);
    RegisterId(entry, component);
    // Fields wait for the second pass because they may name local ids that haven't been registered
    // yet.
    if (entry.contains("fields")) Defer(ReflectedOf(*component), entry, "fields");
}

void ObjectReader::ReadComponentOverride(const nlohmann::json& entry, GameObject& go) {
    if (!entry.is_object()) {
        ctx_.Error("expected an object");
        return;
    }
    ctx_.CheckKeys(entry, {"id", "type", "index", "enabled", "fields"});
    std::string type;
    if (!ReadKey(entry, "type", type)) {
        if (!entry.contains("type")) ctx_.Error("expected \"type\": the component to override");
        return;
    }
    int index = 0;
    ReadKey(entry, "index", index);
    Component* found = nullptr;
    int seen = 0;
    for (auto& c : go.components())
        if (TypeRegistry::NameOf(*c) == type && seen++ == index) {
            found = c.get();
            break;
        }
    if (!found) {
        ctx_.Error("the prefab's root has no " + type + " component at index " + std::to_string(index));
        return;
    }
    RegisterId(entry, found);
    ReadEnabled(entry, *found);
    if (entry.contains("fields")) Defer(ReflectedOf(*found), entry, "fields");
}

// Without the key the component keeps its state, which matters for overrides. On a component that
// isn't a Behaviour, true is accepted silently since it asks for no change, and false is an error.
void ObjectReader::ReadEnabled(const nlohmann::json& entry, Component& component) {
    bool enabled = true;
    if (!entry.contains("enabled") || !ReadKey(entry, "enabled", enabled)) return;
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        b->SetEnabled(enabled);
    } else if (!enabled) {
        ReadContext::Scope at(ctx_, "enabled");
        ctx_.Error(detail::DynamicTypeName(&component) + " is not a behaviour and can't be disabled");
    }
}

void ObjectReader::RegisterId(const nlohmann::json& entry, Object* object) {
    auto it = entry.find("id");
    if (it == entry.end()) return;
    ReadContext::Scope at(ctx_, "id");
    if (!it->is_number_integer() || it->get<long long>() <= 0) {
        ctx_.Error("expected a local id (a positive integer)");
        return;
    }
    long long id = it->get<long long>();
    // Objects and components share one set of ids per file. On a repeat emplace keeps the first
    // holder: if two entries use 7, references to 7 reach the first, and the second stays in the
    // scene without an id.
    if (!ctx_.ids.emplace(id, object).second) ctx_.Error("the local id " + std::to_string(id) + " is used twice in this file");
}

// The key must be present in `owner`, since indexing a const JSON object doesn't add a missing
// one; callers test for it first.
void ObjectReader::Defer(Reflected target, const nlohmann::json& owner, const char* key) {
    ReadContext::Scope at(ctx_, key);
    pending_.push_back({std::move(target), &owner[key], ctx_.PlaceParts()});
}

void ObjectReader::SetAfterLoad(const std::string& typeName, std::function<void(Component&)> hook) {
    // The name must match what TypeRegistry::NameOf gives for the component. A second hook for the
    // same name replaces the first.
    AfterLoadHooks()[typeName] = std::move(hook);
}

void ObjectReader::ReadFields() {
    while (StepFields()) {
    }
}

// Does one unit of the second pass: one component's fields, or one hook. With 2 field sets and 3
// components of which one has a hook, three calls answer true and the fourth false. Start it only
// after the objects are made, so that all local ids are known.
bool ObjectReader::StepFields() {
    if (!fieldsStarted_) {
        fieldsStarted_ = true;
        // The lists are moved aside so that anything deferred during this pass goes into fresh
        // ones, leaving the vectors being walked unchanged; it is picked up by the next round.
        fieldsPending_ = std::move(pending_);
        pending_.clear();
        fieldsMade_ = std::move(made_);
        made_.clear();
        fieldsAt_ = hooksAt_ = 0;
    }
    auto saved = ctx_.PlaceParts();
    if (fieldsAt_ < fieldsPending_.size()) {
        auto& p = fieldsPending_[fieldsAt_++];
        ctx_.SetPlaceParts(p.place);
        FieldsFromJson(p.target, *p.fields, ctx_);
        ctx_.SetPlaceParts(std::move(saved));
        return true;
    }
    // After-load hooks once every field is read, in the file's order.
    while (hooksAt_ < fieldsMade_.size()) {
        auto* component = fieldsMade_[hooksAt_++].Get();
        // Earlier hooks, or code run between steps, may have destroyed the component.
        if (!component) continue;
        auto hook = AfterLoadHooks().find(TypeRegistry::NameOf(*component));
        if (hook == AfterLoadHooks().end()) continue;
        // A hook that throws a standard exception is reported, and the remaining hooks still get
        // their turn.
        try {
            hook->second(*component);
        } catch (const std::exception& e) {
            ctx_.Error(std::string("a ") + component->ComponentTypeName() + " failed after loading: " + e.what());
        }
        return true;
    }
    // Cleared so that the reader can begin another round with whatever has been deferred since.
    fieldsStarted_ = false;
    fieldsPending_.clear();
    fieldsMade_.clear();
    return false;
}

} // namespace engine
