/*
 * Ties an object to the world that is current when it is made, with an id and a liveness link from
 * the constructor, and hands later destroy and keep requests to that same world. Requests for null
 * or dead objects are ignored.
 */
#include "engine/core/Object.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

void NameLogContext(const Object& context, std::string& name, int& instanceId) {
    name = context.name();
    instanceId = context.GetInstanceID();
}

} // namespace

Object::Object() : world_(&World::Require()), link_(std::make_shared<ObjectLink>()) {
    // A line can name its object only once objects exist, so the first one teaches the log.
    static const bool logNamesObjects = (Debug::SetContextNamer(&NameLogContext), true);
    (void)logNamesObjects;
    world_->RequireOwnerThread("Making an object");
    instanceId_ = world_->NextInstanceId();
    link_->object = this;
}

// Holders of the shared link can outlive the object; clearing the pointer lets them see null
// instead of a dangling address.
Object::~Object() { link_->object = nullptr; }

void Object::Destroy(Object* obj, float delay) {
    if (!obj || !obj->IsAlive()) return;
    obj->world().RequestDestroy(obj, delay);
}

void Object::DestroyImmediate(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    obj->world().DestroyImmediate(obj);
}

void Object::DontDestroyOnLoad(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    GameObject* go = dynamic_cast<GameObject*>(obj);
    // A component stands for its game object; other kinds of object are ignored.
    if (!go)
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    if (go) obj->world().MarkDontDestroyOnLoad(go);
}

} // namespace engine
