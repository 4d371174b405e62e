/*
 * Checks how an event list orders, counts, removes and copies its listeners. The callbacks append
 * text to a local vector, and after an invoke the whole vector is compared, so a missing call, an
 * extra call and a wrong order all fail. Two groups of listeners are involved: persistent ones,
 * which run first, and runtime ones added from code, which can be removed.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

using namespace engine;

namespace {
// Both handlers dereference `log` without a check, so it has to be set before an event can reach
// them; MakeWidget does that.
class Widget : public Behaviour {
    ENGINE_COMPONENT(Widget)
public:
    std::vector<std::string>* log = nullptr;
    void OnClick() { log->push_back("widget"); }
    void OnValue(int v) { log->push_back("widget " + std::to_string(v)); }
};
Widget& MakeWidget(std::vector<std::string>& log) {
    auto* widget = GameObject::Create("widget")->AddComponent<Widget>();
    widget->log = &log;
    return *widget;
}
} // namespace

using EventListTest = testkit::WorldFixture;

TEST_F(EventListTest, PersistentListenersRunFirstAndSurviveRemoveAll) {
    std::vector<std::string> log;
    Widget& widget = MakeWidget(log);
    EventList<> onClick;
    EXPECT_FALSE(onClick.HasListeners());
    onClick.AddListener({&widget, &Widget::OnClick});
    onClick.AddListener(engine::Unowned([&] { log.push_back("runtime lambda"); }));
    // Set after the two runtime listeners were added, yet expected first in the log: the group
    // decides the order, not the time of registration.
    onClick.SetPersistentListeners({[&] { log.push_back("authored 1"); }, [&] { log.push_back("authored 2"); }});
    EXPECT_EQ(onClick.GetPersistentEventCount(), 2u);
    onClick.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"authored 1", "authored 2", "widget", "runtime lambda"}));

    log.clear();
    onClick.RemoveListener({&widget, &Widget::OnClick});
    onClick.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"authored 1", "authored 2", "runtime lambda"}));

    onClick.RemoveAllListeners();
    // The listener count covers the runtime group alone, so it is 0 here while HasListeners still
    // answers true.
    EXPECT_EQ(onClick.GetListenerCount(), 0u);
    EXPECT_TRUE(onClick.HasListeners()) << "authored listeners stay";
    log.clear();
    onClick.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"authored 1", "authored 2"}));
}

TEST_F(EventListTest, OneArgumentAndRemovalOfEveryEqualListener) {
    std::vector<std::string> log;
    Widget& widget = MakeWidget(log);
    EventList<int> onValue;
    onValue.AddListener({&widget, &Widget::OnValue});
    // Adding an equal listener again keeps both entries: one Invoke calls it twice, and one
    // RemoveListener takes out both.
    onValue.AddListener({&widget, &Widget::OnValue});
    onValue.AddPersistentListener([&](int v) { log.push_back("authored " + std::to_string(v)); });
    onValue.Invoke(3);
    EXPECT_EQ(log, (std::vector<std::string>{"authored 3", "widget 3", "widget 3"}));
    onValue.RemoveListener({&widget, &Widget::OnValue});
    EXPECT_EQ(onValue.GetListenerCount(), 0u);

    EventList<bool> copy;
    copy.AddListener(engine::Unowned([&](bool b) { log.push_back(b ? "true" : "false"); }));
    // The copy is made after the listener was added and must carry it along.
    EventList<bool> copied = copy;
    log.clear();
    copied.Invoke(true);
    EXPECT_EQ(log, (std::vector<std::string>{"true"}));
}

TEST(EventList, SeveralArgumentsReachEveryListenerInOrder) {
    std::vector<std::string> log;
    EventList<int, std::string> picked;
    picked.AddPersistentListener([&](int i, std::string s) { log.push_back("authored " + std::to_string(i) + s); });
    picked.AddListener(engine::Unowned([&](int i, std::string s) { log.push_back("code " + std::to_string(i) + s); }));
    picked.Invoke(2, "fr");
    EXPECT_EQ(log, (std::vector<std::string>{"authored 2fr", "code 2fr"}));
    EventList<void> none;
    EventList<> alsoNone;
    // Checked at compile time: the void form and the empty form share the same base without
    // arguments.
    static_assert(std::is_base_of_v<detail::EventListBase<>, decltype(none)> &&
                  std::is_base_of_v<detail::EventListBase<>, decltype(alsoNone)>);
}
