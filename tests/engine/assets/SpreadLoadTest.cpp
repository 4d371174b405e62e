// A content scene made over frames within the load budget is the scene a whole load makes:
// the same objects in the same order, with the same fields, references, messages and
// wake-up order.
#include "engine/assets/ContentScenes.h"
#include "engine/async/ThreadPool.h"
#include "engine/core/Application.h"
#include "engine/core/FieldJson.h"
#include "engine/core/World.h"
#include "tests/engine/assets/ContentTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

using namespace engine;
using namespace content_tests;

namespace {

// A ship of decks of rooms of parts: nested objects, prefab instances with overrides,
// inactive objects, disabled components, references forward and back, and a few bad
// entries that are reported and left out.
std::string ShipScene() {
    std::string s = R"({"type": "scene", "objects": [)";
    int id = 1;
    // Ids are handed out in file order. A room takes 17, one for itself and two for each of its
    // eight parts, and a deck takes 1 + 6 * 17 = 103. Deck 0 is therefore 1, its first rooms are 2
    // and 19, and the last id of the ship is 412.
    auto next = [&] { return std::to_string(id++); };
    for (int deck = 0; deck < 4; ++deck) {
        const std::string deckId = next();
        s += std::string(deck ? "," : "") + R"({"id": )" + deckId + R"(, "name": "Deck )" + std::to_string(deck) +
             R"(", "transform": {"localPosition": [0, )" + std::to_string(deck * 3) + R"(, 0]}, "children": [)";
        for (int room = 0; room < 6; ++room) {
            const std::string roomId = next();
            s += std::string(room ? "," : "") + R"({"id": )" + roomId + R"(, "name": "Room )" + std::to_string(room) +
                 R"(", "active": )" + (room == 5 ? "false" : "true") + R"(, "layer": )" + std::to_string(room % 3) +
                 R"(, "transform": {"localEulerAngles": [0, )" + std::to_string(room * 30) + R"(, 0]}, "children": [)";
            for (int part = 0; part < 8; ++part) {
                // Both ids are drawn for each part, even for the crate, which writes only the
                // first. That keeps every room 17 ids long, which the look-ahead below counts on.
                const std::string partId = next(), moverId = next();
                const std::string label = "d" + std::to_string(deck) + "r" + std::to_string(room) + "p" + std::to_string(part);
                if (part == 3) {
                    s += std::string(part ? "," : "") + R"({"id": )" + partId +
                         R"(, "prefab": "prefabs/Crate.prefab.json", "overrides": {"name": "Crate )" + label +
                         R"(", "transform": {"localPosition": {"x": )" + std::to_string(part) +
                         R"(}}, "components": [{"type": "Tests::Mover", "fields": {"label": ")" + label +
                         R"(", "target": {"ref": )" + roomId + "}}}]}}";
                    continue;
                }
                // The first part looks ahead to the next room; the others back to their room.
                const std::string target = part == 0 ? std::to_string(id + 20) : roomId;
                s += std::string(part ? "," : "") + R"({"id": )" + partId + R"(, "name": "Part )" + label +
                     R"(", "transform": {"localPosition": [)" + std::to_string(part) + R"(, 0.5, 0]}, "components": [)" +
                     R"({"id": )" + moverId + R"(, "type": "Tests::Mover", "enabled": )" + (part == 6 ? "false" : "true") +
                     R"(, "fields": {"label": ")" + label + R"(", "speed": )" + std::to_string(part + 1) +
                     R"(, "target": {"ref": )" + target + R"(}, "path": [1, 2, )" + std::to_string(part) + "]}}";
                // One component of a type that is not to be found per room, 24 in all; the error
                // count in the first test builds on them.
                if (part == 5) s += R"(, {"type": "Tests::Nowhere"})";
                s += "]";
                // These nested objects carry no id, so no reference in the file can name them.
                if (part == 7)
                    s += R"(, "children": [{"name": "Bolt )" + label + R"("}, {"name": "Nut", "children": [{"name": "Washer"}]}])";
                s += "}";
            }
            s += "]}";
        }
        s += "]}";
    }
    // The speed is text where the other movers have a number. The string must end in "]}", the
    // close of the object list and of the scene, because PaddedShipScene inserts just before those
    // two characters.
    s += R"(, {"name": "Bridge", "components": [{"type": "Tests::Mover", "fields": {"label": "bridge", "speed": "fast"}}]}]})";
    return s;
}

