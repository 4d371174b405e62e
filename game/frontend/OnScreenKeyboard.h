#pragma once
// The on-screen keyboard a gamepad player types with: key objects whose labels are typed
// into the focused text field, special keys (backspace, caps, layout switches, close),
// three alternative layouts and a numeric panel, colours and sprites, and gamepad focus
// moves between fields. Each key object carries an image and a child "Text" with its label.
// MyCustomKeyboard applies colour and sprite presets to a keyboard.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

#include <memory>
#include <vector>

namespace engine::render {
struct Sprite;
}
namespace engine::ui {
class InputField;
class Selectable;
class TextComponent;
} // namespace engine::ui
namespace Vellora::Platforms {
class PlatformFloatingKeyboard;
}

class OnScreenKeyboard : public engine::Behaviour {
    ENGINE_COMPONENT(OnScreenKeyboard)
public:
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

    engine::Ref<engine::ui::InputField> focus;
    bool showNumeric = false;
    engine::Color32 textColor{0, 0, 0, 255};
    engine::Color32 mainColor{255, 255, 255, 255};
    engine::Color32 specialColor{200, 200, 200, 255};
    engine::Color32 backgroundColor{40, 40, 40, 255};
    std::shared_ptr<engine::render::Sprite> mainSprite, specialSprite;
    std::vector<engine::Ref<engine::GameObject>> panels;
    std::vector<engine::Ref<engine::GameObject>> keys, specialKeys;
    bool isActive = false;
    bool capsEnabled = false;
    engine::Ref<Vellora::Platforms::PlatformFloatingKeyboard> _platformFloatingKeyboardController;
    engine::Ref<engine::ui::Selectable> selectKeyWhenShowingUp;

    void WriteKey(engine::Ref<engine::ui::TextComponent> label);
    void WriteSpecialKey(int n);
    void SwitchCaps() { WriteSpecialKey(2); }
    void SetCaps(bool b);
    void SetKeyboardType(int n);
    void ShowNumeric(bool b);
    void SetActive(bool b);
    void SetActiveFocus(engine::ui::InputField* field);
    void SetFocus(engine::ui::InputField* field);
    void SetPlatformFloatingKeyboardController(Vellora::Platforms::PlatformFloatingKeyboard* controller);
    void FocusPrevious();
    void FocusNext();
    void FocusClosestSelectableTo(engine::GameObject* thing);
    void SetBackgroundColor(engine::Color32 c);
    void SetMainColor(engine::Color32 c);
    void SetSpecialColor(engine::Color32 c);
    void SetTextColor(engine::Color32 c);
    void SetMainSprite(std::shared_ptr<engine::render::Sprite> s);
    void SetSpecialSprite(std::shared_ptr<engine::render::Sprite> s);

    // The "Text" child's label of a key object, or null.
    static engine::ui::TextComponent* LabelOf(engine::GameObject* key);

protected:
    void Start() override;

private:
    void FocusNeighbour(bool next);
    // Waits for the end of the frame on `runner`, then selects `target` afresh.
    static void SelectAtEndOfFrame(engine::Behaviour& runner, engine::GameObject* target);
    static engine::Routine SelectAfterFrame(engine::Ref<engine::GameObject> target);
};

class MyCustomKeyboard : public engine::Behaviour {
    ENGINE_COMPONENT(MyCustomKeyboard)
public:
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

    engine::Ref<OnScreenKeyboard> oks;
    std::vector<engine::Color32> color;
    std::vector<std::shared_ptr<engine::render::Sprite>> spr;

    void SetColor1() { Apply(0, 1, 1, 2, 0); }
    void SetColor2() { Apply(0, 1, 3, 2, 0); }
    void SetColor3() { Apply(0, 1, 4, 2, 0); }
    void SetColor4() { Apply(5, 6, 7, 0, 1); }
    void SwitchNumpad();

private:
    // Colour indices for background, keys, special keys and labels, and the sprite index;
    // a preset that names an entry the arrays lack is refused with an error.
    void Apply(size_t background, size_t key, size_t special, size_t label, size_t sprite);
};
