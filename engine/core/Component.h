#pragma once
// Components live on a GameObject and receive the lifecycle calls of the world:
// Awake once (deferred until the object is first active), OnEnable at each
// activation, Start once before the first Update, the per-frame and fixed steps,
// OnDisable, and OnDestroy when destruction takes effect.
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
    Transform* transform() const;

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
    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledSeen_ = false;   // OnEnable delivered, OnDisable not yet
    bool startQueued_ = false;
    int activeSlot_ = -1;        // index in the world's active list
};

// Declares the clone factory and the type name of a component class.
#define ENGINE_COMPONENT(Type)                                                              \
public:                                                                                     \
    std::unique_ptr<::engine::Component> CreateSame() const override {                      \
        return std::make_unique<Type>();                                                    \
    }                                                                                       \
    const char* ComponentTypeName() const override { return ::engine::detail::QualifiedName<Type>(); } \
                                                                                            \
private:

namespace detail {
// The qualified C++ name of T as a C string.
template <class T>
const char* QualifiedName() {
    static const std::string name(TypeName<T>());
    return name.c_str();
}
} // namespace detail

} // namespace engine

// The component lookups forward to the object: their definitions need GameObject whole.
#include "engine/core/GameObject.h"