// Numbers every object and component of a scene in hierarchy order, so references of two
// worlds compare as positions.
class Numbering : public WriteContext {
public:
    explicit Numbering(const Scene& scene) {
        for (auto* root : scene.GetRootGameObjects())
            root->VisitHierarchy(true, [&](const GameObject& go) {
                // The right side of the assignment is evaluated first, so the size is read before
                // the new key is inserted. The first object gets 1 and its first component 2,
                // which leaves 0 free for LocalId to mean "not in this scene".
                ids_[&go] = long(ids_.size()) + 1;
                for (auto& c : go.components()) ids_[c.get()] = long(ids_.size()) + 1;
                return true;
            });
    }
    // Gives a position instead of an address, so equal references print alike in two worlds.
    // Anything the constructor did not visit, null included, comes out as 0.
    long long LocalId(const Object* o) override {
        auto it = ids_.find(o);
        return it == ids_.end() ? 0 : it->second;
    }
    std::string AssetPath(const Object* o) override { return AssetDatabase::PathOf(o); }

private:
    std::map<const Object*, long long> ids_;
};

// One line per object and per component: place, flags, pose, instance id from the scene's
// first, and every authored field.
std::vector<std::string> Describe(const Scene& scene) {
    // All numbers are given before the first line is written, since a field may refer to an object
    // further down the hierarchy.
    Numbering numbers(scene);
    // The lowest instance id among the roots becomes the base, with 0 standing for "none yet".
    // With roots 40 and 55, an object with id 42 prints as id+2, so ids handed out before the load
    // do not show up as differences.
    int first = 0;
    for (auto* root : scene.GetRootGameObjects())
        if (!first || root->GetInstanceID() < first) first = root->GetInstanceID();
    std::vector<std::string> lines;
    // Held in a std::function so that the lambda can call itself for the children. `at` is the
    // path of child indices: "0/2/5" is child 5 of child 2 of root 0, so a changed sibling order
    // changes the lines.
    std::function<void(const GameObject&, const std::string&)> visit = [&](const GameObject& go, const std::string& at) {
        const Transform* t = go.transform();
        char pose[200];
        std::snprintf(pose, sizeof pose, "%.4f %.4f %.4f / %.4f %.4f %.4f %.4f / %.4f %.4f %.4f", t->localPosition().x,
                      t->localPosition().y, t->localPosition().z, t->localRotation().x, t->localRotation().y,
                      t->localRotation().z, t->localRotation().w, t->localScale().x, t->localScale().y, t->localScale().z);
        lines.push_back(at + " '" + go.name() + "' active=" + std::to_string(go.activeSelf()) + " layer=" +
                        std::to_string(go.layer) + " tag=" + go.tag() + " id+" + std::to_string(go.GetInstanceID() - first) +
                        " " + pose);
        for (auto& c : go.components()) {
            // The transform is already covered by the pose on the object's own line.
            if (c.get() == t) continue;
            auto* b = dynamic_cast<const Behaviour*>(c.get());
            lines.push_back(at + "  " + TypeRegistry::NameOf(*c) + " enabled=" + (b ? std::to_string(b->enabled()) : "-") +
                            " id+" + std::to_string(c->GetInstanceID() - first) + " " +
                            FieldsToJson(ReflectedOf(*c), numbers).dump());
        }
        int i = 0;
        for (auto* child : t->Children()) visit(*child->gameObject(), at + "/" + std::to_string(i++));
    };
    int i = 0;
    for (auto* root : scene.GetRootGameObjects()) visit(*root, std::to_string(i++));
    return lines;
}

