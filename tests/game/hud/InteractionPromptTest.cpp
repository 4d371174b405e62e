// The hint that a station needs an item: the task's title with one item or with two, and
// templates that do not fit their arguments shown as they stand instead of failing.
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/TextComponent.h"
#include "game/hud/InteractableTooltipUIController.h"
#include "game/interactable/Interactable.h"
#include "game/interactable/SimpleStations.h"
#include "game/mission/ItemDefinitions.h"
#include "game/mission/TaskConfigs.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Orvane::Hud::InteractableTooltipUIController;

// Its fault reports are kept per world.
class RequiresTemplate : public testkit::WorldFixture {};

// `FormatRequirement` puts the task's title in {0}, the first item in {1} and, if given, the
// second in {2}. A template that asks for an argument it doesn't have, or that can't be parsed,
// comes back unchanged instead of throwing.
TEST_F(RequiresTemplate, FillsWhatFitsAndShowsTheRestAsItStands) {
    const std::string second = "Hammer";
    struct Case {
        const char* format;
        // When false, the second item is passed as null, so {2} has no argument and the whole
        // template is shown raw, with {0} and {1} unfilled as well.
        bool twoItems;
        std::string shown;
    };
    const Case cases[] = {
        {"{0} needs the {1}", false, "Fix it needs the Wrench"},
        {"{0} needs the {1} or the {2}", true, "Fix it needs the Wrench or the Hammer"},
        {"{0} needs the {1}", true, "Fix it needs the Wrench"},               // an argument left over
        {"{1}, then {0}", false, "Wrench, then Fix it"},                       // any order
        {"{0} needs the {1} or the {2}", false, "{0} needs the {1} or the {2}"}, // one argument short
        {"{0} needs the {1", false, "{0} needs the {1"},                       // malformed
        {"{-1}", false, "{-1}"},
        {"", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InteractableTooltipUIController::FormatRequirement(c.format, "Fix it", "Wrench", c.twoItems ? &second : nullptr),
                  c.shown)
            << c.format;
}

// A hint with its label, its one-item template and a counter on its show event. The tests call
// `ShowRequiresPickupable` directly and read both the label and the counter, since the hint can
// show without its text changing.
class RequiresHint : public testkit::WorldFixture {
protected:
    RequiresHint() {
        auto* go = engine::GameObject::Create("Hint");
        hint = go->AddComponent<InteractableTooltipUIController>();
        hint->RequiresPickupableText = go->AddComponent<engine::ui::Text>();
        // The keys used here come out as written, so they serve as the texts themselves.
        hint->RequiresPickupableString.Key = "{0} needs the {1}";
        hint->OnShowRequiresPickupable.AddListener(engine::Unowned([this] { ++shows; }));
    }
    // A station of the task "Rewire" needing the named items.
    Orvane::Interactable::Interactable* Station(const std::vector<std::string>& items, bool withTask = true) {
        // The station stays inactive until its task and items are set, so that whatever runs on
        // activation finds it complete.
        auto* go = engine::GameObject::Create("Station", false);
        auto* station = go->AddComponent<Orvane::Interactable::SimpleButton>();
        if (withTask) {
            auto* task = engine::Asset::CreateInstance<BaseTaskSO>();
            task->TaskDescription.Key = "Rewire";
            station->TaskConfig = task;
        }
        for (const auto& name : items) {
            auto* item = engine::Asset::CreateInstance<PickupableSO>();
            item->Title.Key = name;
            // The order is kept, and it matters: the first item fills {1} and the second {2}.
            station->requiredPickupables.emplace_back(item);
        }
        go->SetActive(true);
        return station;
    }
    std::string Shown() const { return hint->RequiresPickupableText->text(); }

    InteractableTooltipUIController* hint = nullptr;
    int shows = 0;
};

// With one template set, the hint names the first item however many there are; the second is named
// once the two-item template is filled in as well.
TEST_F(RequiresHint, NamesTheFirstItemOrBothOfTwoAndShowsNothingForAStationWithoutATask) {
    struct Case {
        std::vector<std::string> items;
        std::string orTemplate, shown;
    };
    const Case cases[] = {
        {{"Wrench"}, "", "Rewire needs the Wrench"},
        {{"Wrench", "Screwdriver", "Fuse"}, "", "Rewire needs the Wrench"},
        {{"Wrench", "Screwdriver"}, "{0} needs the {1} or the {2}", "Rewire needs the Wrench or the Screwdriver"},
        // Without a two-item template the first one is given all three titles.
        {{"Wrench", "Screwdriver"}, "", "Rewire needs the Wrench"},
    };
    for (const auto& c : cases) {
        // Set on each round, even when empty, because the hint is shared and would otherwise keep
        // the previous case's template.
        hint->RequiresPickupablesOrString.Key = c.orTemplate;
        const int before = shows;
        hint->ShowRequiresPickupable(Station(c.items));
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(shows, before + 1);
    }
    // No items: the label keeps what it had, the hint still shows.
    hint->ShowRequiresPickupable(Station({}));
    // This is the text left by the last case above, so a new last case with another text would
    // have to change this line too.
    EXPECT_EQ(Shown(), "Rewire needs the Wrench");
    const int before = shows;
    // Without a task there is no title for {0}, so the hint returns before its show event, as it
    // does for a null station below.
    hint->ShowRequiresPickupable(Station({"Wrench"}, false));
    EXPECT_EQ(shows, before) << "a station without a task gives no hint";
    hint->ShowRequiresPickupable(nullptr);
    EXPECT_EQ(shows, before);
}

// {3} is out of range even with two items, as the arguments end at {2}.
TEST_F(RequiresHint, ATemplateThatDoesNotFitShowsAsItStandsAndIsReportedOnce) {
    hint->RequiresPickupableString.Key = "{0} needs {3}";
    // The capture has to exist before the first hint, since that is the one that logs the warning.
    engine::LogCapture log;
    hint->ShowRequiresPickupable(Station({"Wrench"}));
    // A different item with the same template: the report is tied to the template, so the count
    // stays at one.
    hint->ShowRequiresPickupable(Station({"Fuse"}));
    EXPECT_EQ(Shown(), "{0} needs {3}");
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
}

} // namespace
