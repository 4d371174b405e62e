#pragma once
// One queue of modal popups for the whole world. Any code queues a request through the
// static entry points (term keys or plain texts, and the actions of its buttons); one
// popup shows at a time, and when the player presses one of its buttons the button's
// action runs, the popup hides, and only once it has hidden does the next request show.
// A popup that is closing still counts as on screen, so requests keep their order. While
// any request is queued or shown the Popup cursor layer is on. A request whose type has
// no controller is logged and dropped, and the queue goes on. Requests made before a
// manager exists wait for it.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture.h"
#include "framework/collections/SerializableDictionary.h"
#include "game/uicommon/UIPopupController.h"
#include "game/uicommon/ViewGroupUIController.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

namespace KestrumGames::UI::Common {

class UIPopupManager : public engine::Behaviour {
    ENGINE_COMPONENT(UIPopupManager)
public:
    using Action = std::function<void()>;
    enum class PopupType : std::int32_t { Info = 0, Error = 1, Confirm = 2, Survey = 3 };

    struct PopupInfo {
        PopupType Type = PopupType::Info;
        std::string Title;
        std::string Body;
        std::shared_ptr<engine::render::Sprite> InfoImage;
        std::string PrimaryButtonLabel;
        Action OnPrimaryButtonClicked;
        float PrimaryButtonDisableTime = 0.0f;
        bool IsSecondaryButtonShown = false;
        std::string SecondaryButtonLabel;
        Action OnSecondaryButtonClicked;
        bool IsCancelButtonShown = false;
        std::string CancelButtonLabel;
        Action OnCancelButtonClicked;
    };

    // A duplicated type proposes the next one.
    class PopupControllerDictionary final
        : public Collections::SerializableDictionary<PopupType, engine::Ref<Orvane::UICommon::UIPopupController>> {
    protected:
        PopupType ReassignDuplicateKey(const PopupType& key, const std::unordered_set<PopupType>&) override {
            return static_cast<PopupType>(static_cast<std::int32_t>(key) + 1);
        }
    };

    void Reflect(engine::FieldVisitor& v) override;

    static UIPopupManager* Inst();
    static std::deque<PopupInfo>& PopupQueue();

    static void ShowInfoPopup(const std::string& title, const std::string& body, Action onConfirm);
    static void ShowErrorPopup(const std::string& body);
    static void ShowErrorPopup(const std::string& body, Action onConfirm);
    static void ShowSimplePopup(const std::string& header, const std::string& body);
    static void ShowQuestionPopup(const std::string& title, const std::string& body, const std::string& primaryLabel,
                                  Action onPrimary, const std::string& secondaryLabel, Action onSecondary);
    static void ShowConfirmPopup(const std::string& title, const std::string& body, Action onConfirm, Action onCancel,
                                 float confirmButtonDelay);
    static void QueuePopup(PopupInfo popupInfo);

    bool IsAPopupShowing() const { return currentlyShownPopup.IsAlive(); }
    // True from a button press until the pressed popup has hidden.
    bool IsClosing() const { return isClosing; }
    // Closes the current popup, if any, then shows the next queued one.
    void ShowNextPopup();

    engine::Ref<Orvane::UICommon::ViewGroupUIController> popupViewGroup;
    PopupControllerDictionary PopupControllers;
    engine::Ref<Orvane::UICommon::UIPopupController> currentlyShownPopup;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ShowQueuedPopup();
    Action ButtonAction(Action own);
    bool isClosing = false;
};

} // namespace KestrumGames::UI::Common
