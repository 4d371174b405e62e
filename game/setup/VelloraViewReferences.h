#pragma once
// The views the publisher's services open, handed to the services root: the first-launch
// login modal (pushed by ShowVelloraIdLoginModal) and the full-screen spinner shown while
// a logout runs. Unset references open nothing. The root is found each frame until one
// exists, since it may be made after this component.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/uicommon/ViewUIReferenceAsset.h"

namespace Orvane::Setup {

class VelloraViewReferences : public engine::Behaviour {
    ENGINE_COMPONENT(VelloraViewReferences)
public:
    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<UICommon::ViewUIReferenceAsset> viewRefVelloraFirstBoot;
    engine::Ref<UICommon::ViewUIReferenceAsset> viewRefOverlaySpinner;

protected:
    void Update() override;

private:
    bool bound_ = false;
};

} // namespace Orvane::Setup
