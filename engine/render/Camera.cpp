/*
 * Maps points between world, viewport and screen space, builds the view and projection matrices,
 * and tracks which cameras are enabled. World points pass through ToLocal into an unscaled camera
 * space with +z forward, then to viewport coordinates, and pixelRect turns those into pixels; the
 * reverse path ends in FromLocal. pixelRect also supplies the default aspect, so target size and
 * rect affect the projection too. OnEnable and OnDisable maintain one shared list, which main and
 * allCameras filter as they read it.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/base/WorldLocal.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

struct CameraList {
    std::vector<Ref<Camera>> enabled;
};

CameraList& Cameras() { return WorldStatic<CameraList>(); }

// Keeps divisions finite for points on the camera plane.
float SafeDepth(float z) {
    constexpr float kMin = 1e-7f;
    if (std::fabs(z) >= kMin) return z;
    // Keeps the sign, so a point just behind the plane still projects as behind; exactly 0 counts
    // as in front.
    return z < 0 ? -kMin : kMin;
}

} // namespace

float Camera::aspect() const {
    // Zero or less means no explicit aspect. A 1920x1080 target with a half-width rect then gives
    // 960 / 1080, about 0.89.
    if (aspect_ > 0) return aspect_;
    Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

void Camera::SetTargetSize(int width, int height) {
    // Negative sizes become 0, which pixelRect reads as "use the screen", separately for width and
    // height.
    targetWidth_ = std::max(0, width);
    targetHeight_ = std::max(0, height);
}

Rect Camera::pixelRect() const {
    float w = static_cast<float>(targetWidth_ > 0 ? targetWidth_ : Screen::width());
    float h = static_cast<float>(targetHeight_ > 0 ? targetHeight_ : Screen::height());
    // Clamps the edges, not the size: rect {0.5, 0, 1, 1} on an 800-pixel-wide target has xMax
    // 1.5, cut to 1, so it covers x 400 to 800.
    float x0 = Mathf::Clamp01(rect.xMin()), x1 = Mathf::Clamp01(rect.xMax());
    float y0 = Mathf::Clamp01(rect.yMin()), y1 = Mathf::Clamp01(rect.yMax());
    return Rect(x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h);
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

Vector3 Camera::ToLocal(Vector3 world) const {
    // Subtract first, then unrotate; FromLocal undoes the two steps in the opposite order.
    return Quaternion::Inverse(transform()->rotation()) * (world - transform()->position());
}

Vector3 Camera::FromLocal(Vector3 local) const { return transform()->position() + transform()->rotation() * local; }

Matrix4x4 Camera::worldToCameraMatrix() const {
    Matrix4x4 flip = Matrix4x4::Scale(Vector3(1, 1, -1));
    Matrix4x4 pose = Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one);
    // The inverse pose applies first, then the flip: a point 5 units ahead goes from z = 5 to z =
    // -5, as projectionMatrix expects.
    return flip * pose.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    float n = nearClipPlane, f = farClipPlane, a = aspect();
    Matrix4x4 m{};
    if (orthographic) {
        float t = orthographicSize, r = orthographicSize * a;
        m.m00 = 1.0f / r;
        m.m11 = 1.0f / t;
        m.m22 = -2.0f / (f - n);
        m.m23 = -(f + n) / (f - n);
        m.m33 = 1.0f;
    } else {
        float cot = 1.0f / std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
        m.m00 = cot / a;
        m.m11 = cot;
        m.m22 = -(f + n) / (f - n);
        m.m23 = -2.0f * f * n / (f - n);
        // Puts -z, the distance ahead, into w. After the divide the near plane lands at -1 (clip z
        // -n over w n) and the far plane at 1.
        m.m32 = -1.0f;
    }
    return m;
}

Vector3 Camera::WorldToViewportPoint(Vector3 position) const {
    Vector3 local = ToLocal(position);
    float a = aspect();
    if (orthographic) {
        return {0.5f + 0.5f * local.x / (orthographicSize * a), 0.5f + 0.5f * local.y / orthographicSize, local.z};
    }
    float halfH = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    float z = SafeDepth(local.z);
    // With a 90 degree field of view and aspect 2, local (2, 0, 2) gives x = 0.5 + 1 / 4 = 0.75.
    // The returned z is the true depth, not the one adjusted for division.
    return {0.5f + 0.5f * local.x / (z * halfH * a), 0.5f + 0.5f * local.y / (z * halfH), local.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 position) const {
    float a = aspect();
    float nx = (position.x - 0.5f) * 2.0f, ny = (position.y - 0.5f) * 2.0f;
    if (orthographic)
        return FromLocal({nx * orthographicSize * a, ny * orthographicSize, position.z});
    float halfH = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    // Offsets grow with depth, so at z = 0 every viewport point lands on the camera's position.
    return FromLocal({nx * halfH * a * position.z, ny * halfH * position.z, position.z});
}

Vector3 Camera::ViewportToScreenPoint(Vector3 position) const {
    Rect r = pixelRect();
    return {r.x + position.x * r.width, r.y + position.y * r.height, position.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 position) const {
    Rect r = pixelRect();
    float w = r.width > 0 ? r.width : 1.0f, h = r.height > 0 ? r.height : 1.0f;
    return {(position.x - r.x) / w, (position.y - r.y) / h, position.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 position) const {
    return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 position) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(position));
}

Ray Camera::ViewportPointToRay(Vector3 position) const {
    float a = aspect();
    float nx = (position.x - 0.5f) * 2.0f, ny = (position.y - 0.5f) * 2.0f;
    if (orthographic) {
        Vector3 origin = FromLocal({nx * orthographicSize * a, ny * orthographicSize, nearClipPlane});
        return Ray(origin, transform()->forward());
    }
    float halfH = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    // With z = 1, scaling by nearClipPlane puts the origin at exactly that depth, even for points
    // off centre. The input's z plays no part.
    Vector3 dirLocal{nx * halfH * a, ny * halfH, 1.0f};
    Vector3 origin = FromLocal(dirLocal * nearClipPlane);
    return Ray(origin, transform()->rotation() * dirLocal);
}

Ray Camera::ScreenPointToRay(Vector3 position) const { return ViewportPointToRay(ScreenToViewportPoint(position)); }

Camera* Camera::main() {
    for (auto& ref : Cameras().enabled)
        if (auto* cam = ref.Get(); cam && cam->isActiveAndEnabled() && cam->CompareTag("MainCamera")) return cam;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (auto& ref : Cameras().enabled)
        if (auto* cam = ref.Get(); cam && cam->isActiveAndEnabled()) out.push_back(cam);
    return out;
}

void Camera::OnEnable() {
    auto& list = Cameras().enabled;
    // Removing this camera before appending prevents duplicates and moves it to the end when
    // enabled again, which can change the camera main() picks. Empty refs are dropped on the way.
    std::erase_if(list, [&](const Ref<Camera>& r) { return !r || r.Get() == this; });
    list.emplace_back(this);
}

void Camera::OnDisable() {
    std::erase_if(Cameras().enabled, [&](const Ref<Camera>& r) { return !r || r.Get() == this; });
}

} // namespace engine::render
