/*
 * Gives the content tests reflected components and assets to author in JSON, and a fixture that
 * owns a throwaway content folder. Each type hands its fields to a visitor under the key that JSON
 * uses, so reading and writing share one list of names. The fixture points the content root at its
 * folder and registers the types in its constructor, so a test body can write files and load them
 * at once. Movers that wake report to the running fixture through a static pointer, which has to
 * be cleared before the fixture's list goes away.
 */
#pragma once
// Component and asset types the content tests author, and a fixture with a temporary
// content folder.
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/LayerMask.h"
#include "engine/assets/Manifest.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "tests/support/ScopedRegistries.h"
#include "engine/core/FieldCodecs.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace content_tests {

using namespace engine;

// The gap before 7 shows that JSON numbers mean the enumerator's value, not its position: Sleepy
// is written as 7, not 2.
enum class Mood : std::uint8_t { Calm = 0, Angry = 1, Sleepy = 7 };

struct Stats {
    int hp = 10;
    float speed = 1.5f;
    void Reflect(FieldVisitor& v) {
        v("hp", hp);
        v("speed", speed);
    }
    bool operator==(const Stats&) const = default;
};

class Room : public Asset {
    ENGINE_ASSET(Room)
public:
    std::string title;
    int capacity = 0;
    Ref<Room> next;
    Ref<GameObject> prop;
    // Counts the after-load calls. Like visits it is left out of Reflect, so content files can
    // neither set it nor receive it.
    int afterLoads = 0;
    int visits = 0; // run-time state, not authored
    void Reflect(FieldVisitor& v) override {
        v("title", title);
        v("capacity", capacity);
        v("next", next);
        v("prop", prop);
    }
    void OnAfterLoad() override { ++afterLoads; }
};

class RoomList : public Asset {
    ENGINE_ASSET(RoomList)
public:
    ManifestList<Room> rooms;
    void Reflect(FieldVisitor& v) override { v("rooms", rooms); }
};

class Mover : public Behaviour {
    ENGINE_COMPONENT(Mover)
public:
    // Null means that wakes are not recorded. The list belongs to the fixture, so the pointer is
    // valid only while that fixture lives.
    static inline std::vector<std::string>* awakes = nullptr;

    float speed = 1.0f;
    std::int8_t tilt = 0;
    std::uint16_t code = 0;
    std::int64_t big = 0;
    double precise = 0;
    bool flag = false;
    std::string label;
    Mood mood = Mood::Calm;
    Ref<GameObject> target;
    Ref<Mover> buddy;
    Ref<Room> room;
    Ref<GameObject> prefab;
    std::vector<int> path;
    std::array<float, 3> offset{};
    std::optional<int> limit;
    std::map<std::string, int> scores;
    Stats stats;
    std::vector<Stats> waves;
    Vector3 aim;
    Quaternion turn = Quaternion::identity;
    Color tint = Color::white;
    Rect area;
    Bounds box;
    Vector2Int cell;
    Color32 shade;
    std::vector<Vector2> trail;

    void Reflect(FieldVisitor& v) override {
        v("speed", speed);
        v("tilt", tilt);
        v("code", code);
        v("big", big);
        v("precise", precise);
        v("flag", flag);
        v("label", label);
        v("mood", mood);
        v("target", target);
        v("buddy", buddy);
        v("room", room);
        v("prefab", prefab);
        v("path", path);
        v("offset", offset);
        v("limit", limit);
        v("scores", scores);
        v("stats", stats);
        v("waves", waves);
        v("aim", aim);
        v("turn", turn);
        v("tint", tint);
        v("area", area);
        v("box", box);
        v("cell", cell);
        v("shade", shade);
        v("trail", trail);
    }

protected:
    // What a woken mover sees: its label, speed and target.
    void Awake() override {
        // The speed is cut to an integer to keep the text simple: label "a", speed 2.5 and no
        // target give "a speed=2 target=-".
        if (awakes)
            awakes->push_back(label + " speed=" + std::to_string(static_cast<int>(speed)) +
                              " target=" + (target ? target->name() : std::string("-")));
    }
};

// Layer masks given by name.
class Masked : public Behaviour {
    ENGINE_COMPONENT(Masked)
public:
    // Starting at 1 rather than 0 lets a test tell a mask that kept its default from one that was
    // read as empty.
    LayerMask hits = 1, sees = 1, only = 1, raw = 1;
    void Reflect(FieldVisitor& v) override {
        v("hits", hits);
        v("sees", sees);
        v("only", only);
        v("raw", raw);
    }
};

// The strings are what content files put under "type"; renaming one here breaks the JSON written
// in the tests.
inline void RegisterTestTypes() {
    RegisterComponent<Mover>("Tests::Mover");
    RegisterComponent<Masked>("Tests::Masked");
    RegisterAsset<Room>("Tests::Room");
    RegisterAsset<RoomList>("Tests::RoomList");
}

class ContentFixture : public testkit::WorldFixture {
protected:
    testkit::ScopedSceneRegistry scenes;
    ContentFixture() {
        // The process id separates test programs running side by side, and the counter separates
        // fixtures within one process, so no two share a folder.
        static std::atomic<int> counter{0};
        root = std::filesystem::temp_directory_path() /
               ("orvane-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(root);
        SetContentRoot(root.string());
        RegisterTestTypes();
        Mover::awakes = &awakes;
    }
    // The static pointer is cleared first because the list it points to dies with this object.
    // Passing an error code keeps remove_all from throwing out of a destructor when the folder
    // cannot be deleted.
    ~ContentFixture() override {
        Mover::awakes = nullptr;
        SetContentRoot("");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // GoogleTest calls this before the destructor, so the world shuts down while the content
    // folder and the awakes list still exist.
    void TearDown() override { world.Shutdown(); }

    // Creates missing parent folders and replaces an existing file. The stream is a temporary, so
    // the file is flushed and closed when the statement ends and can be loaded on the next line.
    void Write(const std::string& path, const std::string& text) {
        auto file = root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // The file name as messages spell it.
    std::string File(const std::string& path) const { return ContentFilePath(path); }
    // True when an error names the file, the place and the text: "file: place: text".
    bool Reported(const std::string& path, const std::string& place, const std::string& text) const {
        std::string head = File(path) + ": " + (place.empty() ? "" : place + ": ");
        // The text is searched for from the head onwards within one message, so a match cannot be
        // pieced together from two errors. An empty text matches on file and place alone.
        for (auto& m : log.Messages(LogType::Error))
            if (m.find(head) != std::string::npos && m.find(text, m.find(head)) != std::string::npos) return true;
        return false;
    }
    std::string Errors() const {
        std::string out;
        for (auto& m : log.Messages(LogType::Error)) out += m + "\n";
        return out;
    }

    std::filesystem::path root;
    std::vector<std::string> awakes;
};

} // namespace content_tests
