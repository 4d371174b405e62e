/*
 * Declares six separate components, one for each kind of row or button, that hold references to
 * the parts they paint and a colour for each tinted part in each look. They share no base but
 * Behaviour and no colour table, so a palette change has to be made in every class it concerns.
 * Reflect exposes the parts and colours, and Methods exposes the look methods by name, which is
 * how a look can be chosen without a C++ call.
 */
#pragma once
// The looks of the settings rows other than the tabs: each controller recolours the parts of
// one row between a normal look and a highlighted one (negative), and for dropdowns and
// sliders an expanded or an edit look. The row's selection events call them; they keep no
// state, so the last call decides the look.
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace engine {
// Declarations are enough here because the class is only named inside Ref members; code that calls
// into a part needs the full header.
class GameObject;
}
namespace engine::ui {
class Image;
class TextComponent;
} // namespace engine::ui

namespace Orvane::Frontend {

// A settings dropdown row's looks: normal, highlighted (negative) and expanded.
class ViewSettingsDropdownOptionController : public engine::Behaviour {
    ENGINE_COMPONENT(ViewSettingsDropdownOptionController)

public:
    engine::Ref<engine::ui::TextComponent> selectedText;
    engine::Ref<engine::ui::Image> headerBackground;
    // Held as objects, not images, because the looks switch them on and off and never tint them.
    engine::Ref<engine::GameObject> selectedArrow, selectedOutline;
    // Colours are red, green, blue and alpha from 0 to 1. There is one field for each pair of part
    // and look, so two tinted parts and three looks give six fields.
    engine::Color selectedTextNormalColor = engine::Color(0.8f, 0.85f, 0.95f, 1);
    engine::Color selectedTextNegativeColor = engine::Color(0.05f, 0.07f, 0.12f, 1);
    engine::Color selectedTextExpandedColor = engine::Color(0.6f, 0.75f, 1, 1);
    // The alpha of 0.9 lets a little of what lies behind show through; the highlighted and
    // expanded headers use 1 and are opaque.
    engine::Color headerBackgroundNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color headerBackgroundNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);
    engine::Color headerBackgroundExpandedColor = engine::Color(0.3f, 0.4f, 0.65f, 1);

    // Each look sets both colours and both visibilities, so the looks can follow one another in
    // any order.
    void SetNomalDropdown();
    void SetNegativeDropdown();
    void SetExpandedDropdown();
    // Only the arrow follows the flag; the colours stay.
    void SetInteractable(bool shouldBeInteractable);

    // A new field must be added to Reflect as well, or the visitor won't see it and it keeps its
    // initial value unless code sets it.
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

// A settings slider row's looks: normal, highlighted (negative) and being edited.
class ViewSettingsSliderOptionController : public engine::Behaviour {
    ENGINE_COMPONENT(ViewSettingsSliderOptionController)

public:
    // Tinted with its own colour in each look, unlike the dropdown's field of the same name, which
    // is shown or hidden.
    engine::Ref<engine::ui::Image> selectedArrow;
    engine::Ref<engine::ui::Image> selectedFill;
    engine::Ref<engine::ui::TextComponent> selectedInputFieldText;
    engine::Ref<engine::ui::Image> headerBackground;
    // The arrow, fill and header start with the same colour within a look, for example (0.45,
    // 0.38, 0.15) when edited. They are separate fields, so one can be changed without moving the
    // others.
    engine::Color selectedArrowNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color selectedArrowNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);
    engine::Color selectedArrowEditColor = engine::Color(0.45f, 0.38f, 0.15f, 1);
    engine::Color selectedFillNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color selectedFillNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);
    engine::Color selectedFillEditColor = engine::Color(0.45f, 0.38f, 0.15f, 1);
    engine::Color selectedInputFieldTextNormalColor = engine::Color(0.8f, 0.85f, 0.95f, 1);
    engine::Color selectedInputFieldTextNegativeColor = engine::Color(0.05f, 0.07f, 0.12f, 1);
    // A bright yellow text over the darker yellow-brown of the other edit colours, so the value
    // stands out while it is edited.
    engine::Color selectedInputFieldTextEditColor = engine::Color(1, 0.85f, 0.4f, 1);
    engine::Color headerBackgroundNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color headerBackgroundNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);
    engine::Color headerBackgroundEditColor = engine::Color(0.45f, 0.38f, 0.15f, 1);

    // The three looks write the same four parts, so none leaves a colour from another behind.
    void SetNomalSlider();
    void SetNegativeSlider();
    void SetEditSlider();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

