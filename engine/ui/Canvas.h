#pragma once
// The root of a drawn UI tree. A root canvas in a screen space mode drives its own
// rect transform: it covers the screen (overlay) or its camera's view at
// `planeDistance` (camera mode), in canvas units of 1 / scaleFactor pixels. A world
// canvas is placed like any object. Nested canvases take the root's scale.
#include "engine/core/Event.h"
#include "engine/math/Rect.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIBehaviour.h"

#include <vector>

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public UIBehaviour {
    ENGINE_COMPONENT(Canvas)
public:
    void Reflect(FieldVisitor& v) override;
    // Nested canvases answer their root's mode and camera.
    RenderMode renderMode() const;
    void SetRenderMode(RenderMode value);
    // The camera of camera-mode and world canvases; may be none.
    render::Camera* worldCamera() const;
    void SetWorldCamera(render::Camera* camera);
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float value);
    // Pixels per canvas unit. Nested canvases answer their root's. Values that are not
    // positive and finite are ignored.
    float scaleFactor() const;
    void SetScaleFactor(float value);
    float referencePixelsPerUnit = 100.0f;

    // Draw order: overlay canvases in front of the others, then higher sorting order.
    // A nested canvas sorts on its own only with overrideSorting.
    int sortingOrder = 0;
    int sortingLayerID = 0;
    bool overrideSorting = false;
    bool pixelPerfect = false;
    int targetDisplay = 0;

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The canvas whose sorting this one draws with: itself when it is a root or
    // overrides the sorting, else its root.
    const Canvas* sortingCanvas() const;
    // The pixel area drawn to: the screen, or the camera's pixel rect in camera mode.
    Rect pixelRect() const;
    // Position of the root canvas in the drawing order (later is in front).
    int renderOrder() const;

    // Re-sizes this root canvas to its screen or camera now.
    void UpdateRootRect();

    // Runs the canvas update now: scalers, root canvas rects, will-render listeners
    // and the queued layout rebuilds.
    static void ForceUpdateCanvases();
    static Event<>& willRenderCanvases();
    // The nearest enabled canvas on this object or above it.
    static Canvas* FindFor(const GameObject* go);
    static std::vector<Canvas*> allCanvases();
    static void UpdateRootCanvases();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Ref<render::Camera> worldCamera_;
    float planeDistance_ = 100.0f;
    float scaleFactor_ = 1.0f;
    int registration_ = 0;
};

} // namespace engine::ui
