#pragma once
// Scene objects: a name, layer, tag, own active flag and an ordered component list
// whose first entry is always the Transform.
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class GameObject final : public Object {
public:
    // Creates an active object at the root of the active scene of the current world.
    explicit GameObject(std::string name = "New Game Object");
    ~GameObject() override;

    // Creates an object owned by the current world and returns it.
    static GameObject* Create(std::string name = "New Game Object", bool active = true);

    Transform* transform() const { return transform_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);

    int layer = 0;
    const std::string& tag() const { return tag_; }
    void SetTag(std::string value) { tag_ = std::move(value); }
    bool CompareTag(const std::string& value) const { return tag_ == value; }

    Scene scene() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned), detail::FrameHookProbe::Of<T>());
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    // The first component that is a T. Answers are remembered per type until the component
    // list changes, since the same lookups run every tick and a dynamic_cast walk is costly.
    template <class T>
    T* GetComponent() const {
        const void* key = &kLookupKey<T>;
        for (const auto& entry : lookups_)
            if (entry.type == key) return static_cast<T*>(entry.found);
        T* found = nullptr;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t) {
                found = t;
                break;
            }
        lookups_.push_back({key, found});
        return found;
    }
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitHierarchy(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitHierarchy(includeInactive, [&](const GameObject& go) {
            for (auto* t : go.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // This object, then each parent up to the root.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* go = this; go; go = go->parentObject())
            if (includeInactive || go->activeInHierarchy())
                if (auto* t = go->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const GameObject* go = this; go; go = go->parentObject())
            if (includeInactive || go->activeInHierarchy())
                for (auto* t : go->GetComponents<T>()) out.push_back(t);
        return out;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // First active object with this name in the loaded scenes.
    static GameObject* Find(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    GameObject* parentObject() const;
    // Calls fn for this object and its descendants (depth first) while fn answers true.
    void VisitHierarchy(bool includeInactive, const std::function<bool(const GameObject&)>& fn) const;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    // One distinct address per looked-up type; a type seen from two libraries may get two
    // keys, which only costs a second cache entry.
    template <class T>
    static inline const char kLookupKey = 0;
    struct Lookup {
        const void* type;
        void* found;
    };
    // `frameHooks`: the per-frame hooks the component's type implements.
    Component* Attach(std::unique_ptr<Component> component, FrameHookMask frameHooks);
    // Every change to components_ goes through here.
    void ForgetLookups() { lookups_.clear(); }
    bool VisitImpl(bool includeInactive, const std::function<bool(const GameObject&)>& fn) const;

    std::vector<std::unique_ptr<Component>> components_;
    // Worlds are owned by one thread, so a const lookup may fill this without a lock.
    mutable std::vector<Lookup> lookups_;
    Transform* transform_ = nullptr;
    bool activeSelf_ = true;
    // activeInHierarchy as of the world's activity stamp (0: not worked out).
    mutable uint64_t activeCheckedAt_ = 0;
    mutable bool activeInHierarchy_ = false;
    std::string tag_ = "Untagged";
    int sceneHandle_ = 0;
};

} // namespace engine
