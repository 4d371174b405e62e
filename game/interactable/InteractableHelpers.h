/*
 * Declares components that each hold a target or a list of states and change the visual only when
 * their setter is called. The colour and text components write to a referenced UI element, while
 * the position and rotation ones move the object they sit on.
 */
#pragma once
// Small setters that designer events call to switch a visual between configured states. An
// index outside the configured array leaves everything as it was.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <string>
#include <vector>

namespace engine::ui {
class Image;
class TextComponent;
} // namespace engine::ui

namespace Orvane::Interactable::Helpers {

// Does nothing while no image is set, even for a valid index.
class ImageColorSetter : public engine::Behaviour {
    ENGINE_COMPONENT(ImageColorSetter)
public:
    engine::Ref<engine::ui::Image> image;
    std::vector<engine::Color> colors;
    void SetColor(int color);
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

class TextColorSetter : public engine::Behaviour {
    ENGINE_COMPONENT(TextColorSetter)
public:
    engine::Ref<engine::ui::TextComponent> text;
    std::vector<engine::Color> colors;
    void SetColor(int color);
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

// Positions are local, so they are relative to the parent transform.
class PositionSetter : public engine::Behaviour {
    ENGINE_COMPONENT(PositionSetter)
public:
    std::vector<engine::Vector3> positionStates;
    // The index last applied by SetPositionState. Writing this field alone does not move the
    // object.
    std::int32_t currentState = 0;
    void SetPositionState(int state);
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

// States are Euler angles in degrees.
class RotationSetter : public engine::Behaviour {
    ENGINE_COMPONENT(RotationSetter)
public:
    std::vector<engine::Vector3> rotationStates;
    // Follows SetRotationState in the same way, and changes only when a rotation is applied.
    std::int32_t currentState = 0;
    void SetRotationState(int state);
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

// Keeps no copy of the original text, so an added prefix cannot be taken off again through this
// component.
class TextStringAdd : public engine::Behaviour {
    ENGINE_COMPONENT(TextStringAdd)
public:
    engine::Ref<engine::ui::TextComponent> text;
    void AddStringAtTheBeginning(std::string textString);
    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

} // namespace Orvane::Interactable::Helpers
