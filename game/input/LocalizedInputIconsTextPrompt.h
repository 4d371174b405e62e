#pragma once
// Fills a text-with-binding-icons prompt with the current language's text of a term,
// each time it is enabled.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/input/InputIconsTextPrompt.h"
#include "framework/localization/LocalizedString.h"

namespace Orvane::Input {

class LocalizedInputIconsTextPrompt : public engine::Behaviour {
    ENGINE_COMPONENT(LocalizedInputIconsTextPrompt)
public:
    KestrumGames::Localization::LocalizedString LocString;
    engine::Ref<engine::input::InputIconsTextPrompt> TextPrompt;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
};

} // namespace Orvane::Input
