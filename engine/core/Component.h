#pragma once
// Components live on a GameObject and receive the lifecycle calls of the world:
// Awake once (deferred until the object is first active), OnEnable at each
// activation, Start once before the first Update, the per-frame and fixed steps,
// OnDisable, and OnDestroy when destruction takes effect.
#include "engine/core/FrameHooks.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class FieldVisitor;
class MethodList;

class Component : public Object {
public:
    Component() = default;

    GameObject* gameObject() const { return gameObject_; }
    // Kept beside the object, since it is read on every pose access of every system.
    Transform* transform() const { return transform_; }

    const std::string& name() const override;
    void SetName(std::string value) override;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    template <class T> T* GetComponent() const;
    template <class T> bool TryGetComponent(T*& out) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Behaviours answer their enabled flag; other components are always enabled.
    virtual bool IsEnabledFlag() const { return true; }
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Lists the authored fields (loading, cloning, networked defaults).
    virtual void Reflect(FieldVisitor&) {}
    // Lists the methods content may call by name (designer events, animation events).
    virtual void Methods(MethodList&) {}
    // A fresh instance of the same type for cloning; null when the type cannot be cloned.
    virtual std::unique_ptr<Component> CreateSame() const { return nullptr; }
    // The registered type name (qualified C++ name); set by ENGINE_COMPONENT.
    virtual const char* ComponentTypeName() const { return "engine::Component"; }

    // Whether this component's type implements the hook (every hook counts until the
    // component is on an object).
    bool ImplementsFrameHook(FrameHook hook) const { return (frameHooks_ & FrameHookBit(hook)) != 0; }

    bool HasAwoken() const { return awoken_; }
    bool HasStarted() const { return started_; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Engine clean-up that must precede every OnDestroy of the object and its children,
    // whatever the component order (a networked object despawns here). Not a game hook.
    virtual void OnDestroyStarting() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnTransformParentChanged() {}
    virtual void OnTransformChildrenChanged() {}

private:
    friend class World;
    friend class GameObject;
    friend class Transform;
    friend struct detail::FrameHookProbe;

    // The per-frame hooks of this component's type; ENGINE_COMPONENT answers exactly.
    virtual FrameHookMask ImplementedFrameHooks() const { return kAllFrameHooks; }

    // The lookups work on these, so this header needs GameObject only by name.
    enum class Search { Children, Parents };
    using ComponentList = std::vector<std::unique_ptr<Component>>;
    const ComponentList& ObjectComponents() const;
    // Offers each component in lookup order to fn until it answers true: children depth
    // first from this object, parents from this object up to the root.
    void SearchComponents(Search where, bool includeInactive, bool (*fn)(Component*, void*), void* context) const;
    template <class T> T* FindComponent(Search where, bool includeInactive) const;
    template <class T> std::vector<T*> CollectComponents(Search where, bool includeInactive) const;

    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr; // the object's, which never changes
    bool awoken_ = false;
    bool started_ = false;
    bool enabledSeen_ = false;   // OnEnable delivered, OnDisable not yet
    bool startQueued_ = false;
    int activeSlot_ = -1;        // index in the world's active list
    FrameHookMask frameHooks_ = kAllFrameHooks;
    int hookSlots_[kWorldFrameHookCount] = {-1, -1, -1}; // indexes in the world's hook lists
};

// Declares the clone factory and the type name of a component class.
#define ENGINE_COMPONENT(Type)                                                              \
public:                                                                                     \
    std::unique_ptr<::engine::Component> CreateSame() const override {                      \
        return std::make_unique<Type>();                                                    \
    }                                                                                       \
    const char* ComponentTypeName() const override { return ::engine::detail::CppTypeName<Type>(); } \
                                                                                            \
private:                                                                                    \
    ::engine::FrameHookMask ImplementedFrameHooks() const override {                        \
        return ::engine::detail::FrameHookProbe::For<Type>(this);                           \
    }                                                                                       \
                                                                                            \
private:

template <class T>
T* Component::GetComponent() const {
    for (auto& c : ObjectComponents())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}
template <class T>
bool Component::TryGetComponent(T*& out) const {
    out = GetComponent<T>();
    return out != nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : ObjectComponents())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}
template <class T>
T* Component::FindComponent(Search where, bool includeInactive) const {
    T* found = nullptr;
    SearchComponents(
        where, includeInactive,
        [](Component* c, void* out) { return (*static_cast<T**>(out) = dynamic_cast<T*>(c)) != nullptr; }, &found);
    return found;
}
template <class T>
std::vector<T*> Component::CollectComponents(Search where, bool includeInactive) const {
    std::vector<T*> found;
    SearchComponents(
        where, includeInactive,
        [](Component* c, void* out) {
            if (auto* t = dynamic_cast<T*>(c)) static_cast<std::vector<T*>*>(out)->push_back(t);
            return false;
        },
        &found);
    return found;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return FindComponent<T>(Search::Children, includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return CollectComponents<T>(Search::Children, includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return FindComponent<T>(Search::Parents, includeInactive);
}

} // namespace engine
