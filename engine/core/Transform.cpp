/*
 * Keeps a local pose per transform and derives world poses through the parent chain. World setters
 * convert into the parent's space and end in the local setters, which take a fresh stamp from the
 * world's counter. World matrix and rotation reads compare the newest stamp on the chain with the
 * one they cached and recompute on a mismatch. Re-parenting edits the child lists and the world's
 * root list, then tells awoken components and, if needed, the world about a changed active state.
 */
#include "engine/core/Transform.h"

#include "engine/base/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

// The world must already be reachable through the component base here, since the first stamp comes
// from its counter.
Transform::Transform() : poseStamp_(world().NextPoseStamp()) {}

void Transform::MarkChanged() {
    hasChanged = true;
    TakeStamp();
}

void Transform::TakeStamp() { poseStamp_ = world().NextPoseStamp(); }

// With an own stamp of 7 and a parent chain at 12 the answer is 12; setting this transform next
// might take 13, which then wins. Taking the maximum works because stamps only rise.
uint64_t Transform::hierarchyStamp() const {
    const uint64_t now = world().lastPoseStamp();
    // A stamp taken by any transform of the world ends this shortcut, even an unrelated one; the
    // walk then runs again but may well give the same result, so the cached matrix stays valid.
    if (hierarchyCheckedAt_ != now) {
        hierarchyStamp_ = parent_ ? std::max(poseStamp_, parent_->hierarchyStamp()) : poseStamp_;
        hierarchyCheckedAt_ = now;
    }
    return hierarchyStamp_;
}

Matrix4x4 Transform::localToWorldMatrix() const {
    const uint64_t stamp = hierarchyStamp();
    if (worldMatrixStamp_ != stamp) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        worldMatrix_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        worldMatrixStamp_ = stamp;
    }
    return worldMatrix_;
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

// Under an unrotated parent at (10,0,0) with scale 2, a world position of (14,0,0) is stored as
// local (2,0,0).
void Transform::SetPosition(Vector3 value) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(value) : value);
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    const uint64_t stamp = hierarchyStamp();
    if (worldRotationStamp_ != stamp) {
        worldRotation_ = parent_->rotation() * localRotation_;
        worldRotationStamp_ = stamp;
    }
    return worldRotation_;
}

void Transform::SetRotation(Quaternion value) {
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * value : value);
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::RestoreWorldPose(const WorldPose& pose) {
    SetPosition(pose.position);
    SetRotation(pose.rotation);
    Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3::one;
    // A world scale of 6 under a parent scale of 2 becomes local 3. On an axis where the parent's
    // scale is 0 no local value can restore the world scale, so the world value itself is stored.
    auto divide = [](float a, float b) { return b == 0.0f ? a : a / b; };
    SetLocalScale({divide(pose.scale.x, parentScale.x), divide(pose.scale.y, parentScale.y),
                   divide(pose.scale.z, parentScale.z)});
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::World ? translation : TransformDirection(translation)));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
    Quaternion q = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the transform's own axes; on the left, about the
    // world's.
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo) {
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    else
        SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    // Rotates the offset from the pivot: at (3,0,0) around (1,0,0), 180 degrees about the y axis
    // gives (-1,0,0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    Vector3 dir = worldPosition - position();
    // A target at the transform's own position gives no direction, so the rotation is left as it
    // was.
    if (dir.sqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(dir, worldUp));
}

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

// Does nothing for a root. The order of siblings does not affect poses, so no stamp is taken.
void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // Clamped after the removal: the first of three children asked to go to 3 gets 2, the end of
    // the remaining two.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    world().NoteStructureChange();
    parent_->NotifyChildrenChanged();
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// Counts a transform as its own child, which SetParent relies on to reject itself as parent.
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
        // When the rest of the path fails under this child, the search goes on to later siblings
        // of the same name.
        if (auto* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// Leaves the transform in neither a child list nor the root list; SetParent puts it into one right
// after.
void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    world().NoteActivityChange();
    world().NoteStructureChange();
    TakeStamp();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(this))
        throw InvalidOperationException("Cannot make a transform a child of itself or of its descendants.");
    World& w = world();
    GameObject* go = gameObject();
    // Active state and world pose both depend on the old parent, so they are read before the link
    // is cut.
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
        w.NoteActivityChange();
        w.NoteStructureChange();
        newParent->children_.push_back(this);
        newParent->NotifyChildrenChanged();
    } else {
        // A transform that becomes a root stays in its old parent's scene.
        w.AddRoot(go, oldParent ? oldParent->gameObject()->scene().handle() : w.activeSceneHandle());
    }
    if (worldPositionStays) RestoreWorldPose(pose);
    // Needed when the world pose is not kept: no local setter ran, yet the new parent changes the
    // world pose, and cached values must not match.
    TakeStamp();
    NotifyParentChanged();
    bool nowActive = go->activeInHierarchy();
    if (wasActive != nowActive) w.OnActiveInHierarchyChanged(go, nowActive);
}

void Transform::NotifyChildrenChanged() {
    auto& comps = gameObject()->components_;
    // Indexed, with the size read on each pass, so a callback that adds components does not
    // invalidate the loop.
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i]->awoken_) comps[i]->OnTransformChildrenChanged();
}

void Transform::NotifyParentChanged() {
    auto& comps = gameObject()->components_;
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i]->awoken_) comps[i]->OnTransformParentChanged();
}

void Transform::DetachChildren() {
    // SetParent removes each child from children_, so the loop must run over the copy that
    // Children() returns.
    for (auto* child : Children()) child->SetParent(nullptr, true);
}

} // namespace engine
