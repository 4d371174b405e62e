#pragma once
// Position, rotation and scale in a parent hierarchy. Children are ordered (sibling index).
#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
public:
    Transform();

    // Local pose, relative to the parent.
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 value) { localPosition_ = value; MarkChanged(); }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion value) { localRotation_ = Quaternion::Normalize(value); MarkChanged(); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 value) { localScale_ = value; MarkChanged(); }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 euler) { SetLocalRotation(Quaternion::Euler(euler)); }
    void SetLocalPositionAndRotation(Vector3 position, Quaternion rotation) {
        SetLocalPosition(position);
        SetLocalRotation(rotation);
    }

    // World pose.
    Vector3 position() const;
    void SetPosition(Vector3 value);
    Quaternion rotation() const;
    void SetRotation(Quaternion value);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 euler) { SetRotation(Quaternion::Euler(euler)); }
    void SetPositionAndRotation(Vector3 position, Quaternion rotation) {
        SetPosition(position);
        SetRotation(rotation);
    }
    // The product of the scales up the hierarchy (exact without rotated non-uniform scale).
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    void SetForward(Vector3 value) { SetRotation(Quaternion::LookRotation(value)); }
    void SetUp(Vector3 value) { SetRotation(Quaternion::FromToRotation(Vector3::up, value)); }
    void SetRight(Vector3 value) { SetRotation(Quaternion::FromToRotation(Vector3::right, value)); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

    void Translate(Vector3 translation, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void Rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float angle);
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up);
    void LookAt(const Transform* target, Vector3 worldUp = Vector3::up) { LookAt(target->position(), worldUp); }

    // Set by every pose change; cleared by whoever watches it.
    bool hasChanged = true;

    // Change stamps, for watchers that must not clear hasChanged. A stamp comes from the
    // world's rising counter, so it is never reused within the world.
    // Taken by every set of the local pose (equal value or not) and by re-parenting.
    uint64_t poseStamp() const { return poseStamp_; }
    // The latest poseStamp from here up to the root: while it stays the same, neither this
    // transform nor any ancestor was set or re-parented, so the world pose is unchanged.
    // Remembered until the world's counter moves, so a sweep over many transforms that share
    // ancestors walks each ancestor once.
    uint64_t hierarchyStamp() const;

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // A copy of the direct children in order, safe to iterate while re-parenting.
    std::vector<Transform*> Children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();
    bool IsChildOf(const Transform* ancestor) const;
    // Direct or deep child by name; "a/b" walks a path.
    Transform* Find(const std::string& path) const;

    std::unique_ptr<Component> CreateSame() const override { return nullptr; }
    const char* ComponentTypeName() const override { return "engine::Transform"; }

private:
    friend class World;
    friend class GameObject;
    void MarkChanged();
    void TakeStamp();
    void DetachFromParent();
    void NotifyChildrenChanged();
    void NotifyParentChanged();
    struct WorldPose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    WorldPose CaptureWorldPose() const { return {position(), rotation(), lossyScale()}; }
    void RestoreWorldPose(const WorldPose& pose);

    Vector3 localPosition_ = Vector3::zero;
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_ = Vector3::one;

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    uint64_t poseStamp_;
    mutable uint64_t hierarchyStamp_ = 0;
    mutable uint64_t hierarchyCheckedAt_ = ~uint64_t{0};
    // The world matrix and rotation as of a hierarchy stamp (0: not computed): reads between
    // sets cost no walk up the parents' products.
    mutable Matrix4x4 worldMatrix_;
    mutable uint64_t worldMatrixStamp_ = 0;
    mutable Quaternion worldRotation_ = Quaternion::identity;
    mutable uint64_t worldRotationStamp_ = 0;
};

} // namespace engine
