/*
 * Checks the conversion of reflected fields to JSON and back, and the errors for values that do
 * not fit. References go through read and write contexts backed by a small table in memory, so no
 * content files are needed. The fixture fills that table with one object, one mover and one room;
 * tests write the source mover or read JSON into a fresh one, then compare fields and log
 * messages. It builds on the plain world fixture, so there is no content folder and wakes are not
 * recorded.
 */
#include "engine/core/FieldJson.h"
#include "tests/engine/assets/ContentTypes.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace content_tests;

namespace {

// References by a fixed table of ids and asset paths, as a content file would spell them.
struct Table {
    std::map<long long, Object*> ids;
    std::map<std::string, Object*> assets;
};

// The name given to the base class heads each message, which is why the expected texts start with
// "f.json". The table is held by reference and has to outlive the context.
class TableRead : public ReadContext {
public:
    TableRead(const Table& t) : ReadContext("f.json"), table(t) {}
    // The reason is filled in only on failure. It ends up in the log after the place, as in
    // "f.json: fields.target: no object or component has the local id 99".
    Object* FindLocal(long long id, std::string& why) override {
        auto it = table.ids.find(id);
        if (it != table.ids.end()) return it->second;
        why = "no object or component has the local id " + std::to_string(id);
        return nullptr;
    }
    Object* LoadAsset(const std::string& path, std::string& why) override {
        auto it = table.assets.find(path);
        if (it != table.assets.end()) return it->second;
        why = "no asset at " + path;
        return nullptr;
    }
    const Table& table;
};

// Looks references up backwards, by comparing pointers. An object found in neither map yields id 0
// and an empty path, and the field is then written as null with a warning.
class TableWrite : public WriteContext {
public:
    TableWrite(const Table& t) : table(t) {}
    long long LocalId(const Object* o) override {
        for (auto& [id, obj] : table.ids)
            if (obj == o) return id;
        // Zero stands for "no id", so the table's ids start at 1.
        return 0;
    }
    std::string AssetPath(const Object* o) override {
        for (auto& [path, obj] : table.assets)
            if (obj == o) return path;
        return {};
    }
    const Table& table;
};

class FieldJson : public testkit::WorldFixture {
protected:
    FieldJson() {
        holder = GameObject::Create("holder", false); // nothing wakes
        other = GameObject::Create("other");
        room = Asset::CreateInstance<Room>();
        room->SetName("galley");
        source = holder->AddComponent<Mover>();
        // These ids and this path are what the tests expect in the JSON: a reference to other is
        // written as {"ref": 1}.
        table.ids = {{1, other}, {2, source}};
        table.assets = {{"rooms/galley.json", room}};
    }
    // Reads `fields` into a fresh mover as the "fields" of file f.json.
    Mover* ReadFresh(const nlohmann::json& fields) {
        // A new component for each call starts from the defaults, so a value left by an earlier
        // read cannot hide a rejected one.
        auto* m = holder->AddComponent<Mover>();
        TableRead ctx(table);
        // Puts "fields" at the front of each place while it is alive, so a bad speed is reported
        // at "fields.speed".
        ReadContext::Scope at(ctx, "fields");
        FieldsFromJson(ReflectedOf(*m), fields, ctx);
        return m;
    }
    GameObject* holder;
    GameObject* other;
    Room* room;
    Mover* source;
    Table table;
};

} // namespace

