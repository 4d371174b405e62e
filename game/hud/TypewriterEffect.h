#pragma once
// Types a label's text out: when it starts, the label's text is taken and the label emptied,
// then the text comes back one UTF-16 unit at a time, `typingSpeed` seconds apart.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/TextComponent.h"

#include <string>

namespace Orvane::Hud {

class TypewriterEffect : public engine::Behaviour {
    ENGINE_COMPONENT(TypewriterEffect)
public:
    engine::Ref<engine::ui::TextComponent> typedTextLabel;
    float typingSpeed = 0.1f; // seconds per character
    std::string fullText;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;

private:
    engine::Routine TypeText();
};

} // namespace Orvane::Hud
