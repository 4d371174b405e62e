#pragma once
// Base of every engine object: an instance id, a name, and a shared liveness link
// that weak handles (`Ref<T>`) observe. Destroy requests take effect at the end of
// the frame; until then the object stays alive.
#include <memory>
#include <string>

namespace engine {

class World;
class Object;

// Shared between an object and every handle to it; cleared when the object goes.
struct ObjectLink {
    Object* object = nullptr;
};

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
    static void Destroy(Object* obj, float delay = 0.0f);
    static void DestroyImmediate(Object* obj);
    // Keeps a root scene object (or a component's object) through single scene loads.
    static void DontDestroyOnLoad(Object* obj);

    const std::shared_ptr<ObjectLink>& link() const { return link_; }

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
