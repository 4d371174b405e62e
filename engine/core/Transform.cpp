#include "engine/core/Transform.h"

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw ArgumentOutOfRangeException("Transform child out of bounds", "index");
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        auto roots = Scene(&world(), gameObject()->sceneHandle_).GetRootGameObjects();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == gameObject()) return static_cast<int>(i);
        return 0;
    }
    auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    parent_->NotifyChildrenChanged();
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::Find(const std::string& path) const {
    auto slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (auto* child : children_) {
        if (child->name() != head) continue;
        if (slash == std::string::npos) return child;
        if (auto* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(this))
        throw InvalidOperationException("Cannot make a transform a child of itself or of its descendants.");
    World& w = world();
    GameObject* go = gameObject();
    bool wasActive = go->activeInHierarchy();
    WorldPose pose = worldPositionStays ? CaptureWorldPose() : WorldPose{};
    Transform* oldParent = parent_;
    if (oldParent) {
        DetachFromParent();
        oldParent->NotifyChildrenChanged();
    } else {
        w.RemoveRoot(go);
    }
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(this);
        newParent->NotifyChildrenChanged();
    } else {
        w.AddRoot(go, oldParent ? oldParent->gameObject()->scene().handle() : w.activeSceneHandle());
    }
    if (worldPositionStays) RestoreWorldPose(pose);
    NotifyParentChanged();
    bool nowActive = go->activeInHierarchy();
    if (wasActive != nowActive) w.OnActiveInHierarchyChanged(go, nowActive);
}

void Transform::NotifyChildrenChanged() {
    auto& comps = gameObject()->components_;
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i]->awoken_) comps[i]->OnTransformChildrenChanged();
}

void Transform::NotifyParentChanged() {
    auto& comps = gameObject()->components_;
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i]->awoken_) comps[i]->OnTransformParentChanged();
}

void Transform::DetachChildren() {
    for (auto* child : Children()) child->SetParent(nullptr, true);
}

} // namespace engine
