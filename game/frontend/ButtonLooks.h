/*
 * Declares components that are driven from three sides: engine callbacks, pointer or selection
 * events, and methods registered by name. The hover and select components find each other through
 * their shared game object and hold no reference to one another as a field. The two colour
 * controllers pair each widget reference with two colours, and a named call chooses which of them
 * is written.
 */
#pragma once
// The menus' button looks: hover scaling (which gamepad selection shares through the select
// hooks), two colour-set switchers for buttons, and the credits backdrop's shuffled tiles.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventInterfaces.h"

#include <vector>

namespace engine::ui {
class Image;
class RectTransform;
class Selectable;
class TextComponent;
} // namespace engine::ui

namespace Orvane::Frontend {

// Needs a Selectable on the same object to react to pointer entry. Selection by other means
// reaches it through ActionOnSelect.
class HoverOverSelectable : public engine::Behaviour,
                            public engine::ui::IPointerEnterHandler,
                            public engine::ui::IPointerExitHandler,
                            public engine::ui::IPointerClickHandler {
    ENGINE_COMPONENT(HoverOverSelectable)

public:
    // Added to each axis of defaultScale; a negative value shrinks the object on hover instead.
    float scaleModifier = 0.1f;
    // Replaced in Awake by the object's actual scale, so the ones here matter only before that.
    engine::Vector3 defaultScale{1, 1, 1};
    // Follows the pointer, not selection: scaling that comes through ActionOnSelect leaves it
    // unchanged.
    bool isHovered = false;
    engine::Ref<engine::ui::Selectable> selectable;

    void SetDefaultScale();
    void GetDefaultScale();
    engine::Vector3 GetHoveredScale();
    void SetHoveredScale();

    void OnPointerEnter(engine::ui::PointerEventData& eventData) override;
    void OnPointerExit(engine::ui::PointerEventData& eventData) override;
    void OnPointerClick(engine::ui::PointerEventData& eventData) override;

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Awake() override;
    void OnDisable() override;
};

// Turns selection callbacks into event lists. HoverOverSelectable also calls the two handlers
// directly, so listeners cannot assume that the event system's selection has changed.
class ActionOnSelect : public engine::Behaviour, public engine::ui::ISelectHandler, public engine::ui::IDeselectHandler {
    ENGINE_COMPONENT(ActionOnSelect)

public:
    // Awake adds the hover scaling to these lists, beside any listeners they already hold.
    engine::EventList<> onSelect, onDeselect;

    void OnSelect(engine::ui::BaseEventData& eventData) override;
    void OnDeselect(engine::ui::BaseEventData& eventData) override;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
};

// The default colours invert the contrast: light text on dark blue normally, dark text on a pale
// background when highlighted.
class FramedButtonHighlightController : public engine::Behaviour {
    ENGINE_COMPONENT(FramedButtonHighlightController)

public:
    engine::Ref<engine::ui::TextComponent> buttonText;
    engine::Color textNormalColor = engine::Color(0.92f, 0.96f, 1, 1), textHighlightedColor = engine::Color(0.05f, 0.07f, 0.12f, 1);
    engine::Ref<engine::ui::Image> backgroundImage;
    engine::Color backgroundNormalColor = engine::Color(0.16f, 0.22f, 0.38f, 0.92f),
                  backgroundHighlightedColor = engine::Color(0.85f, 0.9f, 1, 1);
    engine::Ref<engine::ui::Image> frameImage;
    engine::Color frameNormalColor = engine::Color(0.3f, 0.4f, 0.65f, 1), frameHighlightedColor = engine::Color(1, 0.85f, 0.4f, 1);

    void SetNormal();
    void SetHighlight();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

// Covers six parts, each with a normal and a negative colour. Nothing here applies either set on
// waking, so the widgets keep their own colours until SetNormal or SetNegative is called.
class MenuButtonVisualsController : public engine::Behaviour {
    ENGINE_COMPONENT(MenuButtonVisualsController)

public:
    engine::Ref<engine::ui::Image> iconImage;
    engine::Color iconColor = engine::Color::white, iconNegativeColor = engine::Color::black;
    engine::Ref<engine::ui::Image> frameBackgroundImage;
    engine::Color frameColor = engine::Color(0.16f, 0.22f, 0.38f, 0.92f), frameNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);
    engine::Ref<engine::ui::TextComponent> buttonText;
    engine::Color textColor = engine::Color(0.92f, 0.96f, 1, 1), textNegativeColor = engine::Color(0.05f, 0.07f, 0.12f, 1);
    engine::Ref<engine::ui::Image> textBackgroundImage;
    // Clear in both states by default, so an image assigned here turns fully transparent on either
    // call unless its colours are set too.
    engine::Color textBackgroundColor = engine::Color::clear, textBackgroundNegativeColor = engine::Color::clear;
    engine::Ref<engine::ui::Image> labelBackgroundImage;
    engine::Color labelBackgroundColor = engine::Color::clear, labelBackgroundNegativeColor = engine::Color::clear;
    engine::Ref<engine::ui::TextComponent> labelText;
    engine::Color labelTextColor = engine::Color::white, labelTextNegativeColor = engine::Color::black;

    void SetNormal();
    void SetNegative();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

class CreditsUiControllor : public engine::Behaviour {
    ENGINE_COMPONENT(CreditsUiControllor)

public:
    // Empty entries are passed over by the shuffle.
    std::vector<engine::Ref<engine::ui::RectTransform>> _BackgroundTiles;

    void ShuffleBackground();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;

protected:
    void Start() override;
};

} // namespace Orvane::Frontend
