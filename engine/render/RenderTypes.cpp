#include "engine/render/RenderTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/FieldCodecs.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace engine::render {

void Camera::Reflect(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
    v("rect", rect);
    v("depth", depth);
    v("cullingMask", cullingMask);
}

void RegisterRenderTypes() {
    RegisterComponent<Camera>();
    RegisterComponent<MeshRenderer>();
}

} // namespace engine::render
