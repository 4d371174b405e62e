#pragma once
// The language picker: lists the configured languages the localization has (the debug ones
// only in a debug run) and switches the current language to the one picked.
#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace engine::ui {
class Dropdown;
}

namespace Orvane::Frontend {

struct LanguageInfo {
    std::string Key;   // the language's name in the localization
    std::string Label; // shown in the dropdown
    void Reflect(engine::FieldVisitor& v);
};

class LanguageConfigSo : public engine::Asset {
    ENGINE_ASSET(LanguageConfigSo)

public:
    std::vector<LanguageInfo> supportedLanguages;
    std::vector<LanguageInfo> debugLanguages;
    void Reflect(engine::FieldVisitor& v) override;
};

class LanguageDropdownComponent : public engine::Behaviour {
    ENGINE_COMPONENT(LanguageDropdownComponent)

public:
    engine::Ref<LanguageConfigSo> languageConfigSo;
    engine::EventList<int, LanguageInfo> OnLanguageOptionPicked;

    void OnLanguageChanged(int index);
    // The languages behind the options, in option order.
    const std::vector<LanguageInfo>& Listed() const { return listed_; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::ui::Dropdown> dropdownComponent;
    // A configured language the localization lacks gets no option; picking goes by this list,
    // so a missing one never shifts a pick onto the wrong language.
    std::vector<LanguageInfo> listed_;
};

} // namespace Orvane::Frontend
