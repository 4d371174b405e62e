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

void OutlineMesh::SetIsLooking(bool looking) {
    if (looking == isLooking) return;
    isLooking = looking;
    Apply();
}

void OutlineMesh::Apply() {
    for (auto& renderer : outlineRenderers) {
        engine::render::Renderer* r = renderer.Get();
        if (!r) continue;
        r->SetEnabled(isOn);
        // Through the property block: the outline materials stay shared between objects.
        engine::render::MaterialPropertyBlock block;
        r->GetPropertyBlock(block);
        block.SetColor("_OutlineColor", isLooking ? lookingColor : interestColor);
        block.SetFloat("_OutlineWidth", isLooking ? lookingWidth : interestWidth);
        r->SetPropertyBlock(block);
    }
}

void OutlineMesh::Reflect(engine::FieldVisitor& v) {
    v("outlineRenderers", outlineRenderers);
    v("lookingColor", lookingColor);
    v("lookingWidth", lookingWidth);
    v("interestColor", interestColor);
    v("interestWidth", interestWidth);
}

void OutlineMesh::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("SetOutlineEnabled", &OutlineMesh::SetOutlineEnabled);
}

} // namespace Orvane::FX
