#pragma once
// An image that shows only where its mask is absent: it draws with a copy of its material
// whose stencil compares "not equal".
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"

namespace Orvane::Frontend {

class InvertedMaskUI : public engine::ui::Image {
    ENGINE_COMPONENT(InvertedMaskUI)

public:
    static constexpr int kStencilNotEqual = 6;

    // A fresh copy on each request.
    std::shared_ptr<engine::render::Material> GetModifiedMaterial(std::shared_ptr<engine::render::Material> base) const override;

protected:
    void Start() override;

private:
    engine::Routine FlipMaskableNextFrame();
};

} // namespace Orvane::Frontend
