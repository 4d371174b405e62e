#include "game/presentation/OutlineMesh.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/Methods.h"
#include "engine/render/Renderer.h"

namespace Orvane::FX {

void OutlineMesh::Awake() { Apply(); }

void OutlineMesh::SetOutlineEnabled(bool on) {
    isOn = on;
    Apply();
}

void OutlineMesh::Apply() {
    for (auto& renderer : outlineRenderers)
        if (auto* r = renderer.Get()) r->SetEnabled(isOn);
}

void OutlineMesh::Reflect(engine::FieldVisitor& v) { v("outlineRenderers", outlineRenderers); }

void OutlineMesh::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetOutlineEnabled", &OutlineMesh::SetOutlineEnabled);
}

} // namespace Orvane::FX