// A key-binding row's looks: normal and highlighted (negative).
class ViewSettingsBindingOptionController : public engine::Behaviour {
    ENGINE_COMPONENT(ViewSettingsBindingOptionController)

public:
    engine::Ref<engine::ui::TextComponent> selectedHeaderText;
    // An image, so the looks recolour this graphic only; no text other than selectedHeaderText is
    // tinted by this class.
    engine::Ref<engine::ui::Image> bindingKey;
    engine::Ref<engine::ui::Image> headerBackground;
    // Text and graphics swap brightness between the looks: the text goes from light to dark while
    // the key and header go from dark to light, which keeps the text readable in both.
    engine::Color selectedHeaderTextNormalColor = engine::Color(0.8f, 0.85f, 0.95f, 1);
    engine::Color selectedHeaderTextNegativeColor = engine::Color(0.05f, 0.07f, 0.12f, 1);
    engine::Color bindingKeyNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color bindingKeyNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);
    engine::Color headerBackgroundNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color headerBackgroundNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);

    // There is no third look for a row that is waiting for a key; these two are the only ones the
    // class offers.
    void SetNomalBinding();
    void SetNegativeBinding();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

// A long reset button's looks: normal and highlighted (negative).
class ViewSettingsLongResetController : public engine::Behaviour {
    ENGINE_COMPONENT(ViewSettingsLongResetController)

public:
    engine::Ref<engine::ui::TextComponent> text;
    engine::Ref<engine::ui::Image> arrow;
    engine::Ref<engine::ui::Image> border;
    // Three backgrounds with their own references and colours. A null one is skipped when a look
    // is applied, and the others are still painted.
    engine::Ref<engine::ui::Image> textBackground;
    engine::Ref<engine::ui::Image> arrowBackground;
    engine::Ref<engine::ui::Image> layoutBackground;
    // All graphics share one default pair here and only the text has the opposite one, so with the
    // defaults the whole button flips between dark and light.
    engine::Color textNormalColor = engine::Color(0.8f, 0.85f, 0.95f, 1);
    engine::Color textNegativeColor = engine::Color(0.05f, 0.07f, 0.12f, 1);
    engine::Color arrowNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color arrowNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);
    engine::Color borderNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color borderNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);
    engine::Color textBackgroundNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color textBackgroundNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);
    engine::Color arrowBackgroundNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color arrowBackgroundNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);
    engine::Color layoutBackgroundNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color layoutBackgroundNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);

    // Neither method runs by itself in this class, so until one is called the parts keep the
    // colours they were set up with.
    void SetNomalButton();
    void SetNegativeButton();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

// A small reset button's looks: normal and highlighted (negative).
class ViewSettingsSimpleResetController : public engine::Behaviour {
    ENGINE_COMPONENT(ViewSettingsSimpleResetController)

public:
    // All three parts are images, so this button has no text colour to keep in contrast with its
    // background.
    engine::Ref<engine::ui::Image> arrow;
    engine::Ref<engine::ui::Image> border;
    engine::Ref<engine::ui::Image> background;
    engine::Color arrowNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color arrowNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);
    engine::Color borderNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color borderNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);
    engine::Color backgroundNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color backgroundNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);

    // Registered as SetNomalReset and SetNegativeReset, not with the Button names of the long
    // reset button, so the two can't be swapped in a binding by name.
    void SetNomalReset();
    void SetNegativeReset();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

// A text button's looks: normal and highlighted (negative).
class ViewSettingsSimpleTextButtonController : public engine::Behaviour {
    ENGINE_COMPONENT(ViewSettingsSimpleTextButtonController)

public:
    // The only text in this button; its default colours run opposite to those of the border and
    // background.
    engine::Ref<engine::ui::TextComponent> text;
    engine::Ref<engine::ui::Image> border;
    engine::Ref<engine::ui::Image> background;
    engine::Color textNormalColor = engine::Color(0.8f, 0.85f, 0.95f, 1);
    engine::Color textNegativeColor = engine::Color(0.05f, 0.07f, 0.12f, 1);
    engine::Color borderNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color borderNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);
    engine::Color backgroundNormalColor = engine::Color(0.12f, 0.16f, 0.28f, 0.9f);
    engine::Color backgroundNegativeColor = engine::Color(0.85f, 0.9f, 1, 1);

    // Both set text, border and background together; a part added above has to be painted in both.
    void SetNomalButton();
    void SetNegativeButton();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

} // namespace Orvane::Frontend
