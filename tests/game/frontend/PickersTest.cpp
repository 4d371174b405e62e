// The language picker: a configured language the game lacks never shifts a pick onto another.
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/localization/LocalizationManager.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "game/frontend/LanguageDropdown.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace Orvane::Frontend;
using engine::localization::LocalizationManager;

// Tests that picking a language by option index reaches the right language even when the config
// names one the game lacks. The fixture mounts the content folder, taken from the environment or a
// default, as a member, so it is in place before the constructor body initialises localization.
// Starting from English gives the test a known language to move away from.
class Pickers : public testkit::WorldFixture {
protected:
    Pickers() : content(std::getenv("ORVANE_CONTENT_DIR") ? std::getenv("ORVANE_CONTENT_DIR") : "content") {
        engine::PlayerPrefs::UseInMemoryStore();
        LocalizationManager::InitializeIfNeeded();
        LocalizationManager::SetCurrentLanguage("English");
    }
    testkit::ScopedContentRoot content;
};

TEST_F(Pickers, AMissingLanguageGetsNoOptionAndPicksStayOnTheirLanguage) {
    auto* config = engine::Asset::CreateInstance<LanguageConfigSo>();
    // The missing language sits in the middle on purpose: German is index 2 here but option 1 in
    // the dropdown, so using the option index on this list would land on Klingon.
    config->supportedLanguages = {{"English", "English"}, {"Klingon", "tlhIngan"}, {"German", "Deutsch"}};
    auto* go = engine::GameObject::Create("Language");
    engine::ui::RectTransform::Require(go);
    go->SetActive(false);
    auto* dropdown = go->AddComponent<engine::ui::Dropdown>();
    auto* picker = go->AddComponent<LanguageDropdownComponent>();
    picker->languageConfigSo = config;
    go->SetActive(true);
    ASSERT_EQ(dropdown->options().size(), 2u);
    EXPECT_EQ(dropdown->options()[1].text, "Deutsch");
    EXPECT_EQ(dropdown->value(), 0) << "the current language is selected";
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), "English") << "opening changes nothing";
    dropdown->SetValue(1);
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), "German");
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "New language picked: Deutsch"));
    // Only options 0 and 1 exist, so an index past the end must be ignored and the language kept.
    picker->OnLanguageChanged(5);
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), "German");
}

} // namespace
