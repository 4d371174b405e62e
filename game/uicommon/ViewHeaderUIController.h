#pragma once
// A header view shown while any of a set of views shows; each entry raises its own
// events when its view shows.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"

#include <vector>

namespace KestrumGames::UI::Common {
class ViewUIController;
}

namespace Orvane::UICommon {

class ViewUIReferenceAsset;

class ViewHeaderUIController : public engine::Behaviour {
    ENGINE_COMPONENT(ViewHeaderUIController)
public:
    struct ViewEntry {
        engine::Ref<ViewUIReferenceAsset> View;
        engine::EventList<> OnWillShow, OnDidShow;
        void Reflect(engine::FieldVisitor& v);
    };
    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<KestrumGames::UI::Common::ViewUIController> HeaderView;
    std::vector<ViewEntry> GroupViews;

    void NotifyShow(KestrumGames::UI::Common::ViewUIController* callingView, bool instant);
    void NotifyDidShow(KestrumGames::UI::Common::ViewUIController* callingView);
    // Hides the header unless one of its views is still showing or shown.
    void NotifyHide(KestrumGames::UI::Common::ViewUIController* callingView);

protected:
    void Start() override;
};

} // namespace Orvane::UICommon
