#pragma once
// Finds what lies under a pointer. The event system asks every active raycaster and
// sorts the hits front to back.
#include "engine/render/Camera.h"
#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

#include <climits>
#include <vector>

namespace engine::ui {

class Canvas;

class BaseRaycaster : public UIBehaviour {
public:
    virtual void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) = 0;
    // The camera pointer positions are seen through; none for screen overlays.
    virtual render::Camera* eventCamera() const = 0;
    // Between raycasters, higher priorities come first.
    virtual int sortOrderPriority() const { return INT_MIN; }
    virtual int renderOrderPriority() const { return INT_MIN; }
    // The top-most raycaster at or above this one.
    BaseRaycaster* rootRaycaster() const;

    static std::vector<BaseRaycaster*> allRaycasters();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Hits the graphics of its canvas whose rects contain the pointer, front to back.
class GraphicRaycaster : public BaseRaycaster {
    ENGINE_COMPONENT(GraphicRaycaster)
public:
    void Reflect(FieldVisitor& v) override;
    // Skips graphics that face away from the viewer.
    bool ignoreReversedGraphics = true;

    void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& resultAppendList) override;
    render::Camera* eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;
    Canvas* canvas() const;
};

} // namespace engine::ui
