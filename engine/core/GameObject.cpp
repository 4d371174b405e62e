/*
 * Keeps an object's component list, its effective active state and the searches over the object
 * tree. Parent and child links live in the Transforms, so walks up and down go through transform_
 * and back to the game object. Both ways of adding a component end in Attach, which sets the back
 * pointers before the world is told. The static searches start from the current world's root
 * objects and skip inactive subtrees.
 */
#include "engine/core/GameObject.h"

#include "engine/base/Exceptions.h"
#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(std::string name) {
    SetName(std::move(name));
    // The Transform goes in directly because Attach refuses one; its own transform_ points to
    // itself.
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    t->transform_ = transform_;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, bool active) {
    auto& world = World::Require();
    auto owned = std::make_unique<GameObject>(std::move(name));
    owned->activeSelf_ = active;
    return world.Adopt(std::move(owned));
}

GameObject* GameObject::parentObject() const {
    auto* p = transform_->parent();
    return p ? p->gameObject() : nullptr;
}

bool GameObject::activeInHierarchy() const {
    const uint64_t now = world().activityStamp();
    // The cached answer holds only while the world's stamp is unchanged. A miss recurses towards
    // the root, refreshing ancestors until one is inactive itself.
    if (activeCheckedAt_ != now) {
        const GameObject* parent = parentObject();
        activeInHierarchy_ = activeSelf_ && (!parent || parent->activeInHierarchy());
        activeCheckedAt_ = now;
    }
    return activeInHierarchy_;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    bool before = activeInHierarchy();
    activeSelf_ = value;
    // Must sit between the two reads: with an unmoved stamp the second would repeat the cached
    // first. Under an inactive parent, switching false to true gives false both times, so no
    // change is reported.
    world().NoteActivityChange();
    bool after = activeInHierarchy();
    if (before != after) world().OnActiveInHierarchyChanged(this, after);
}

Scene GameObject::scene() const {
    const GameObject* root = this;
    while (auto* p = root->parentObject()) root = p;
    return Scene(&world(), root->sceneHandle_);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) throw ArgumentNullException("Value cannot be null.", "component");
    // Read before the move, since argument evaluation order is unspecified.
    const FrameHookMask frameHooks = component->ImplementedFrameHooks();
    return Attach(std::move(component), frameHooks);
}

Component* GameObject::Attach(std::unique_ptr<Component> component, FrameHookMask frameHooks) {
    if (dynamic_cast<Transform*>(component.get()))
        throw InvalidOperationException("A game object has exactly one Transform.");
    Component* raw = component.get();
    raw->frameHooks_ = frameHooks;
    raw->gameObject_ = this;
    raw->transform_ = transform_;
    components_.push_back(std::move(component));
    // A remembered null for this type would otherwise hide the new component, also from lookups
    // made during OnComponentAdded.
    ForgetLookups();
    world().NoteStructureChange();
    world().OnComponentAdded(raw);
    return raw;
}

bool GameObject::VisitImpl(bool includeInactive, const std::function<bool(const GameObject&)>& fn) const {
    // True skips this subtree but lets siblings continue; false ends the whole walk. Ancestors
    // were already checked by VisitHierarchy, so the own flag is enough.
    if (!includeInactive && !activeSelf_) return true;
    if (!fn(*this)) return false;
    for (auto* child : transform_->children_)
        if (!child->gameObject()->VisitImpl(includeInactive, fn)) return false;
    return true;
}

void GameObject::VisitHierarchy(bool includeInactive, const std::function<bool(const GameObject&)>& fn) const {
    if (!includeInactive && !activeInHierarchy()) return;
    VisitImpl(includeInactive, fn);
}

GameObject* GameObject::Find(const std::string& name) {
    GameObject* found = nullptr;
    for (auto* root : World::Require().RootObjects()) {
        root->VisitHierarchy(false, [&](const GameObject& go) {
            if (go.name() == name) found = const_cast<GameObject*>(&go);
            return found == nullptr;
        });
        if (found) break;
    }
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (auto* root : World::Require().RootObjects())
        root->VisitHierarchy(false, [&](const GameObject& go) {
            if (go.CompareTag(tag)) out.push_back(const_cast<GameObject*>(&go));
            return true;
        });
    return out;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    // Walks every root even when the first object matches.
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

} // namespace engine
