#pragma once
// A camera: where the world is seen from and how it maps to the screen. Headless it
// is pure maths (projections and screen/viewport/world conversions); the window
// build draws through it. Looks along its transform's forward (+z), y up.
#include "engine/assets/LayerMask.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Ray.h"

#include <vector>

namespace engine::render {

// What a camera fills its rect with before drawing: the sky, its background colour, or
// nothing but depth (drawing over the cameras before it), or nothing at all.
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
    ENGINE_COMPONENT(Camera)
public:
    void Reflect(FieldVisitor& v) override;
    // Vertical field of view in degrees (perspective).
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    // Half the vertical view size in world units (orthographic).
    float orthographicSize = 5.0f;
    // The part of the target this camera draws to, in 0..1 of its width and height.
    Rect rect{0, 0, 1, 1};
    // Cameras draw in ascending depth; the event system prefers higher depth.
    float depth = 0.0f;
    // The layers drawn: all but "Hidden" unless set.
    LayerMask cullingMask{~LayerMask::GetMask("Hidden")};
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};

    // Width over height: the pixel rect's unless set explicitly.
    float aspect() const;
    void SetAspect(float value) { aspect_ = value; }
    void ResetAspect() { aspect_ = 0; }

    // The pixel size of what the camera draws to: the screen unless a target size is set.
    void SetTargetSize(int width, int height);
    void ClearTargetSize() { targetWidth_ = targetHeight_ = 0; }
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // World to camera space with the camera looking along -z (the drawing convention).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
    // Camera space to clip space (x, y, z in -1..1 inside the view).
    Matrix4x4 projectionMatrix() const;

    // Screen points are pixels (origin bottom left), viewport points 0..1; z is the
    // distance in front of the camera along its forward axis (negative behind it).
    Vector3 WorldToViewportPoint(Vector3 position) const;
    Vector3 WorldToScreenPoint(Vector3 position) const;
    Vector3 ViewportToWorldPoint(Vector3 position) const;
    Vector3 ScreenToWorldPoint(Vector3 position) const;
    Vector3 ScreenToViewportPoint(Vector3 position) const;
    Vector3 ViewportToScreenPoint(Vector3 position) const;
    // Rays start on the near plane.
    Ray ViewportPointToRay(Vector3 position) const;
    Ray ScreenPointToRay(Vector3 position) const;

    // The first enabled camera tagged "MainCamera"; null when there is none.
    static Camera* main();
    // Enabled cameras in the order they were enabled.
    static std::vector<Camera*> allCameras();
    static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Point in camera space (+z forward, not scaled by the transform).
    Vector3 ToLocal(Vector3 world) const;
    Vector3 FromLocal(Vector3 local) const;
    float aspect_ = 0;
    int targetWidth_ = 0;
    int targetHeight_ = 0;
};

} // namespace engine::render
