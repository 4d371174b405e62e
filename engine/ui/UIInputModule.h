#pragma once
// The standard input module: reads an IUIInputSource each frame and sends pointer
// enter/exit, down/up/click, drag and scroll to what lies under each pointer, and
// move (with key repeat), submit and cancel to the selected object.
//
// When it becomes the event system's module it selects the current selection or
// the first-selected object.
#include "engine/ui/BaseInputModule.h"

#include <map>
#include <memory>
#include <utility>

namespace engine::ui {

class UIInputModule : public BaseInputModule {
    ENGINE_COMPONENT(UIInputModule)
public:
    void Reflect(FieldVisitor& v) override;
    UIInputModule();
    ~UIInputModule() override;

    void SetInputSource(std::shared_ptr<IUIInputSource> source) { source_ = std::move(source); }
    IUIInputSource* inputSource() const { return source_.get(); }

    // Unscaled seconds before a held direction repeats, and between repeats.
    float repeatDelay = 0.5f;
    float inputActionsPerSecond = 10.0f;
    // Navigation vectors shorter than this move nothing.
    float moveDeadZone = 0.6f;
    // A press on nothing selectable clears the selection.
    bool deselectOnBackgroundClick = true;

    void Process() override;
    void ActivateModule() override;
    void DeactivateModule() override;
    bool IsModuleSupported() const override { return source_ != nullptr; }
    bool IsPointerOverGameObject(int pointerId) const override;
    const std::vector<UITextEvent>& textEvents() const override { return text_; }

    // The event data of a pointer (and button), null when that pointer has not been seen.
    PointerEventData* GetPointerEventData(int pointerId, PointerEventData::InputButton button = PointerEventData::InputButton::Left) const;

private:
    using Key = std::pair<int, int>;
    PointerEventData& DataFor(int pointerId, PointerEventData::InputButton button, bool& created);
    void ProcessPointer(const UIPointerState& state);
    void ProcessPress(PointerEventData& data, const UIButtonState& button);
    void ProcessRelease(PointerEventData& data, GameObject* currentOverGo);
    void ProcessDrag(PointerEventData& data);
    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    bool SendSubmitEventToSelectedObject();
    void ClearPointers();

    std::shared_ptr<IUIInputSource> source_;
    std::map<Key, std::unique_ptr<PointerEventData>> pointers_;
    std::vector<UITextEvent> text_;
    std::vector<UIPointerState> states_;
    Vector2 lastMoveVector_;
    int consecutiveMoveCount_ = 0;
    float prevActionTime_ = 0;
};

} // namespace engine::ui
