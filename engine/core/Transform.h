#pragma once
// Position, rotation and scale in a parent hierarchy. Children are ordered (sibling index).
#include "engine/core/Component.h"

#include <vector>

namespace engine {

class Transform final : public Component {
public:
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
    void DetachFromParent();
    void NotifyChildrenChanged();
    void NotifyParentChanged();
    struct WorldPose {};
    WorldPose CaptureWorldPose() const { return {}; }
    void RestoreWorldPose(const WorldPose&) {}

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

} // namespace engine
