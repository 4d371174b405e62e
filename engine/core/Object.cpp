#include "engine/core/Object.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

Object::Object() : world_(&World::Require()), link_(std::make_shared<ObjectLink>()) {
    world_->RequireOwnerThread("Making an object");
    instanceId_ = world_->NextInstanceId();
    link_->object = this;
}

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
    if (!go)
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    if (go) obj->world().MarkDontDestroyOnLoad(go);
}

} // namespace engine
