// Observable variables kept in the preferences: loading, the batched saves, the dropdown.
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "game/frontend/AtomVariablePersistence.h"
#include "game/utilities/StringListSO.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Orvane::Frontend;
using namespace KestrumGames::Atoms;

// Checks how bool and int atoms backed by preferences are loaded, saved in batches and picked from
// a dropdown. The fixture switches PlayerPrefs to an in-memory store and creates two atoms with
// authored values, true and 3, whose names give the keys V1_Flag and V1_Count. Loader() hands both
// atoms to a loader; the tests then change atoms or preferences and step the world to see what
// reaches the other side.
class AtomPersistence : public testkit::WorldFixture {
protected:
    AtomPersistence() {
        engine::PlayerPrefs::UseInMemoryStore();
        flag = engine::Asset::CreateInstance<BoolAtomVariable>();
        flag->SetName("Flag");
        flag->value = true;
        count = engine::Asset::CreateInstance<IntAtomVariable>();
        count->SetName("Count");
        count->value = 3;
    }
    AtomVariablePersistenceLoader* Loader() {
        auto* go = engine::GameObject::Create("Loader");
        // The object stays inactive until both lists are filled, so that the loader already has
        // its atoms when activation starts it.
        go->SetActive(false);
        auto* loader = go->AddComponent<AtomVariablePersistenceLoader>();
        loader->boolVariables = {flag};
        loader->intVariables = {count};
        go->SetActive(true);
        return loader;
    }
    BoolAtomVariable* flag = nullptr;
    IntAtomVariable* count = nullptr;
};

TEST_F(AtomPersistence, StoredValuesLoadAndNothingStoredKeepsTheAuthoredOnes) {
    auto* loader = Loader();
    EXPECT_TRUE(flag->Value());
    EXPECT_EQ(count->Value(), 3);
    EXPECT_FALSE(loader->isSavePending) << "loading marks nothing";
    // The old loader has to go first, or the next one would count as a second instance and be
    // destroyed.
    engine::Object::DestroyImmediate(loader->gameObject());
    engine::PlayerPrefs::SetInt("V1_Flag", 2);
    engine::PlayerPrefs::SetInt("V1_Count", 9);
    Loader();
    EXPECT_FALSE(flag->Value()) << "only 1 is true";
    EXPECT_EQ(count->Value(), 9);
}

TEST_F(AtomPersistence, ChangesAreWrittenOnceAfterTheCheckPeriodAndWhenTheLoaderGoes) {
    auto* loader = Loader();
    world.StepSeconds(10, 0.25f);
    count->SetValue(4);
    count->SetValue(5);
    EXPECT_TRUE(loader->isSavePending);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("V1_Count"));
    // The check falls somewhere between 10 s and 30.5 s of world time. Of the two changes only the
    // last value, 5, is stored.
    world.StepSeconds(20.5f, 0.25f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("V1_Count", 0), 5);
    EXPECT_FALSE(loader->isSavePending);
    count->SetValue(6);
    engine::Object::DestroyImmediate(loader->gameObject());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("V1_Count", 0), 6);
}

TEST_F(AtomPersistence, ASecondLoaderGoesAndTheFirstStays) {
    auto* first = Loader();
    Loader();
    // Gives the duplicate's removal a frame to finish before the surviving instance is read.
    Frame();
    EXPECT_EQ(AtomVariablePersistenceLoader::Inst(), first);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                             "Cannot have two AtomVariablePersistenceLoaders, destroying the this one and leaving original inst"));
}

TEST_F(AtomPersistence, TheDropdownSkipsEmptyEntriesAndWritesThePick) {
    auto* values = engine::Asset::CreateInstance<Orvane::Utilities::StringListSO>();
    values->list = {"Low", "", "High"};
    auto* go = engine::GameObject::Create("Picker");
    engine::ui::RectTransform::Require(go);
    go->SetActive(false);
    auto* dropdown = go->AddComponent<engine::ui::Dropdown>();
    auto* picker = go->AddComponent<AtomDropdownController>();
    picker->Values = values;
    picker->CurrentValue = count;
    picker->SkipTranslation = true;
    count->SetValue(1);
    go->SetActive(true);
    ASSERT_EQ(dropdown->options().size(), 2u);
    // Skipping the empty entry moves later ones down: High is at index 2 in the list but is option
    // 1 here.
    EXPECT_EQ(dropdown->options()[1].text, "High");
    EXPECT_TRUE(log.Contains(engine::LogType::Error,
                             "AtomDropdownController::OnEnable for Picker, the StringListSO has a null or empty value at index 1"));
    // count was set to 1 above, so the 0 read below shows that the pick was written.
    dropdown->SetValue(0);
    EXPECT_EQ(count->Value(), 0);
}

} // namespace
