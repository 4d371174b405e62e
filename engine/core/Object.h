#pragma once
// Base of every engine object: an instance id, a name, and a shared liveness link
// that weak handles (`Ref<T>`) observe. Destroy requests take effect at the end of
// the frame; until then the object stays alive.
#include "engine/base/ObjectLink.h"

#include <memory>
#include <string>

namespace engine {

class World;
class Object;

// Marks for objects made by code. There is no editor here, so hiding changes nothing;
// a root object that is not saved with its scene outlives the unloading of that scene
// (it moves to the survive-load scene).
enum class HideFlags : unsigned { None = 0, HideInHierarchy = 1, DontSave = 2, HideAndDontSave = 3 };
constexpr HideFlags operator|(HideFlags a, HideFlags b) {
    return static_cast<HideFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr HideFlags operator&(HideFlags a, HideFlags b) {
    return static_cast<HideFlags>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool HasHideFlag(HideFlags flags, HideFlags flag) { return (flags & flag) == flag; }

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    virtual const std::string& name() const { return name_; }
    virtual void SetName(std::string value) { name_ = std::move(value); }

    // The world this object belongs to (the current world when it was made).
    World& world() const { return *world_; }
    // False once the object has actually been destroyed (end of frame).
    bool IsAlive() const { return link_->object != nullptr; }
    // True from the moment Destroy was requested.
    bool IsDestroyRequested() const { return destroyRequested_; }

    // Requests destruction at the end of the frame, or after `delay` seconds of game time.
    // Scene objects and components go; other objects (assets) count as destroyed from
    // then on and their owner frees them later.
    static void Destroy(Object* obj, float delay = 0.0f);
    static void DestroyImmediate(Object* obj);
    // Keeps a root scene object (or a component's object) through single scene loads.
    static void DontDestroyOnLoad(Object* obj);

    const std::shared_ptr<ObjectLink>& link() const { return link_; }

    HideFlags hideFlags = HideFlags::None;

protected:
    // Called by the world when destruction takes effect, before the link is cleared.
    virtual void DestroyNow() {}
    friend class World;

    bool destroyRequested_ = false;

private:
    int instanceId_;
    std::string name_;
    World* world_;
    std::shared_ptr<ObjectLink> link_;
};

} // namespace engine
