/*
 * Checks that event listeners authored in content JSON reach methods by name. A Recorder component
 * publishes its methods and notes each call as text, so a test can invoke an event and compare the
 * list of strings. The prefab test goes the whole way: it loads a panel with good and bad
 * listeners, checks the reported errors, fires the events on a clone and writes the listeners back
 * to JSON. The other test calls InvokeMethod directly, without an event.
 */
#include "engine/core/FieldJson.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/ContentFile.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/EventListFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Methods.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UITypes.h"
#include "tests/engine/render/RenderContentFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// Records what designers bound it to.
class Recorder : public Behaviour {
    ENGINE_COMPONENT(Recorder)
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    // std::to_string prints a float with six decimals, which is why the expected strings read
    // "Level 0.500000".
    void Level(float v) { calls.push_back("Level " + std::to_string(v)); }
    void Say(const std::string& text) { calls.push_back("Say " + text); }
    // Gives each method the name that content uses. A method left out here could not be found by a
    // listener, even though it is public.
    void Methods(MethodList& m) override {
        m("Ping", &Recorder::Ping);
        m("Count", &Recorder::Count);
        m("Level", &Recorder::Level);
        m("Say", &Recorder::Say);
    }
};

class DesignerEvents : public render_tests::RenderContentFixture {
protected:
    // The types must be registered before a prefab is loaded, because its components are looked up
    // by these names. "Tests::Recorder" must match the type written in the JSON below.
    DesignerEvents() {
        ui::RegisterUITypes();
        RegisterComponent<Recorder>("Tests::Recorder");
    }
};

TEST_F(DesignerEvents, ListenersFromContentCallTheNamedMethodsWithConstantsOrTheEventValue) {
    // The "ref" numbers name objects by their "id" within this file: 10 is the recorder on the
    // root, 11 the child Hint. Both are defined after the listeners that refer to them, so loading
    // has to cope with forward references.
    Write("prefabs/Panel.prefab.json", R"({"type": "prefab", "root": {"id": 1, "name": "Panel", "components": [
        {"id": 2, "type": "engine::ui::Button", "fields": {"onClick": [
            {"target": {"ref": 10}, "method": "Ping"},
            {"target": {"ref": 10}, "method": "Count", "argument": 3},
            {"target": {"ref": 10}, "method": "Explode"},
            {"target": {"ref": 10}, "method": "Level"},
            {"target": {"ref": 11}, "method": "SetActive", "argument": false},
            {"target": {"ref": 10}, "method": "Say", "argument": "hi"}]}},
        {"id": 3, "type": "engine::ui::Slider", "fields": {"onValueChanged": [
            {"target": {"ref": 10}, "method": "Level"},
            {"target": {"ref": 10}, "method": "Count", "argument": "many"}]}},
        {"id": 10, "type": "Tests::Recorder"}],
      "children": [{"id": 11, "name": "Hint"}]}})");
    auto* prefab = AssetDatabase::LoadPrefab("prefabs/Panel.prefab.json");
    ASSERT_TRUE(prefab);
    // Each bad listener is reported with its file and place; the rest load.
    const std::string file = ContentFilePath("prefabs/Panel.prefab.json");
    auto errors = log.Messages(LogType::Error);
    auto reported = [&](const std::string& text) {
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the file's path.
        for (auto& e : errors)
            if (e.rfind(file + ": ", 0) == 0 && e.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(reported("root.components[0].fields.onClick[2].method: 'Panel' (") && reported("has no method 'Explode'"));
    EXPECT_TRUE(reported("onClick[3].method: Level takes a float, but this event passes nothing"));
    EXPECT_TRUE(reported("onValueChanged[1].method.argument: expected an integer"));
    EXPECT_EQ(errors.size(), 3u);

    auto* panel = Instantiate(prefab);
    auto* button = panel->GetComponent<ui::Button>();
    auto* recorder = panel->GetComponent<Recorder>();
    auto* hint = panel->transform()->GetChild(0)->gameObject();
    ASSERT_TRUE(button && recorder && hint);
    // Six listeners were authored; Explode does not exist and Level has no value to take from a
    // click, which leaves four.
    EXPECT_EQ(button->onClick.GetPersistentEventCount(), 4u);
    button->onClick.Invoke();
    // SetActive goes to the Hint object, so it leaves no entry here; its effect is checked on the
    // next line.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Ping", "Count 3", "Say hi"}));
    EXPECT_FALSE(hint->activeSelf()); // the clone's own child, not the template's

    recorder->calls.clear();
    panel->GetComponent<ui::Slider>()->SetValue(0.5f);
    // Level has no constant argument, so it receives the slider's new value. The Count listener
    // with "many" was dropped at load and adds nothing.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Level 0.500000"}));

    // A listener whose target went is skipped.
    Object::DestroyImmediate(recorder);
    button->onClick.Invoke();

    // Written back as authored.
    ContentWriteContext write;
    write.ids[panel->GetComponent<ui::Slider>()] = 3;
    // The first clone's recorder is destroyed, so a fresh clone supplies a live target. Its
    // recorder is given id 10, the number that the written "ref" must show.
    auto* second = Instantiate(prefab);
    write.ids[second->GetComponent<Recorder>()] = 10;
    auto json = FieldToJson(second->GetComponent<ui::Button>()->onClick, write);
    ASSERT_EQ(json.size(), 4u);
    // Dropping the bad listeners keeps the order of the rest, so Count is still second.
    EXPECT_EQ(json[1], nlohmann::json({{"target", {{"ref", 10}}}, {"method", "Count"}, {"argument", 3}}));
}

TEST_F(DesignerEvents, MethodsAreCalledByNameWithTheirArgumentType) {
    auto* recorder = GameObject::Create("r")->AddComponent<Recorder>();
    std::string error;
    EXPECT_TRUE(InvokeMethod(*recorder, "Ping", error));
    EXPECT_TRUE(InvokeMethod(*recorder, "Level", 2.0f, error));
    // The literal 2 is an int, and it is refused for a float parameter rather than converted; 2.0f
    // above is accepted.
    EXPECT_FALSE(InvokeMethod(*recorder, "Level", 2, error));
    EXPECT_NE(error.find("does not take a int32"), std::string::npos) << error;
    EXPECT_FALSE(InvokeMethod(*recorder, "Count", error));
    EXPECT_NE(error.find("needs a int32"), std::string::npos) << error;
    EXPECT_FALSE(InvokeMethod(*recorder, "Nothing", error));
    EXPECT_TRUE(InvokeMethod(*recorder->gameObject(), "SetActive", false, error));
    EXPECT_FALSE(recorder->gameObject()->activeSelf());
    // The refused calls left no entry, so a failed InvokeMethod did not run the method.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Ping", "Level 2.000000"}));

    // A canvas group's flags can be set from content, as an overlay turns the screen below off.
    auto* group = GameObject::Create("g")->AddComponent<engine::ui::CanvasGroup>();
    EXPECT_TRUE(InvokeMethod(*group, "SetInteractable", false, error));
    EXPECT_TRUE(InvokeMethod(*group, "SetBlocksRaycasts", false, error));
    EXPECT_TRUE(InvokeMethod(*group, "SetAlpha", 0.25f, error));
    EXPECT_FALSE(group->interactable());
    EXPECT_FALSE(group->blocksRaycasts());
    EXPECT_FLOAT_EQ(group->alpha(), 0.25f);
}

} // namespace