TEST_F(FieldJson, EveryFieldKindRoundTripsThroughJsonText) {
    Mover& m = *source;
    // Widened to double, 0.1f is about 0.10000000149. The "0.1" expected below shows that the
    // writer does not simply widen it.
    m.speed = 0.1f;
    // This and the next value sit at the ends of their types' ranges, where a bounds check that is
    // off by one would reject them.
    m.tilt = -128;
    m.code = 65535;
    // A detour through double would turn this into -9007199254740992.
    m.big = -9007199254740993LL; // not representable as a double
    m.precise = 1.0 / 3.0;
    m.flag = true;
    m.label = "ünïcode \"quoted\"";
    m.mood = Mood::Sleepy;
    m.target = other;
    m.buddy = source;
    m.room = room;
    m.path = {3, -1, 4};
    m.offset = {0.5f, -2.25f, 1e-3f};
    m.limit = 12;
    m.scores = {{"a", 1}, {"b", -2}};
    m.stats = {42, 2.5f};
    m.waves = {{1, 0.25f}, {2, 0.75f}};
    m.aim = {1.5f, -2, 0.1f};
    m.turn = Quaternion::Euler(0, 90, 0);
    m.tint = {1, 0.5f, 0.25f, 0.75f};
    m.area = {1, 2, 30, 40};
    // The constructor takes a centre and a full size, while JSON holds extents, which are half of
    // it: size (4, 6, 8) is written as extents (2, 3, 4).
    m.box = Bounds({1, 2, 3}, {4, 6, 8});
    m.cell = {-3, 7};
    m.shade = {10, 20, 30, 255};
    m.trail = {{1, 2}, {3, 4}};

    TableWrite write(table);
    nlohmann::json json = FieldsToJson(ReflectedOf(m), write);
    EXPECT_EQ(write.problemCount(), 0);
    // Spelled as a content author would write it.
    EXPECT_EQ(json["speed"].dump(), "0.1");
    // Enums are written as numbers, although the reader takes names as well.
    EXPECT_EQ(json["mood"], 7);
    EXPECT_EQ(json["target"], nlohmann::json({{"ref", 1}}));
    EXPECT_EQ(json["room"], nlohmann::json({{"asset", "rooms/galley.json"}}));
    EXPECT_TRUE(json["prefab"].is_null());
    EXPECT_EQ(json["stats"], nlohmann::json({{"hp", 42}, {"speed", 2.5}}));
    EXPECT_EQ(json["aim"].dump(), R"({"x":1.5,"y":-2.0,"z":0.1})");
    EXPECT_EQ(json["box"]["extents"], nlohmann::json({{"x", 2}, {"y", 3}, {"z", 4}}));

    // Dumping and parsing again sends the values through real text, so digits lost in printing
    // would show up in the exact comparisons below.
    Mover* back = ReadFresh(nlohmann::json::parse(json.dump()));
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    EXPECT_EQ(back->speed, m.speed);
    EXPECT_EQ(back->tilt, m.tilt);
    EXPECT_EQ(back->code, m.code);
    EXPECT_EQ(back->big, m.big);
    EXPECT_EQ(back->precise, m.precise);
    EXPECT_EQ(back->flag, m.flag);
    EXPECT_EQ(back->label, m.label);
    EXPECT_EQ(back->mood, m.mood);
    EXPECT_EQ(back->target.Get(), other);
    EXPECT_EQ(back->buddy.Get(), source);
    EXPECT_EQ(back->room.Get(), room);
    EXPECT_FALSE(back->prefab.IsSet());
    EXPECT_EQ(back->path, m.path);
    EXPECT_EQ(back->offset, m.offset);
    EXPECT_EQ(back->limit, m.limit);
    EXPECT_EQ(back->scores, m.scores);
    EXPECT_EQ(back->stats, m.stats);
    EXPECT_EQ(back->waves, m.waves);
    EXPECT_EQ(back->aim, m.aim);
    EXPECT_EQ(back->turn, m.turn);
    EXPECT_EQ(back->tint, m.tint);
    EXPECT_EQ(back->area, m.area);
    EXPECT_EQ(back->box, m.box);
    EXPECT_EQ(back->cell, m.cell);
    EXPECT_EQ(back->shade.r, 10);
    EXPECT_EQ(back->shade.a, 255);
    EXPECT_EQ(back->trail, m.trail);
    // Writing the copy again and comparing whole documents also covers what was not compared one
    // by one, such as the green and blue of shade.
    EXPECT_EQ(FieldsToJson(ReflectedOf(*back), write), json) << "every field exactly as written";
}

// Covers the shorter spellings an author may use. A partial object changes the members it names:
// {"g": 0} on a white tint gives (1, 0, 1, 1), and {"y": 8} in a new list element gives (0, 8).
TEST_F(FieldJson, EnumsTakeNamesAndMathTypesTakeArraysOrPartialObjects) {
    Mover* m = ReadFresh(nlohmann::json::parse(R"({
        "mood": "Sleepy", "aim": [1, 2, 3], "turn": [0, 0, 0, 1], "tint": {"g": 0},
        "box": [[0, 0, 0], [1, 1, 1]], "trail": [[5, 6], {"y": 8}]})"));
    EXPECT_EQ(log.Count(LogType::Error), 0u) << ::testing::PrintToString(log.Messages(LogType::Error));
    EXPECT_EQ(m->mood, Mood::Sleepy);
    EXPECT_EQ(m->aim, Vector3(1, 2, 3));
    EXPECT_EQ(m->turn, Quaternion::identity);
    EXPECT_EQ(m->tint, Color(1, 0, 1, 1)) << "members left out keep their value";
    // The second array of a box is read as extents, not as a size; read as a size, [1, 1, 1] would
    // give extents of 0.5.
    EXPECT_EQ(m->box.extents, Vector3(1, 1, 1));
    ASSERT_EQ(m->trail.size(), 2u);
    EXPECT_EQ(m->trail[1], Vector2(0, 8));
}

// The stranger is a live object but is not in the table, so neither an id nor a path can be found
// for it.
TEST_F(FieldJson, AReferenceThatCannotBeSpelledIsWrittenAsNullWithAWarning) {
    auto* stranger = GameObject::Create("stranger");
    source->target = stranger;
    TableWrite write(table);
    nlohmann::json json = FieldsToJson(ReflectedOf(*source), write);
    EXPECT_TRUE(json["target"].is_null());
    EXPECT_EQ(write.problemCount(), 1);
    EXPECT_TRUE(log.Contains(LogType::Warning, "'stranger'"));
}

