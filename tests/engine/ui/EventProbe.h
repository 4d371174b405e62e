/*
 * Turns UI callbacks into text, so that a test can check which handlers ran and in what order by
 * comparing one string. Two components split the handler interfaces between them, and an object
 * carries the one whose events matter to the test. Handlers funnel into a private Add, which
 * passes the object's name and a short event word to a shared trace. Several probes may write to
 * the same trace, which then shows the order of events across objects.
 */
#pragma once
// A UI component that records every event it receives as "Object:Event" lines.
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIBehaviour.h"
#include "tests/support/WorldFixture.h"

#include <functional>
#include <string>

namespace ui_test {

class EventProbe : public engine::ui::UIBehaviour,
                   public engine::ui::IPointerEnterHandler,
                   public engine::ui::IPointerExitHandler,
                   public engine::ui::IPointerDownHandler,
                   public engine::ui::IPointerUpHandler,
                   public engine::ui::IPointerClickHandler,
                   public engine::ui::ISelectHandler,
                   public engine::ui::IDeselectHandler,
                   public engine::ui::ISubmitHandler,
                   public engine::ui::ICancelHandler {
public:
    // The trace is borrowed: the probe never deletes it and uses it without a null check, so it
    // must be valid whenever an event arrives.
    explicit EventProbe(testkit::Trace* trace_) : trace(trace_) {}
    testkit::Trace* trace;
    int lastClickCount = 0;
    std::function<void()> onClick;

    void OnPointerEnter(engine::ui::PointerEventData&) override { Add("Enter"); }
    void OnPointerExit(engine::ui::PointerEventData&) override { Add("Exit"); }
    void OnPointerDown(engine::ui::PointerEventData&) override { Add("Down"); }
    void OnPointerUp(engine::ui::PointerEventData&) override { Add("Up"); }
    void OnPointerClick(engine::ui::PointerEventData& e) override {
        // Stored before the callback below runs, so onClick can already read the count of the
        // current click.
        lastClickCount = e.clickCount;
        Add("Click");
        // Runs after "Click" is recorded, so events that the callback sets off come later in the
        // trace. An empty function is skipped.
        if (onClick) onClick();
    }
    void OnSelect(engine::ui::BaseEventData&) override { Add("Select"); }
    void OnDeselect(engine::ui::BaseEventData&) override { Add("Deselect"); }
    void OnSubmit(engine::ui::BaseEventData&) override { Add("Submit"); }
    void OnCancel(engine::ui::BaseEventData&) override { Add("Cancel"); }

private:
    // The name is read when the event arrives, so a renamed object is recorded under its current
    // name.
    void Add(const std::string& what) { trace->Add(name(), what); }
};

// Records drag events only.
class DragProbe : public engine::ui::UIBehaviour,
                  public engine::ui::IInitializePotentialDragHandler,
                  public engine::ui::IBeginDragHandler,
                  public engine::ui::IDragHandler,
                  public engine::ui::IEndDragHandler,
                  public engine::ui::IDropHandler,
                  public engine::ui::IScrollHandler {
public:
    explicit DragProbe(testkit::Trace* trace_) : trace(trace_) {}
    testkit::Trace* trace;
    // Holds the delta of the latest scroll only; each new scroll overwrites it.
    engine::Vector2 lastScroll;

    void OnInitializePotentialDrag(engine::ui::PointerEventData&) override { Add("InitDrag"); }
    void OnBeginDrag(engine::ui::PointerEventData&) override { Add("BeginDrag"); }
    void OnDrag(engine::ui::PointerEventData&) override { Add("Drag"); }
    void OnEndDrag(engine::ui::PointerEventData&) override { Add("EndDrag"); }
    void OnDrop(engine::ui::PointerEventData&) override { Add("Drop"); }
    void OnScroll(engine::ui::PointerEventData& e) override {
        lastScroll = e.scrollDelta;
        Add("Scroll");
    }

private:
    void Add(const std::string& what) { trace->Add(name(), what); }
};

} // namespace ui_test
