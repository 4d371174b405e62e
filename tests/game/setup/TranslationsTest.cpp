// Every term key the game shows, from content or from code, has a text in every language the
// game offers: a missing one would put the raw key on screen.
#include "engine/localization/LocalizationManager.h"
#include "tests/support/ScopedRegistries.h"
#include "tests/support/WorldFixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using engine::localization::LocalizationManager;

// Gathers term keys from the content folder's JSON and from a list of keys used in code, then
// looks each one up in each language LocalizationManager lists. ContentKeys walks the folder and
// passes each parsed document to CollectKeys, which adds to one set, so a key used in many places
// is checked once. The folder comes from ORVANE_CONTENT_DIR, or else is "content" relative to the
// working directory, and the fixture makes the same folder the content root.
std::string ContentFolder() {
    const char* dir = std::getenv("ORVANE_CONTENT_DIR");
    return dir ? dir : "content";
}

// Localized strings in content are written {"Key": "term"}.
void CollectKeys(const nlohmann::json& j, std::set<std::string>& keys) {
    if (j.is_object()) {
        // Only an object whose sole member is a string named Key counts as a term; {"Key": "a",
        // "Value": 1} does not, though its members are still searched.
        if (auto it = j.find("Key"); it != j.end() && it->is_string() && j.size() == 1) keys.insert(it->get<std::string>());
        for (const auto& [name, value] : j.items()) CollectKeys(value, keys);
    } else if (j.is_array()) {
        for (const auto& value : j) CollectKeys(value, keys);
    }
}

std::set<std::string> ContentKeys() {
    std::set<std::string> keys;
    const fs::path root = ContentFolder();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        // The localization folder holds the texts themselves, not places that use them.
        if (entry.path().parent_path().filename() == "localization") continue;
        std::ifstream in(entry.path());
        // The arguments mean no callback, no exceptions and comments allowed; bad input comes back
        // as a discarded value, so one run can name each broken file.
        auto doc = nlohmann::json::parse(in, nullptr, false, true);
        EXPECT_FALSE(doc.is_discarded()) << entry.path() << " is not JSON";
        if (!doc.is_discarded()) CollectKeys(doc, keys);
    }
    return keys;
}

// Keys the code passes to popups and formatters itself.
const char* const kCodeKeys[] = {
    "ErrorDialog_RoomNotFound", "ErrorDialog_InvalidRegion", "ErrorDialog_RoomFull", "ErrorDialog_MissionStarted",
    "Popup_GenericConfirm", "Popup_GenericHelp", "Popup_GenericError", "button_cancel_label",
    "survey_followup_title", "survey_followup_body", "button_give_feedback", "button_close",
    "popup_network_down_title", "popup_network_down_body",
    "label_percentage", "label_multiplier", "date_time_stamp",
    "ActionLog_PlayerFailTask", "ActionLog_PlayerDown", "ActionLog_PlayerRez", "ActionLog_PlayerPoop",
    "ActionLog_PlayerSleep", "ActionLog_PlayerSick", "ActionLog_UrgentTask", "ActionLog_Emergency",
    "ActionLog_EmergencyFire", "ActionLog_EmergencyOutbreak", "ActionLog_EmergencyInfestation",
    "ActionLog_EmergencyHullBreach", "ActionLog_EmergencyRepair", "ActionLog_ShipLanding", "ActionLog_RepairTask",
    "ActionLog_PlayerHelp", "ActionLog_NewTasksAvailable",
};

class Translations : public testkit::WorldFixture {
protected:
    // As a member it is set up after the world fixture's base and torn down before it.
    testkit::ScopedContentRoot root{ContentFolder()};
};

TEST_F(Translations, EveryKeyShownByContentOrCodeHasATextInEveryLanguage) {
    std::set<std::string> keys = ContentKeys();
    // The scan must see the content's missions, options and subtitles at all.
    for (const char* seen : {"mission_moon", "option_normal", "subtitle_briefing_1"})
        EXPECT_TRUE(keys.count(seen)) << "content scan missed " << seen;
    // Added only after the probe above, so that the probe tests the content scan alone.
    keys.insert(std::begin(kCodeKeys), std::end(kCodeKeys));

    const auto& languages = LocalizationManager::Languages();
    // Fatal, because with an empty list the loops below would look up nothing and the test would
    // pass.
    ASSERT_GE(languages.size(), 2u) << "expected the language list of content/localization";
    std::string missing;
    for (const auto& language : languages)
        for (const auto& key : keys)
            if (!LocalizationManager::GetTranslation(key, {}, language.Name)) missing += " " + language.Code + ":" + key;
    EXPECT_EQ(missing, "") << "terms without a text (language:key)";
}

} // namespace
