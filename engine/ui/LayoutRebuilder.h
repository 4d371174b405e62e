#pragma once
// Layout rebuilds. Marking a rect queues the top-most enclosing layout group (or the
// rect itself when it has a layout controller); the canvas update rebuilds the queue
// once per frame. A rebuild computes widths bottom up, sets them top down, then does
// the same for heights. Marks made during a rebuild are queued, and the queue is run
// again (a few passes at most) until nothing changes.
namespace engine::ui {

class RectTransform;

class LayoutRebuilder {
public:
    static void MarkLayoutForRebuild(RectTransform* rect);
    // Rebuilds the layout below `layoutRoot` now (layout roots above it are not touched).
    static void ForceRebuildLayoutImmediate(RectTransform* layoutRoot);
    // Runs the queued rebuilds.
    static void RebuildPending();
    static bool IsRebuildingLayout();
    static int PendingCount();
};

} // namespace engine::ui
