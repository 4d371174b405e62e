/*
 * Keeps a queue of layout roots and rebuilds each in four walks: widths gathered, widths set,
 * heights gathered, heights set. MarkLayoutForRebuild climbs to the root and queues it once;
 * RebuildPending drains the queue in passes. The rebuilding counter, shared by both ways into
 * Rebuild, stops RebuildPending from running inside a rebuild.
 */
#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/base/WorldLocal.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace engine::ui {

namespace {

struct RebuildQueue {
    std::vector<Ref<RectTransform>> pending;
    int rebuilding = 0;
};

RebuildQueue& Queue() { return WorldStatic<RebuildQueue>(); }

bool Usable(const Component* c) { return c && c->isActiveAndEnabled(); }

template <class T>
std::vector<T*> ActiveOn(const RectTransform* rect) {
    std::vector<T*> out;
    for (auto* c : rect->gameObject()->GetComponents<T>())
        if (Usable(dynamic_cast<const Component*>(c))) out.push_back(c);
    return out;
}

bool HasActiveLayoutGroup(const RectTransform* rect) { return !ActiveOn<ILayoutGroup>(rect).empty(); }

// Visits children before the object's own elements, so a group can add up sizes its children have
// already computed.
void Calculate(RectTransform* rect, const std::function<void(ILayoutElement&)>& action) {
    if (!rect) return;
    auto elements = ActiveOn<ILayoutElement>(rect);
    // A subtree without elements here is its own layout root, if it has any.
    if (elements.empty() && rect->gameObject()->GetComponent<ILayoutGroup>() == nullptr) return;
    for (auto* child : rect->transform()->Children()) Calculate(RectTransform::Of(child->gameObject()), action);
    for (auto* e : elements) action(*e);
}

// Runs an object's controllers before its children's, so children work from a rect already set.
// The walk ends at an object without active controllers; groups below it are queued as roots of
// their own.
void Control(RectTransform* rect, const std::function<void(ILayoutController&)>& action) {
    if (!rect) return;
    auto controllers = ActiveOn<ILayoutController>(rect);
    if (controllers.empty()) return;
    for (auto* c : controllers)
        if (dynamic_cast<ILayoutSelfController*>(c)) action(*c);
    for (auto* c : controllers)
        if (!dynamic_cast<ILayoutSelfController*>(c)) action(*c);
    for (auto* child : rect->transform()->Children()) Control(RectTransform::Of(child->gameObject()), action);
}

// Heights come after widths are applied because a height may depend on the final width, as with
// wrapped text.
void Rebuild(RectTransform* root) {
    auto& q = Queue();
    ++q.rebuilding;
    try {
        Calculate(root, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
        Control(root, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
        Calculate(root, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
        Control(root, [](ILayoutController& c) { c.SetLayoutVertical(); });
    } catch (...) {
        // Without this, one throwing component would leave the counter raised and RebuildPending
        // would return early from then on.
        --q.rebuilding;
        throw;
    }
    --q.rebuilding;
}

int Depth(const RectTransform* rect) {
    int depth = 0;
    for (auto* t = rect->transform()->parent(); t; t = t->parent()) ++depth;
    return depth;
}

} // namespace

// The climb stops at the first parent without an active layout group, so a group further up beyond
// that gap is not reached.
void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!IsAlive(rect)) return;
    RectTransform* root = rect;
    for (auto* parent = rect->parentRectTransform(); parent && HasActiveLayoutGroup(parent);
         parent = parent->parentRectTransform())
        root = parent;
    // With no group above and no controller here, there is nothing to rebuild.
    if (root == rect && ActiveOn<ILayoutController>(rect).empty()) return;
    auto& pending = Queue().pending;
    for (auto& r : pending)
        if (r.Get() == root) return;
    pending.emplace_back(root);
    UISystem::Ensure();
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* layoutRoot) {
    if (!IsAlive(layoutRoot)) return;
    Rebuild(layoutRoot);
}

void LayoutRebuilder::RebuildPending() {
    auto& q = Queue();
    if (q.rebuilding > 0) return;
    for (int pass = 0; pass < 4 && !q.pending.empty(); ++pass) {
        // Taking the batch out lets marks made during the rebuild queue up for the next pass
        // without disturbing this loop. Whatever remains after four passes waits for the next
        // call.
        auto batch = std::move(q.pending);
        q.pending.clear();
        // Dead references must go before the sort, since Depth dereferences them.
        std::erase_if(batch, [](const Ref<RectTransform>& r) { return !r; });
        // Shallow roots go first, so an outer layout settles before those nested deeper.
        std::stable_sort(batch.begin(), batch.end(),
                         [](const Ref<RectTransform>& a, const Ref<RectTransform>& b) { return Depth(a.Get()) < Depth(b.Get()); });
        // Each reference is checked again because an earlier rebuild may have destroyed or
        // deactivated its object.
        for (auto& r : batch)
            if (auto* rt = r.Get(); rt && rt->gameObject()->activeInHierarchy()) Rebuild(rt);
    }
}

bool LayoutRebuilder::IsRebuildingLayout() { return Queue().rebuilding > 0; }

int LayoutRebuilder::PendingCount() { return static_cast<int>(Queue().pending.size()); }

} // namespace engine::ui