// Each case spoils one field, and the place in the message leads to the exact spot: the second
// element of waves is "fields.waves[1].speed".
TEST_F(FieldJson, RejectedValuesAreReportedWithTheirPlaceAndKeepTheDefault) {
    struct Case {
        const char* fields;
        const char* message; // "f.json: <place>: <text>"
    };
    // Numbers are refused rather than clamped or rounded: 200 does not fit an int8, 2.5 is not an
    // integer, 1e300 is beyond a float and 1e19 is beyond the int64 limit of about 9.22e18. Mood
    // is checked against its underlying uint8, so 300 is out of range. An unknown key is an error
    // too, both for a component and inside a nested struct.
    const Case cases[] = {
        {R"({"speed": "fast"})", "f.json: fields.speed: expected a number"},
        {R"({"speed": 1e300})", "f.json: fields.speed: the number is too large for a float"},
        {R"({"tilt": 200})", "f.json: fields.tilt: expected an integer between -128 and 127"},
        {R"({"code": -1})", "f.json: fields.code: expected an integer between 0 and 65535"},
        {R"({"code": 2.5})", "f.json: fields.code: expected an integer between 0 and 65535"},
        {R"({"big": 1e19})", "f.json: fields.big: expected an integer between"},
        {R"({"flag": 1})", "f.json: fields.flag: expected true or false"},
        {R"({"label": 3})", "f.json: fields.label: expected a string"},
        {R"({"mood": "Sad"})", "f.json: fields.mood: 'Sad' is not a value of content_tests::Mood"},
        {R"({"mood": true})", "f.json: fields.mood: expected a value name or number of content_tests::Mood"},
        {R"({"aim": [1, 2]})", "f.json: fields.aim: expected {\"x\": ..., \"y\": ..., \"z\": ...} or [x, y, z]"},
        {R"({"aim": {"x": 1, "q": 2}})", "f.json: fields.aim.q: engine::Vector3 has no member 'q'"},
        {R"({"aim": [1, "up", 3]})", "f.json: fields.aim[1]: expected a number"},
        {R"({"shade": [0, 0, 0, 256]})", "f.json: fields.shade[3]: expected an integer between 0 and 255"},
        {R"({"box": {"center": [0, 0]}})", "f.json: fields.box.center: expected {"},
        {R"({"mood": 300})", "f.json: fields.mood: expected an integer between 0 and 255"},
        {R"({"path": {"a": 1}})", "f.json: fields.path: expected an array"},
        {R"({"path": [1, "x", 3]})", "f.json: fields.path[1]: expected an integer"},
        {R"({"offset": [1, 2]})", "f.json: fields.offset: expected an array of 3, got 2"},
        {R"({"limit": "none"})", "f.json: fields.limit: expected an integer"},
        {R"({"scores": {"a": "b"}})", "f.json: fields.scores.a: expected an integer"},
        {R"({"stats": {"hp": "x"}})", "f.json: fields.stats.hp: expected an integer"},
        {R"({"waves": [{}, {"speed": true}]})", "f.json: fields.waves[1].speed: expected a number"},
        {R"({"stats": {"mana": 3}})", "f.json: fields.stats.mana: content_tests::Stats has no field 'mana'"},
        {R"({"nosuch": 1})", "f.json: fields.nosuch: content_tests::Mover has no field 'nosuch'"},
        {R"({"target": {"ref": 99}})", "f.json: fields.target: no object or component has the local id 99"},
        {R"({"target": {"ref": "1"}})", "f.json: fields.target.ref: expected a local id"},
        {R"({"target": 5})", "f.json: fields.target: expected {\"ref\": local id}, {\"asset\": \"path\"} or null"},
        {R"({"buddy": {"ref": 1}})",
         "f.json: fields.buddy: expected a reference to content_tests::Mover, but 'other' is a engine::GameObject"},
        {R"({"room": {"asset": "rooms/none.json"}})", "f.json: fields.room: no asset at rooms/none.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Without clearing, a message left by an earlier case could satisfy this one.
        log.Clear();
        Mover* m = ReadFresh(nlohmann::json::parse(c.fields));
        EXPECT_TRUE(log.Contains(LogType::Error, c.message)) << ::testing::PrintToString(log.Messages(LogType::Error));
        // The same defaults are checked for each case, so a bad value that spilled into another of
        // these fields would be caught as well.
        EXPECT_EQ(m->speed, 1.0f);
        EXPECT_EQ(m->tilt, 0);
        EXPECT_EQ(m->code, 0);
        EXPECT_EQ(m->mood, Mood::Calm);
        EXPECT_FALSE(m->target.IsSet());
        EXPECT_FALSE(m->buddy.IsSet());
        EXPECT_EQ(m->aim, Vector3::zero) << "a math value with a bad member is not half-written";
        EXPECT_EQ(m->box, Bounds());
    }
    // A bad field does not stop its neighbours.
    log.Clear();
    // Two errors are expected, one for speed and one for waves[0].hp. The element with the bad hp
    // still takes its place in the list, so the 3 is found at index 1.
    Mover* m = ReadFresh(nlohmann::json::parse(R"({"speed": "fast", "code": 7, "waves": [{"hp": "x"}, {"hp": 3}]})"));
    EXPECT_EQ(log.Count(LogType::Error), 2u);
    EXPECT_EQ(m->code, 7);
    ASSERT_EQ(m->waves.size(), 2u);
    EXPECT_EQ(m->waves[1].hp, 3);
}
