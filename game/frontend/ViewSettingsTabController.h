#pragma once
// A settings tab's two looks: normal, and highlighted (negative) for the current tab, with
// hints that a tab lies to its left or right.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Image;
class TextComponent;
} // namespace engine::ui

namespace Orvane::Frontend {

class ViewSettingsTabController : public engine::Behaviour {
    ENGINE_COMPONENT(ViewSettingsTabController)

public:
    engine::Ref<engine::ui::TextComponent> text;
    engine::Ref<engine::ui::Image> background;
    engine::Ref<engine::GameObject> leftHint, rightHint;
    engine::Color textNormalColor = engine::Color(0.8f, 0.85f, 0.95f, 1);
    engine::Color textNegativeColor = engine::Color(0.05f, 0.07f, 0.12f, 1);
    engine::Color backgroundNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color backgroundNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);

    void SetNomalTab(bool leftHintVisible, bool rightHintVisible);
    void SetNegativeTab(bool leftHintVisible, bool rightHintVisible);

    void Reflect(engine::FieldVisitor& v) override;

private:
    void Look(engine::Color textColor, engine::Color backgroundColor, bool leftHintVisible, bool rightHintVisible);
};

} // namespace Orvane::Frontend
