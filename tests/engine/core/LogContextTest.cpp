/*
 * Checks that log entries written by the engine itself carry the object they concern, and keep its
 * name and instance id after that object is destroyed. A table of small actions provokes each kind
 * of entry on a fresh object, runs two frames, then looks for the entry both before and after the
 * object is gone. A second test covers a line with no context and one whose component has no
 * object yet.
 */
#include "engine/core/Behaviour.h"
#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>

using namespace engine;

namespace {

struct Throws : Behaviour {
    bool inUpdate = false;
    void Update() override {
        if (inUpdate) throw InvalidOperationException("update broke");
    }
};

class LogContext : public testkit::WorldFixture {};

} // namespace

TEST_F(LogContext, EngineLinesAboutAnObjectNameIt) {
    struct Case {
        const char* what;
        std::function<void(GameObject*)> act;
        LogType type;
        const char* text;
    };
    std::vector<Case> cases = {
        {"lifecycle exception", [](GameObject* go) { go->GetComponent<Throws>()->inUpdate = true; },
         LogType::Exception, "update broke"},
        {"routine exception",
         [](GameObject* go) {
             go->GetComponent<Throws>()->StartCoroutine([]() -> Routine {
                 co_yield nullptr;
                 throw std::runtime_error("routine broke");
             }());
         },
         LogType::Exception, "routine broke"},
        {"routine on an inactive object",
         [](GameObject* go) {
             go->SetActive(false);
             go->GetComponent<Throws>()->StartCoroutine([]() -> Routine { co_return; }());
         },
         LogType::Error, "is inactive"},
        {"destroying the transform", [](GameObject* go) { Object::Destroy(go->transform()); }, LogType::Error,
         "transform"},
        {"survive-load on a child",
         [](GameObject* go) {
             auto* parent = GameObject::Create("parent");
             go->transform()->SetParent(parent->transform());
             Object::DontDestroyOnLoad(go);
         },
         LogType::Warning, "root objects"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        auto* go = GameObject::Create(std::string("subject ") + c.what);
        // The ids are taken before the action, since an action or the cleanup may destroy the
        // object. An entry may name the game object, its transform or the component as its
        // context, so any of the three ids will do.
        std::set<int> ids{go->GetInstanceID(), go->transform()->GetInstanceID(),
                          go->AddComponent<Throws>()->GetInstanceID()};
        c.act(go);
        // Two frames give the failing Update a chance to run and let the routine pass its first
        // yield, behind which its throw waits.
        Frames(2);
        EXPECT_TRUE(log.ContainsWithContext(c.type, c.text, go->name()));
        // Destroys from the root, because one case has put the subject under a parent.
        Object::DestroyImmediate(go->transform()->root()->gameObject());
        Frame();
        // The entry still names the object after it has gone (its pointer must not be read).
        bool found = false;
        for (auto& e : log.Entries())
            if (e.type == c.type && e.message.find(c.text) != std::string::npos) {
                found = true;
                EXPECT_EQ(e.contextName, std::string("subject ") + c.what);
                EXPECT_TRUE(ids.count(e.contextInstanceId));
            }
        EXPECT_TRUE(found);
    }
}

TEST_F(LogContext, ALineWithoutContextOrBeforeTheComponentIsAttachedNamesNothing) {
    Debug::Log("plain");
    Throws loose; // not on an object yet: its name is empty, not a crash
    Debug::LogWarning("early", &loose);
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].contextName, "");
    EXPECT_EQ(entries[0].contextInstanceId, 0);
    EXPECT_EQ(entries[1].contextName, "");
    // The component still has an id of its own, so only the name is missing.
    EXPECT_EQ(entries[1].contextInstanceId, loose.GetInstanceID());
}
