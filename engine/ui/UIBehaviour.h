#pragma once
// Base of the UI components: the Behaviour lifecycle plus the UI's own notifications
// (rect size changed, canvas group changed, canvas hierarchy changed).
#include "engine/core/Behaviour.h"

namespace engine::ui {

class RectTransform;

class UIBehaviour : public Behaviour {
public:
    // Active in the hierarchy and enabled.
    virtual bool IsActive() const { return isActiveAndEnabled(); }
    // The object's rect transform, added when the object has none yet.
    RectTransform* rectTransform() const;

    // Delivers a notification to every awoken UI behaviour on `go`.
    static void SendRectTransformDimensionsChange(GameObject* go);
    // To every awoken UI behaviour on `go` and its descendants.
    static void SendCanvasGroupChanged(GameObject* go);
    static void SendCanvasHierarchyChanged(GameObject* go);

protected:
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasHierarchyChanged() {}
};

} // namespace engine::ui
