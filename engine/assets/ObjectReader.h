#pragma once
// Scene and prefab objects from JSON, in two passes: first every object and component
// (so local ids of the whole file are known), then every field.
//
// {"id": 1, "name": "Crate", "active": true, "layer": "Pickupable" (or its number), "tag": "Untagged",
//  "transform": {"localPosition": [0, 1, 0], "localRotation": {"x": 0, "y": 0, "z": 0, "w": 1}
//                or "localEulerAngles": [0, 90, 0], "localScale": [1, 1, 1]},
//  "components": [{"id": 2, "type": "Orvane::Crate", "enabled": true, "fields": {...}}],
//  "children": [objects]}
// or a prefab instance:
// {"id": 3, "prefab": "prefabs/Crate.prefab.json",
//  "overrides": {"name", "active", "layer", "tag", "transform": {...},
//                "components": [{"id": 4, "type": "Orvane::Crate", "index": 0, "enabled": true, "fields": {...}}]}}
// (an override's "id" lets the file refer to that component of the instance's root)
//
// References: {"ref": localId} to an object or component of the same file, {"asset":
// "path"} to an asset or prefab. A bad entry is reported with its place and left out
// (an unusable object with its children, an unknown component); a bad field value is
// reported and the field keeps its default. Layer names and, once the project's tags are
// loaded, tags must be defined (LayerSettings.h).
#include "engine/assets/ContentFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <nlohmann/json_fwd.hpp>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class ObjectReader {
public:
    // Scene: world objects in the scene being built (call inside a scene build, where
    // activation waits). Template: prefab template objects of the asset store.
    enum class Target { Scene, Template };

    ObjectReader(ContentReadContext& ctx, Target target) : ctx_(ctx), target_(target) { ctx_.localIdsAllowed = true; }

    // Reads one entry with everything under it (the caller has entered its place); null
    // when it can't be used. The JSON document must outlive the reader.
    GameObject* Read(const nlohmann::json& entry, Transform* parent, const std::string& defaultName = "New Game Object");
    // Second pass: reads the fields of everything read so far, then runs the after-load hooks.
    void ReadFields();

    // The same in steps, for a load spread over frames. Queue adds an entry (at the caller's
    // place; entries queued later read later); each StepObject reads one object of what is
    // queued, in the order Read would (depth first, in file order), and answers false once
    // nothing is left. An object whose parent is gone meanwhile is reported and left out,
    // with what it holds. StepFields does the second pass one object's fields or one
    // after-load hook at a time, false once done. The result is the one Read gives.
    void Queue(const nlohmann::json& entry, Transform* parent);
    bool StepObject();
    bool StepFields();
    // Objects read (or left out) so far by this reader.
    size_t objectsRead() const { return objectsRead_; }

    // Runs `hook` on every component of the type registered as `typeName` that a content file
    // made, once the file's fields are read (in the file's order; never for clones). Set at
    // type registration; a later call replaces it.
    static void SetAfterLoad(const std::string& typeName, std::function<void(Component&)> hook);

private:
    struct Pending {
        Reflected target;
        const nlohmann::json* fields;
        std::vector<std::string> place;
    };

    struct Queued {
        const nlohmann::json* entry;
        Ref<Transform> parent;
        bool rooted; // it has a parent (which may be gone)
        std::vector<std::string> place;
    };
    // One object; its children are queued after it.
    GameObject* ReadOne(const nlohmann::json& entry, Transform* parent, const std::string& defaultName);
    GameObject* Make(const std::string& name, bool active, Transform* parent);
    GameObject* ReadInstance(const nlohmann::json& entry, Transform* parent);
    void ReadObjectFlags(const nlohmann::json& entry, GameObject& go);
    void ReadTransform(const nlohmann::json& owner, Transform& transform);
    void ReadComponent(const nlohmann::json& entry, GameObject& go);
    void ReadComponentOverride(const nlohmann::json& entry, GameObject& go);
    void ReadEnabled(const nlohmann::json& entry, Component& component);
    void RegisterId(const nlohmann::json& entry, Object* object);
    void Defer(Reflected target, const nlohmann::json& owner, const char* key);
    template <class T>
    bool ReadKey(const nlohmann::json& object, const char* key, T& out);

    ContentReadContext& ctx_;
    Target target_;
    std::vector<Pending> pending_;
    // Every component this reader made, for the after-load hooks.
    std::vector<Ref<Component>> made_;
    // What is left to read: the next one at the back.
    std::deque<Queued> queued_;
    size_t objectsRead_ = 0;
    // The second pass under way.
    bool fieldsStarted_ = false;
    std::vector<Pending> fieldsPending_;
    std::vector<Ref<Component>> fieldsMade_;
    size_t fieldsAt_ = 0, hooksAt_ = 0;
};

} // namespace engine
