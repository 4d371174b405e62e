#pragma once
// The join popup: its code field's looks, and the check of the typed code before the menu
// joins it (a code that is no room code is refused with the deny sound and a shake).
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class InputField;
class RectTransform;
class TextComponent;
} // namespace engine::ui
namespace KestrumGames::Audio {
class AudioEventEmitter;
}
namespace KestrumGames::UI::Common {
class ViewUIController;
}

namespace Orvane::Frontend {

class PopupJoinMissionController : public engine::Behaviour {
    ENGINE_COMPONENT(PopupJoinMissionController)

public:
    float shakeAnimDuration = 0.5f;
    engine::Ref<KestrumGames::UI::Common::ViewUIController> joinMissionViewUIController;
    engine::Ref<engine::ui::InputField> inputField;
    engine::Ref<engine::ui::RectTransform> inputFieldRT;
    engine::Ref<KestrumGames::Audio::AudioEventEmitter> denyAudioEventEmitter;
    engine::Ref<KestrumGames::Audio::AudioEventEmitter> submitAudioEventEmitter;

    // Hands a room code to the menu, or refuses the text.
    void StartGameWithRoomCode();
    bool IsShaking() const { return shakeCoroutine.IsSet(); }
    int shakesStarted = 0;

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

private:
    void ShakeInputField();
    engine::Routine Shake();

    engine::Coroutine shakeCoroutine;
};

class JoinPopupInputFieldController : public engine::Behaviour {
    ENGINE_COMPONENT(JoinPopupInputFieldController)

public:
    engine::Ref<engine::ui::TextComponent> placeholderText;
    engine::Ref<engine::ui::TextComponent> editText;
    engine::Color placeholderDeselectedColor = engine::Color(1, 1, 1, 0.5f);
    engine::Color placeholderSelectedColor = engine::Color(1, 1, 1, 0.8f);
    engine::Color editDeselectedColor = engine::Color(1, 1, 1, 0.8f);
    engine::Color editSelectedColor = engine::Color::white;
    engine::Color editEditingColor = engine::Color(1, 0.9f, 0.5f, 1);
    engine::Ref<engine::GameObject> highlightGO;

    void SetSelectedInputField();
    void SetDeselectedInputField();
    void SetEditingInputField();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    // Follows the select, deselect and edit events of the field on its own object.
    void Awake() override;
};

} // namespace Orvane::Frontend