class SpreadLoads : public ContentFixture {
protected:
    // The files have to be written before RegisterContentScenes, which is expected to find the one
    // scene listed in the manifest.
    SpreadLoads() {
        Write("prefabs/Crate.prefab.json", R"({"type": "prefab", "root": {"name": "Crate",
            "components": [{"type": "Tests::Mover", "fields": {"label": "crate", "speed": 2}}],
            "children": [{"name": "Lid"}]}})");
        Write("manifest.json", R"({"scenes": ["scenes/Ship.scene.json"]})");
        Write("scenes/Ship.scene.json", ShipScene());
        EXPECT_EQ(RegisterContentScenes(), 1);
    }
};

} // namespace

TEST_F(SpreadLoads, ASceneMadeOverFramesMatchesTheOneMadeInOneFrameObjectByObject) {
    // Whole, in one frame.
    std::vector<std::string> wholeAwakes;
    // Mover::awakes is one pointer shared by both worlds, so it is aimed at a separate list before
    // each load and the two wake-up orders can be compared at the end.
    Mover::awakes = &wholeAwakes;
    world.Step(0.02f);
    SceneManager::LoadScene("Ship", LoadSceneMode::Additive);
    Frame();
    const Scene wholeScene = SceneManager::GetSceneByName("Ship");
    ASSERT_TRUE(wholeScene.isLoaded());
    const auto whole = Describe(wholeScene);
    const auto wholeErrors = log.Messages(LogType::Error);
    // The 24 rooms bring one unknown component each; the bridge's speed and the reference to 419
    // come on top.
    ASSERT_GE(wholeErrors.size(), 25u) << "the unknown component of every room, the bridge's bad speed, references past the end";
    // The file describes 317 objects, counting each crate's lid, and 193 movers. At one line each
    // that is 510.
    EXPECT_GT(whole.size(), 500u);
    const Transform* room = GameObject::Find("Deck 0")->transform()->GetChild(0);
    EXPECT_EQ(room->GetChild(0)->gameObject()->name(), "Part d0r0p0") << "children in the file's order";
    EXPECT_EQ(room->GetChild(1)->gameObject()->name(), "Part d0r0p1");

    // Spread, on a clock that moves a millisecond each time the load looks at it.
    std::vector<std::string> spreadAwakes;
    Mover::awakes = &spreadAwakes;
    World other("spread");
    {
        // The SceneManager and GameObject calls below name no world; they act on the one in scope.
        // That is why "Ship" is not loaded here although the first world already holds it.
        World::Scope in(other);
        double now = 0;
        // The time depends only on how often it is read, 0.003 after three readings, so the split
        // into frames does not vary with the speed of the machine.
        other.SetLoadClock([&now] { return now += 0.001; });
        other.Step(0.02f);
        auto load = SceneManager::LoadSceneAsync("Ship", LoadSceneMode::Additive);
        int frames = 0;
        float progress = 0;
        // The frame limit turns a load that never ends into a failed assertion instead of a hang.
        // The frame that completes the load leaves through the break, so it is not counted and
        // skips the checks meant for an unfinished load.
        for (; !load->isDone() && frames < 10000; ++frames) {
            other.Step(0.02f);
            if (load->isDone()) break;
            EXPECT_FALSE(SceneManager::GetSceneByName("Ship").isLoaded());
            EXPECT_EQ(GameObject::Find("Deck 0"), nullptr) << "nothing of the scene is found before it is loaded";
            EXPECT_GE(load->progress(), progress);
            EXPECT_LE(load->progress(), 0.9f) << "0.9 once every object is made, until they wake";
            progress = load->progress();
        }
        ASSERT_TRUE(load->isDone());
        EXPECT_EQ(load->status(), AsyncOperation::Status::Succeeded);
        EXPECT_GT(frames, 20) << "the objects are made a few per frame";
        const Scene spreadScene = SceneManager::GetSceneByName("Ship");
        ASSERT_TRUE(spreadScene.isLoaded());
        const auto spread = Describe(spreadScene);
        // Equal sizes are required first because the loop indexes both lists. It then stops at the
        // first line that differs, before one early shift can fail hundreds of lines.
        ASSERT_EQ(spread.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(spread[i], whole[i]) << "line " << i;
        // The frame after, the spent build is freed; what it made stays as it was.
        other.Step(0.02f);
        EXPECT_EQ(Describe(spreadScene), whole);
        const auto errors = log.Messages(LogType::Error);
        // Both loads write to the same log, so the spread load's errors are what follows the whole
        // load's. If the first logged 26, entries 26 onwards must repeat entries 0 to 25 in order.
        EXPECT_EQ(std::vector<std::string>(errors.begin() + std::ptrdiff_t(wholeErrors.size()), errors.end()), wholeErrors);
        // The load clock holds a reference to `now`, which ends with this block while `other`
        // lives on, so the world is shut down here.
        other.Shutdown();
    }
    // The shared pointer must leave the local lists before they are destroyed at the end of the
    // test.
    Mover::awakes = &awakes;
    EXPECT_EQ(spreadAwakes, wholeAwakes) << "every mover wakes in the same order, seeing the same fields";
    EXPECT_FALSE(spreadAwakes.empty());
}

static std::string PaddedShipScene() {
    // Padding takes the file past what is parsed inline.
    std::string scene = ShipScene();
    // Inserting two characters before the end puts the object last in the scene's list. The
    // 409,600 spaces after it are plain JSON whitespace, so they add size but no content.
    scene.insert(scene.size() - 2, ", {\"name\": \"Padding\", \"tag\": \"Untagged\"}" + std::string(400 * 1024, ' '));
    return scene;
}

TEST_F(SpreadLoads, ALargeFileIsReadOnAWorkerWhileTheFramesGoOn) {
    // On the steady clock, as in the game, the frames run while the file is read.
    world.SetLoadClock(nullptr);
    // The scene was registered by the constructor with the smaller file. Finding "Padding" at the
    // end shows that the load reads the file as it is now.
    Write("scenes/Ship.scene.json", PaddedShipScene());
    auto load = SceneManager::LoadSceneAsync("Ship", LoadSceneMode::Additive);
    int frames = 0;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60); // a failure guard only
    while (!load->isDone() && std::chrono::steady_clock::now() < guard) {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_EQ(load->status(), AsyncOperation::Status::Succeeded);
    EXPECT_GE(frames, 2) << "the first frame only starts the read";
    EXPECT_NE(GameObject::Find("Padding"), nullptr);
    EXPECT_NE(GameObject::Find("Bridge"), nullptr);
}

TEST_F(SpreadLoads, OnTheManualClockALoadTakesTheSameFramesHoweverSlowItsWorker) {
    Write("scenes/Ship.scene.json", PaddedShipScene());
    auto framesToLoad = [&] {
        auto load = SceneManager::LoadSceneAsync("Ship", LoadSceneMode::Additive);
        int frames = 0;
        for (; !load->isDone() && frames < 10000; ++frames) Frame();
        EXPECT_TRUE(load->isDone());
        EXPECT_EQ(load->status(), AsyncOperation::Status::Succeeded);
        // The scene is taken out again so that the second call starts, like the first, from a
        // world without it.
        auto unload = SceneManager::UnloadSceneAsync("Ship");
        for (int i = 0; i < 10 && !unload->isDone(); ++i) Frame();
        return frames;
    };
    const int quick = framesToLoad();
    // A loaded machine: every worker is busy for a while before it reaches the read.
    ThreadPool& pool = ThreadPool::Default();
    // One sleeping task per thread keeps the whole pool busy, so a read posted afterwards has to
    // queue for about 300 ms.
    for (unsigned i = 0; i < pool.ThreadCount(); ++i)
        pool.Post([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    // The counts can only agree if a frame waits for the slow read; if frames ran on meanwhile, as
    // on the steady clock, the second load would take more of them.
    EXPECT_EQ(framesToLoad(), quick);
    EXPECT_LE(quick, 3) << "read, made and woken without frames spent waiting";
}
