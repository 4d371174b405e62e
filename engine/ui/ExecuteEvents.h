#pragma once
// Delivers an event to the handlers on an object:
//   ExecuteEvents::Execute(go, data, ExecuteEvents::pointerClickHandler);
// Only components that are active and enabled take part. A handler that throws is
// logged and the others still run.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/EventInterfaces.h"

#include <type_traits>
#include <vector>

namespace engine::ui {

class ExecuteEvents {
public:
    static constexpr auto pointerEnterHandler = &IPointerEnterHandler::OnPointerEnter;
    static constexpr auto pointerExitHandler = &IPointerExitHandler::OnPointerExit;
    static constexpr auto pointerDownHandler = &IPointerDownHandler::OnPointerDown;
    static constexpr auto pointerUpHandler = &IPointerUpHandler::OnPointerUp;
    static constexpr auto pointerClickHandler = &IPointerClickHandler::OnPointerClick;
    static constexpr auto initializePotentialDrag = &IInitializePotentialDragHandler::OnInitializePotentialDrag;
    static constexpr auto beginDragHandler = &IBeginDragHandler::OnBeginDrag;
    static constexpr auto dragHandler = &IDragHandler::OnDrag;
    static constexpr auto endDragHandler = &IEndDragHandler::OnEndDrag;
    static constexpr auto dropHandler = &IDropHandler::OnDrop;
    static constexpr auto scrollHandler = &IScrollHandler::OnScroll;
    static constexpr auto updateSelectedHandler = &IUpdateSelectedHandler::OnUpdateSelected;
    static constexpr auto selectHandler = &ISelectHandler::OnSelect;
    static constexpr auto deselectHandler = &IDeselectHandler::OnDeselect;
    static constexpr auto moveHandler = &IMoveHandler::OnMove;
    static constexpr auto submitHandler = &ISubmitHandler::OnSubmit;
    static constexpr auto cancelHandler = &ICancelHandler::OnCancel;

    // Calls `method` on every valid handler on `target`; true when there was one.
    template <class Handler, class Param, class Data>
        requires std::is_base_of_v<Param, Data>
    static bool Execute(GameObject* target, Data& data, void (Handler::*method)(Param&)) {
        if (!target || !target->IsAlive()) return false;
        auto handlers = Handlers<Handler>(target);
        for (Handler* h : handlers) {
            auto* asComponent = dynamic_cast<Component*>(h);
            if (asComponent && !asComponent->IsAlive()) continue;
            try {
                (h->*method)(data);
            } catch (const std::exception& e) {
                Debug::LogException(e, asComponent);
            }
        }
        return !handlers.empty();
    }

    // Executes on the first object from `root` upwards that has a handler; answers it.
    template <class Handler, class Param, class Data>
        requires std::is_base_of_v<Param, Data>
    static GameObject* ExecuteHierarchy(GameObject* root, Data& data, void (Handler::*method)(Param&)) {
        for (GameObject* go = root; go; go = go->parentObject())
            if (Execute(go, data, method)) return go;
        return nullptr;
    }

    template <class Handler>
    static bool CanHandleEvent(const GameObject* go) {
        return go && !Handlers<Handler>(go).empty();
    }

    // The first object from `root` upwards with a valid handler of the kind.
    template <class Handler>
    static GameObject* GetEventHandler(GameObject* root) {
        for (GameObject* go = root; go; go = go->parentObject())
            if (CanHandleEvent<Handler>(go)) return go;
        return nullptr;
    }
    template <class Handler, class Param>
    static GameObject* GetEventHandler(GameObject* root, void (Handler::*)(Param&)) {
        return GetEventHandler<Handler>(root);
    }

    // `root` and its parents, innermost first.
    static std::vector<GameObject*> GetEventChain(GameObject* root) {
        std::vector<GameObject*> chain;
        for (GameObject* go = root; go; go = go->parentObject()) chain.push_back(go);
        return chain;
    }

private:
    template <class Handler>
    static std::vector<Handler*> Handlers(const GameObject* go) {
        std::vector<Handler*> out;
        if (!go->activeInHierarchy()) return out;
        for (auto* h : go->GetComponents<Handler>()) {
            auto* c = dynamic_cast<Component*>(h);
            if (!c || c->isActiveAndEnabled()) out.push_back(h);
        }
        return out;
    }
};

} // namespace engine::ui
