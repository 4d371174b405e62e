#pragma once
// The rectangle of a UI element, laid out against its parent's rectangle. The
// anchors are fractions of the parent's rect; the pivot is the element's own origin
// as a fraction of its size; the size delta is the size beyond what the anchors span;
// the anchored position is the pivot's offset from the anchor reference point.
//
// It sits next to the object's Transform and keeps the Transform's local position in
// step: the anchored position is read from it, so moving the Transform moves the rect.
// When a rect changes, its children keep their anchored positions (their local
// positions follow) and every UI behaviour on a resized object hears of it.
#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <array>
#include <string>

namespace engine::ui {

class RectTransform final : public Component {
    ENGINE_COMPONENT(RectTransform)
public:
    void Reflect(FieldVisitor& v) override;
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    static RectTransform* Of(const GameObject* go);
    static RectTransform* Of(const Component* c);
    // The object's rect transform, added when it has none.
    static RectTransform* Require(GameObject* go);
    // A new active object with a rect transform under `parent`, anchored position zero.
    static RectTransform* Create(const std::string& name, RectTransform* parent = nullptr);

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 value);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 value);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 value);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 value);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 value);
    // The anchored position with the local z.
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 value);
    // The lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 value);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 value);

    // In local space: the pivot is at the origin.
    Rect rect() const;
    // Bottom left, top left, top right, bottom right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;

    // Sizes the rect along one axis, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the rect to one edge of the parent at `inset` from it, with this size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Moves the children placed against an older rect of this one to their anchors in its
    // rect now (a rect whose fields were read from a file changes without telling them).
    void RelayOutChildren();

    RectTransform* parentRectTransform() const;
    // The parent's rect; empty at the origin when the parent has no rect transform.
    Rect parentRect() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

private:
    Vector2 AnchorReference(Rect parent) const;
    Rect RectFor(Vector2 parentSize) const;
    // Runs `change` on the anchored position and fields, then re-places the rect and
    // tells the children and behaviours when its size or pivot moved.
    template <class Fn>
    void Change(Fn change);
    void OnRectChanged(Rect before);
    void ParentRectChanged(Rect before, Rect after);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    Rect lastRect_;
    // The parent's rect this one was last placed against; unset until it is placed.
    bool placed_ = false;
    Rect placedIn_;
};

// Records which rect properties a component drives. The editor shows them; the
// runtime keeps no state, so this is bookkeeping only.
enum class DrivenTransformProperties : int {
    None = 0,
    AnchoredPositionX = 1 << 1,
    AnchoredPositionY = 1 << 2,
    AnchoredPositionZ = 1 << 3,
    Rotation = 1 << 4,
    ScaleX = 1 << 5,
    ScaleY = 1 << 6,
    ScaleZ = 1 << 7,
    AnchorMinX = 1 << 8,
    AnchorMinY = 1 << 9,
    AnchorMaxX = 1 << 10,
    AnchorMaxY = 1 << 11,
    SizeDeltaX = 1 << 12,
    SizeDeltaY = 1 << 13,
    PivotX = 1 << 14,
    PivotY = 1 << 15,
};
constexpr DrivenTransformProperties operator|(DrivenTransformProperties a, DrivenTransformProperties b) {
    return static_cast<DrivenTransformProperties>(static_cast<int>(a) | static_cast<int>(b));
}

struct DrivenRectTransformTracker {
    void Add(const Object*, RectTransform*, DrivenTransformProperties) {}
    void Clear() {}
};

} // namespace engine::ui
