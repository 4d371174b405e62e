/*
 * Finds the UI behaviours on an object, or depth-first through its descendants too, and calls one
 * notification hook on each. A size change goes to the object alone, while the two canvas
 * notifications go down the whole subtree, parents before children.
 */
#include "engine/ui/UIBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

RectTransform* UIBehaviour::rectTransform() const { return RectTransform::Require(gameObject()); }

namespace {

template <class Fn>
void ForEachOn(GameObject* go, Fn fn) {
    // Disabled behaviours are notified too. The check runs right before each call.
    for (auto* b : go->GetComponents<UIBehaviour>())
        if (b->HasAwoken() && b->IsAlive()) fn(b);
}

template <class Fn>
void ForEachBelow(GameObject* go, Fn fn) {
    ForEachOn(go, fn);
    for (auto* child : go->transform()->Children()) ForEachBelow(child->gameObject(), fn);
}

} // namespace

void UIBehaviour::SendRectTransformDimensionsChange(GameObject* go) {
    ForEachOn(go, [](UIBehaviour* b) { b->OnRectTransformDimensionsChange(); });
}

void UIBehaviour::SendCanvasGroupChanged(GameObject* go) {
    ForEachBelow(go, [](UIBehaviour* b) { b->OnCanvasGroupChanged(); });
}

void UIBehaviour::SendCanvasHierarchyChanged(GameObject* go) {
    ForEachBelow(go, [](UIBehaviour* b) { b->OnCanvasHierarchyChanged(); });
}

} // namespace engine::ui
