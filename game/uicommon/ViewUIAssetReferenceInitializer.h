#pragma once
// Registers its views with their handles when it is created, so views whose objects
// start inactive are reachable through their handles from the start.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <vector>

namespace KestrumGames::UI::Common {
class ViewUIController;
}

namespace Orvane::UICommon {


class ViewUIAssetReferenceInitializer : public engine::Behaviour {
    ENGINE_COMPONENT(ViewUIAssetReferenceInitializer)
public:
    void Reflect(engine::FieldVisitor& v) override;
    std::vector<engine::Ref<KestrumGames::UI::Common::ViewUIController>> viewUIControllers;

protected:
    void Awake() override;
};

} // namespace Orvane::UICommon
