/*
 * Fills a dropdown with the configured languages that the localization knows and turns a pick into
 * a language switch. OnEnable rebuilds the options and listed_ side by side, so an option's index
 * is also its index in listed_, and OnLanguageChanged relies on that to find the key. OnEnable
 * adds the value listener and OnDisable takes it off again.
 */
#include "game/frontend/LanguageDropdown.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/localization/LocalizationManager.h"
#include "engine/log/Log.h"
#include "engine/ui/Dropdown.h"
#include "game/session/AppConstants.h"

#include <algorithm>

namespace Orvane::Frontend {

using engine::localization::LocalizationManager;

void LanguageInfo::Reflect(engine::FieldVisitor& v) {
    v("Key", Key);
    v("Label", Label);
}

void LanguageConfigSo::Reflect(engine::FieldVisitor& v) {
    v("supportedLanguages", supportedLanguages);
    v("debugLanguages", debugLanguages);
}

void LanguageDropdownComponent::Reflect(engine::FieldVisitor& v) { v("languageConfigSo", languageConfigSo); }

void LanguageDropdownComponent::OnEnable() {
    const LanguageConfigSo* config = languageConfigSo.Get();
    if (!config) {
        engine::Debug::LogError("LanguageConfigSo reference is not set!", this);
        return;
    }
    dropdownComponent = gameObject()->GetComponent<engine::ui::Dropdown>();
    auto* dropdown = dropdownComponent.Get();
    if (!dropdown) {
        engine::Debug::LogError("The language picker's dropdown component reference is not set!", this);
        return;
    }
    // Both lists are emptied together because every enable refills them; clearing just one would
    // put the indices out of step.
    dropdown->ClearOptions();
    listed_.clear();
    const std::vector<std::string> known = LocalizationManager::GetAllLanguages(true);
    const std::string current = LocalizationManager::CurrentLanguage();
    std::vector<std::string> labels;
    int selected = -1;
    auto add = [&](const std::vector<LanguageInfo>& list) {
        for (const auto& info : list) {
            if (std::find(known.begin(), known.end(), info.Key) == known.end()) continue;
            // Taken before the push, so it is the place this entry is about to get: with two
            // entries listed, a match stores 2. If a key is configured twice, the later entry
            // wins.
            if (info.Key == current) selected = static_cast<int>(listed_.size());
            listed_.push_back(info);
            labels.push_back(info.Label);
        }
    };
    add(config->supportedLanguages);
    if (AppConstants::RunMode() == AppConstants::RunModeType::Debug) add(config->debugLanguages);
    dropdown->AddOptions(labels);
    // Showing the current language is not a pick, so it must not raise the change event.
    if (selected >= 0) dropdown->SetValueWithoutNotify(selected);
    dropdown->onValueChanged.AddListener({this, &LanguageDropdownComponent::OnLanguageChanged});
}

void LanguageDropdownComponent::OnDisable() {
    if (auto* dropdown = dropdownComponent.Get())
        dropdown->onValueChanged.RemoveListener({this, &LanguageDropdownComponent::OnLanguageChanged});
}

void LanguageDropdownComponent::OnLanguageChanged(int index) {
    if (!languageConfigSo.Get()) {
        engine::Debug::LogError("LanguageConfigSo reference is not set!", this);
        return;
    }
    if (index < 0 || index >= static_cast<int>(listed_.size())) return;
    // A copy, so the entry stays valid for the event even if the switch leads to listed_ being
    // rebuilt.
    const LanguageInfo entry = listed_[static_cast<size_t>(index)];
    engine::Debug::Log("New language picked: " + entry.Label, this);
    LocalizationManager::SetCurrentLanguage(entry.Key);
    OnLanguageOptionPicked.Invoke(index, entry);
}

} // namespace Orvane::Frontend
