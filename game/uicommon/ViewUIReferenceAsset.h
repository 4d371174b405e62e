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

class ViewGroupUIController;
class ViewHeaderUIController;
class ViewUIController;

class ViewUIReferenceAsset : public engine::Asset {
    ENGINE_ASSET(ViewUIReferenceAsset)
public:
    void Reflect(engine::FieldVisitor& v) override;

    std::string developerNotes;
    engine::Ref<ViewUIController> viewReference;

    ViewUIController* View() const { return viewReference.Get(); }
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
    void Register(ViewUIController* view);
    void Unregister(ViewUIController* view);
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

} // namespace KestrumGames::UI::Common

#include "game/uicommon/ViewUIController.h"

template <class T>
T* KestrumGames::UI::Common::ViewUIReferenceAsset::GetComponent() const {
    auto* view = View();
    return view ? view->gameObject()->GetComponent<T>() : nullptr;
}
