#pragma once
// Handle assets: a view or a group registers with its handle, and code that holds no
// scene reference reaches it through the handle. The last registration wins; a
// destroyed view or group counts as absent. Without a registered one every operation
// does nothing and the queries answer false or none.
#include "engine/assets/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <string>

namespace KestrumGames::UI::Common {
class ViewUIController;
}

namespace Orvane::UICommon {

class ViewGroupUIController;
class ViewHeaderUIController;

class ViewUIReferenceAsset : public engine::Asset {
    ENGINE_ASSET(ViewUIReferenceAsset)
public:
    void Reflect(engine::FieldVisitor& v) override;

    std::string developerNotes;
    engine::Ref<KestrumGames::UI::Common::ViewUIController> viewReference;

    KestrumGames::UI::Common::ViewUIController* View() const { return viewReference.Get(); }
    bool IsValid() const { return View() != nullptr; }
    bool IsShowing() const;
    bool IsShown() const;
    bool IsShowingOrShown() const;
    bool IsHiddenOrHiding() const;
    void Show();
    void Hide();
    void Push();
    void Pop();
    void CompleteAnimating();
    template <class T>
    T* GetComponent() const;
    void RegisterHeaderController(ViewHeaderUIController* header);
    // Logs when another live view was registered; `view` is registered in every case.
    void Register(KestrumGames::UI::Common::ViewUIController* view);
    void Unregister(KestrumGames::UI::Common::ViewUIController* view);
};

class ViewGroupUIReferenceAsset : public engine::Asset {
    ENGINE_ASSET(ViewGroupUIReferenceAsset)
public:
    void Reflect(engine::FieldVisitor& v) override;

    std::string developerNotes;
    engine::Ref<ViewGroupUIController> viewGroupReference;

    ViewGroupUIController* ViewGroup() const { return viewGroupReference.Get(); }
    bool IsValid() const { return ViewGroup() != nullptr; }
    bool HasViewShowing() const;
    void HideAllViews();
    void Register(ViewGroupUIController* viewGroup);
    void Unregister(ViewGroupUIController* viewGroup);
};

} // namespace Orvane::UICommon

#include "game/uicommon/ViewUIController.h"

namespace Orvane::UICommon {

template <class T>
T* ViewUIReferenceAsset::GetComponent() const {
    auto* view = View();
    return view ? view->gameObject()->GetComponent<T>() : nullptr;
}

} // namespace Orvane::UICommon
