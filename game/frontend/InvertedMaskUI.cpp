/*
 * Gives an image a material copy with a "not equal" stencil test, and flips its maskable flag one
 * frame after Start.
 */
#include "game/frontend/InvertedMaskUI.h"

#include "engine/render/Material.h"

namespace Orvane::Frontend {

std::shared_ptr<engine::render::Material> InvertedMaskUI::GetModifiedMaterial(std::shared_ptr<engine::render::Material> base) const {
    // The base material is copied because other graphics may share it; without one, the copy
    // starts from "UI/Default".
    auto copy = base ? std::make_shared<engine::render::Material>(*base) : std::make_shared<engine::render::Material>("UI/Default");
    copy->SetFloat("_StencilComp", static_cast<float>(kStencilNotEqual));
    return copy;
}

void InvertedMaskUI::Start() {
    Image::Start();
    StartCoroutine(FlipMaskableNextFrame());
}

engine::Routine InvertedMaskUI::FlipMaskableNextFrame() {
    co_yield nullptr;
    maskable = !maskable;
    // Marks the material as outdated after the flip, so the image does not go on with the one
    // built for the old flag.
    SetMaterialDirty();
}

} // namespace Orvane::Frontend
