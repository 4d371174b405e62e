/*
 * Checks the list, sequence, date, JSON dictionary and serializable dictionary helpers against
 * exact results, including which exception each kind of bad input raises. The shuffle test depends
 * on the shared random generator: it seeds it, predicts the coming draws with PeekDraws and then
 * shuffles from the same state, so those steps must stay in that order. The dictionary tests push
 * JSON values of mixed types through the getters and compare the converted results. SlotTable
 * drives the load and save hooks, first called by hand and then reached through the field codec.
 */
#include "engine/core/FieldJson.h"
#include "framework/collections/Collections.h"

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "tests/support/ScopedRegistries.h"

#include <gtest/gtest.h>

#include <memory>

using namespace KestrumGames::Collections;
using namespace KestrumGames::Collections::Extensions;
using Helpers::Collections::CollectionsUtil;
using nlohmann::json;

namespace {

// The draws the shared generator gives next, without consuming them.
std::vector<int> PeekDraws(std::initializer_list<std::pair<int, int>> ranges) {
    auto saved = engine::Random::state();
    std::vector<int> out;
    // Each draw advances the state, so the ranges must be listed in the order the shuffle will ask
    // for them. The upper bound is exclusive: {0, 3} gives 0, 1 or 2.
    for (auto [lo, hi] : ranges) out.push_back(engine::Random::Range(lo, hi));
    // Without this the shuffle that follows would start further along the sequence and its result
    // would not match the prediction.
    engine::Random::SetState(saved);
    return out;
}

TEST(CollectionExtensionsTest, ShufflesDrawFromTheBackOrTheFront) {
    engine::Random::InitState(7);
    std::vector<int> none, one{1};
    auto before = engine::Random::state();
    CollectionExtensions::Shuffle(none);
    CollectionExtensions::Shuffle(one);
    EXPECT_EQ(engine::Random::state(), before) << "no draw for 0 or 1 elements";

    std::vector<int> list{10, 20, 30};
    // This shuffle fills the last slot first: an index below 3 for slot 2, then one below 2 for
    // slot 1. Slot 0 has nothing left to choose. Draws of 0 and 1 would turn 10, 20, 30 into 30,
    // 20, 10.
    auto draws = PeekDraws({{0, 3}, {0, 2}});
    std::vector<int> expected = list;
    std::swap(expected[draws[0]], expected[2]);
    std::swap(expected[draws[1]], expected[1]);
    auto copy = CollectionExtensions::ShuffledCopy(list);
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(list, (std::vector<int>{10, 20, 30})) << "the copy leaves the list alone";
    auto after = engine::Random::state();
    // `before` is still the state the copy started from, because the two short shuffles drew
    // nothing and PeekDraws restored what it used. Replaying the two ranges from there must land
    // on the same state.
    engine::Random::SetState(before);
    engine::Random::Range(0, 3);
    engine::Random::Range(0, 2);
    EXPECT_EQ(engine::Random::state(), after) << "exactly two draws for three elements";

    engine::Random::InitState(9);
    // Here slot i picks from itself and the slots after it, so the last slot also draws, from the
    // single value 2. Draws of 2, 1, 2 would give 30, 20, 10.
    auto front = PeekDraws({{0, 3}, {1, 3}, {2, 3}});
    std::vector<int> listed{10, 20, 30}, expectedFront{10, 20, 30};
    for (int i = 0; i < 3; ++i) std::swap(expectedFront[i], expectedFront[front[i]]);
    ListUtils::Shuffle(listed);
    EXPECT_EQ(listed, expectedFront);

    auto single = engine::Random::state();
    ListUtils::Shuffle(one);
    // The list cannot change with one element, so only the moved generator state tells this
    // shuffle apart from the one that skips the draw.
    EXPECT_NE(engine::Random::state(), single) << "one element still takes its draw";
    EXPECT_EQ(one, (std::vector<int>{1}));
}

TEST(CollectionExtensionsTest, EmptinessLastAndPicks) {
    std::vector<int> empty, full{1, 2, 3};
    const std::vector<int>* null = nullptr;
    EXPECT_TRUE(CollectionExtensions::IsNullOrEmpty(null));
    EXPECT_TRUE(CollectionExtensions::IsNullOrEmpty(empty));
    EXPECT_FALSE(CollectionExtensions::NotNullOrEmpty(null));
    EXPECT_TRUE(CollectionExtensions::NotNullOrEmpty(full));
    // A null collection counts as empty for IsNullOrEmpty, but asking Empty about it raises.
    EXPECT_THROW(CollectionExtensions::Empty(null), engine::ArgumentNullException);
    // The predicate holds for every element, so WhereNot drops all three and leaves an empty
    // sequence.
    EXPECT_TRUE(CollectionExtensions::Empty(EnumerableExtensions::WhereNot(full, [](int) { return true; })));
    // Null and empty both give the element type's default, so a caller cannot tell this 0 from a
    // stored 0.
    EXPECT_EQ(CollectionExtensions::Last(null), 0);
    EXPECT_EQ(CollectionExtensions::Last(empty), 0);
    EXPECT_EQ(CollectionExtensions::Last(full), 3);
    EXPECT_TRUE(CollectionExtensions::IndexInRange(full, 2));
    EXPECT_FALSE(CollectionExtensions::IndexInRange(full, 3));
    EXPECT_FALSE(CollectionExtensions::IndexInRange(full, -1));
    EXPECT_THROW(CollectionExtensions::RandomElement(empty), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(CollectionsUtil::RandomElement(empty), engine::ArgumentOutOfRangeException);
    // The generator is not seeded here, so only the range of the pick can be checked, not its
    // value.
    int picked = CollectionExtensions::RandomElement(full);
    EXPECT_TRUE(picked >= 1 && picked <= 3);
}

TEST(CollectionExtensionsTest, GrabTakesDistinctNonNullElements) {
    auto a = std::make_shared<int>(1), b = std::make_shared<int>(2), c = std::make_shared<int>(3);
    std::vector<std::shared_ptr<int>> withNull{a, nullptr, b, c};
    EXPECT_FALSE(CollectionsUtil::Grab(withNull, 0).has_value()) << "none, not an empty list";
    // The list has four slots, but the limit is the number of elements that are not null, so 4
    // fails although it equals the size.
    EXPECT_THROW(CollectionsUtil::Grab(withNull, 4), engine::IndexOutOfRangeException) << "only 3 are not null";
    EXPECT_THROW(CollectionsUtil::Grab(withNull, 5), engine::IndexOutOfRangeException);
    EXPECT_THROW(CollectionsUtil::Grab(withNull, -1), engine::IndexOutOfRangeException);
    // Asking for all three non-null elements makes the outcome independent of the random order.
    // The set would shrink if an element came twice, and a null would break the dereference.
    auto grabbed = CollectionsUtil::Grab(withNull, 3);
    ASSERT_TRUE(grabbed.has_value());
    std::set<int> seen;
    for (auto& p : *grabbed) seen.insert(*p);
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));

    int sum = 0;
    int arr[] = {1, 2, 3};
    // Appending each value as a digit makes the order visible: 1, then 12, then 123. A plain sum
    // would be 6 in any order.
    CollectionsUtil::ForEach(arr, [&](int v) { sum = sum * 10 + v; });
    EXPECT_EQ(sum, 123);
}

TEST(EnumerableExtensionsTest, MaxOrValue) {
    std::vector<int> none, some{1, 5};
    auto id = [](int v) { return float(v); };
    // The given value is both the fallback for an empty list and a lower bound: with a maximum of
    // 5, a value of 3 yields 5 and a value of 9 yields 9.
    EXPECT_EQ(EnumerableExtensions::MaxOrValue(none, id, 3.f), 3.f);
    EXPECT_EQ(EnumerableExtensions::MaxOrValue(some, id, 3.f), 5.f);
    EXPECT_EQ(EnumerableExtensions::MaxOrValue(some, id, 9.f), 9.f);
    auto odd = EnumerableExtensions::WhereNot(some, [](int v) { return v == 1; });
    EXPECT_EQ(std::vector<int>(odd.begin(), odd.end()), (std::vector<int>{5}));
}

TEST(DateTimeExtensionsTest, EpochSeconds) {
    engine::DateTime halfBefore(1969, 12, 31, 23, 59, 59, 500, engine::DateTimeKind::Utc);
    // The time is 0.5 seconds before the epoch, and the result is rounded down to -1. Cutting off
    // the fraction would give 0 instead.
    EXPECT_EQ(DateTimeExtensions::ToEpochSeconds(halfBefore), -1);
    auto date = DateTimeExtensions::FromEpochSeconds(1'700'000'000);
    EXPECT_EQ(date.Kind(), engine::DateTimeKind::Utc);
    EXPECT_EQ(DateTimeExtensions::ToEpochSeconds(date), 1'700'000'000);
}

TEST(DictionaryExtensionsTest, TypedGettersConvertTheStoredValue) {
    json source = {{"text12", "12"}, {"word", "abc"}, {"half", 12.5}, {"halfUp", 13.5}, {"yes", true},
                   {"huge", 3e10}, {"dict", json::object()}, {"null", nullptr}, {"bool", "  TRUE "}};
    struct Case {
        const char* key;
        int expected;
    };
    // A stored null counts as absent and gives the default. Halves round to the even neighbour, so
    // 12.5 becomes 12 and 13.5 becomes 14; true converts to 1.
    for (auto c : {Case{"absent", 5}, Case{"null", 5}, Case{"text12", 12}, Case{"half", 12}, Case{"halfUp", 14},
                   Case{"yes", 1}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(DictionaryExtensions::GetInt(source, c.key, 5), c.expected);
    }
    EXPECT_THROW(DictionaryExtensions::GetInt(source, "word", 5), engine::FormatException);
    // 3e10 is above the 32-bit maximum of 2,147,483,647, so it raises rather than wrapping.
    // GetLong below reads the same entry without loss.
    EXPECT_THROW(DictionaryExtensions::GetInt(source, "huge", 5), engine::OverflowException);
    EXPECT_THROW(DictionaryExtensions::GetInt(source, "dict", 5), engine::InvalidCastException);
    // Letter case and surrounding spaces do not matter for a boolean text, but the next line shows
    // that a numeric text such as "12" is not accepted.
    EXPECT_TRUE(DictionaryExtensions::GetBool(source, "bool", false));
    EXPECT_THROW(DictionaryExtensions::GetBool(source, "text12", false), engine::FormatException);
    EXPECT_EQ(DictionaryExtensions::GetString(source, "yes", ""), "True");
    EXPECT_EQ(DictionaryExtensions::GetString(source, "half", ""), "12.5");
    EXPECT_EQ(DictionaryExtensions::GetLong(source, "huge", 0), 30'000'000'000);
    EXPECT_FLOAT_EQ(DictionaryExtensions::GetFloat(source, "text12", 0), 12.f);

    // The key is absent too, so this also shows that a missing converter raises even when there is
    // no stored value to convert.
    EXPECT_THROW(DictionaryExtensions::Get<int>(source, "x", nullptr, 1), engine::ArgumentNullException);
    EXPECT_THROW(DictionaryExtensions::GetInt(json(), "x", 1), engine::ArgumentNullException);
    // The default 4 goes through the converter as a JSON value and comes out doubled, so a
    // converter must be able to handle the default as well.
    int converted = DictionaryExtensions::Get<int>(source, "absent", [](const json& v) { return v.get<int>() * 2; }, 4);
    EXPECT_EQ(converted, 8) << "an absent key converts the default";
}

TEST(DictionaryExtensionsTest, DatesFromNumbersAndTimestamps) {
    json source = {{"seconds", 1'700'000'000LL},
                   {"millis", 1'700'000'000'000LL},
                   {"stamp", {{"_seconds", 10}, {"_nanoseconds", 5'000'000}}},
                   {"minus", -1},
                   {"list", json::array()}};
    auto epoch = engine::DateTime::UnixEpoch;
    EXPECT_EQ(DictionaryExtensions::GetDateTime(source, "seconds"), epoch.AddSeconds(1'700'000'000));
    // The number is a thousand times the one under "seconds" yet means the same instant, so the
    // getter tells the two units apart by size.
    EXPECT_EQ(DictionaryExtensions::GetDateTime(source, "millis"), epoch.AddSeconds(1'700'000'000));
    // 5,000,000 nanoseconds are 5 milliseconds, added to the 10 whole seconds.
    EXPECT_EQ(DictionaryExtensions::GetDateTime(source, "stamp"), epoch.AddSeconds(10).AddMilliseconds(5));
    EXPECT_EQ(DictionaryExtensions::GetDateTime(source, "absent"), epoch) << "the zero default means the epoch";
    EXPECT_EQ(DictionaryExtensions::GetDateTime(source, "seconds").Kind(), engine::DateTimeKind::Utc);

    engine::DateTime value = epoch;
    EXPECT_FALSE(DictionaryExtensions::TryGetDateTime(source, "absent", value));
    // A failed read overwrites the variable with a default DateTime; the epoch it held before is
    // lost.
    EXPECT_EQ(value, engine::DateTime());
    EXPECT_FALSE(DictionaryExtensions::TryGetDateTime(source, "minus", value));
    EXPECT_TRUE(DictionaryExtensions::TryGetDateTime(source, "stamp", value));
    EXPECT_EQ(value, epoch.AddSeconds(10).AddMilliseconds(5));

    // Starts as a number so that the null check below proves the failed call wrote to it.
    json out = 1;
    EXPECT_FALSE(DictionaryExtensions::TryGetDictionary(source, "list", out));
    EXPECT_TRUE(out.is_null());
}

TEST(DictionaryExtensionsTest, ListsMergesAndCasts) {
    json source = {{"mixed", {"1", 2, nullptr, true, {{"id", 7}}}}, {"notList", 3}};
    EXPECT_THROW(DictionaryExtensions::GetList<int>(source, "mixed", {}), engine::InvalidCastException)
        << "the dictionary element has no conversion to int";
    json numbers = {{"n", {"1", 2, nullptr, true}}};
    // The null element is skipped, not turned into 0, so four elements give three numbers; "1" and
    // true both convert to 1.
    EXPECT_EQ(DictionaryExtensions::GetList<int>(numbers, "n", {}), (std::vector<int>{1, 2, 1}));
    // A value that is not a list gives the caller's default instead of raising.
    EXPECT_EQ(DictionaryExtensions::GetList<int>(source, "notList", {9}), (std::vector<int>{9}));
    // When dictionaries are asked for, the other four elements are passed over without an error.
    EXPECT_EQ(DictionaryExtensions::GetList<json::object_t>(source, "mixed", {}).size(), 1u);
    // The converter receives only the dictionary elements, so it may index "id" without checking
    // the type first.
    auto ids = DictionaryExtensions::GetList<int>(source, "mixed", [](const json& d) { return d["id"].get<int>(); }, {});
    EXPECT_EQ(ids, (std::vector<int>{7}));

    json target = {{"nested", {{"a", 1}, {"b", {{"deep", 1}}}}}, {"flat", 1}};
    // "a" survives and "c" is added, but "b" is replaced as a whole, so its "deep" entry
    // disappears.
    DictionaryExtensions::AddOrMerge(target, "nested", {{"b", {{"other", 2}}}, {"c", 3}});
    EXPECT_EQ(target["nested"], (json{{"a", 1}, {"b", {{"other", 2}}}, {"c", 3}})) << "one level deep";
    DictionaryExtensions::AddOrMerge(target, "fresh", {{"x", 1}});
    EXPECT_EQ(target["fresh"]["x"], 1);
    // "flat" holds the number 1, and there is no way to merge a dictionary into that.
    EXPECT_THROW(DictionaryExtensions::AddOrMerge(target, "flat", {{"x", 1}}), engine::ArgumentException);

    // The virtual destructor makes the type polymorphic, which a run-time checked downcast
    // requires.
    struct Base {
        virtual ~Base() = default;
    };
    struct Derived : Base {};
    std::vector<std::pair<int, std::shared_ptr<Base>>> pairs{{1, std::make_shared<Derived>()}, {2, nullptr}};
    auto cast = DictionaryExtensions::CastValues<int, std::shared_ptr<Base>, std::shared_ptr<Derived>>(pairs);
    EXPECT_NE(cast[1], nullptr);
    EXPECT_EQ(cast[2], nullptr);
    // The value is a plain Base, not a Derived, so the cast raises. A null value, as under key 2,
    // passes through as null.
    pairs.emplace_back(1, std::make_shared<Base>());
    EXPECT_THROW((DictionaryExtensions::CastValues<int, std::shared_ptr<Base>, std::shared_ptr<Derived>>(pairs)),
                 engine::InvalidCastException);
}

// A duplicate is offered the value that follows its key, so the order of these names decides the
// outcomes in the cases below.
enum class Slot { A, B, C };

// Proposes the next enum value for a duplicate, as the game's tables do.
class SlotTable final : public SerializableDictionary<Slot, std::string> {
public:
    // Ignores the set it is given, so the proposal may itself be taken. That lets the cases reach
    // the path where reassignment fails.
    Slot ReassignDuplicateKey(const Slot& key, const std::unordered_set<Slot>&) override {
        return static_cast<Slot>(static_cast<int>(key) + 1);
    }
};

TEST(SerializableDictionaryTest, DuplicateKeysGetOneReplacementEach) {
    engine::LogCapture log;
    testkit::QuietConsole quiet;
    struct Case {
        std::vector<std::pair<Slot, std::string>> stored;
        std::vector<std::pair<Slot, std::string>> loaded;
        size_t errors;
    };
    // In the first case "y" is offered B, but B belongs to "z" although that entry comes later, so
    // "y" is dropped with one error. In the third, "y" gets B, then "w" is offered B as well and
    // is dropped: there is one proposal per duplicate, with no second try.
    const Case cases[] = {
        {{{Slot::A, "x"}, {Slot::A, "y"}, {Slot::B, "z"}}, {{Slot::A, "x"}, {Slot::B, "z"}}, 1},
        {{{Slot::A, "x"}, {Slot::A, "y"}}, {{Slot::A, "x"}, {Slot::B, "y"}}, 0},
        {{{Slot::A, "x"}, {Slot::A, "y"}, {Slot::A, "w"}}, {{Slot::A, "x"}, {Slot::B, "y"}}, 1},
        {{}, {}, 0},
    };
    for (const auto& c : cases) {
        log.Clear();
        SlotTable table;
        // Filling the entry list and then calling the hook repeats what a load does. The list may
        // hold duplicate keys; the map built from it may not.
        for (auto& [k, v] : c.stored) table.serializedEntries.push_back({k, v});
        table.OnAfterDeserialize();
        std::vector<std::pair<Slot, std::string>> loaded(table.begin(), table.end());
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(log.Count(engine::LogType::Error), c.errors);
        if (c.errors) {
            EXPECT_TRUE(log.Contains(engine::LogType::Error, "Serialized dictionary failed to reassign duplicate key A"));
        }

        // Saving rebuilds the entry list from the map, so a reassigned entry is written under its
        // new key.
        table.OnBeforeSerialize();
        ASSERT_EQ(table.serializedEntries.size(), c.loaded.size()) << "the dropped duplicate is gone when saved";
        for (size_t i = 0; i < c.loaded.size(); ++i) EXPECT_EQ(table.serializedEntries[i].key, c.loaded[i].first);
    }

    SlotTable fresh;
    fresh.OnBeforeSerialize();
    EXPECT_TRUE(fresh.serializedEntries.empty());
}

TEST(SerializableDictionaryTest, ActsAsAMapAndLoadsThroughTheFieldCodec) {
    SlotTable table;
    engine::ReadContext ctx("table.json");
    // Enum keys load from a name or from a number: "B" is Slot::B and 0 is Slot::A.
    json stored = {{"serializedEntries", {{{"key", "B"}, {"value", "b"}}, {{"key", 0}, {"value", "a"}}}}};
    ASSERT_TRUE(FieldFromJson(table, stored, ctx));
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table[Slot::A], "a");
    std::string value;
    EXPECT_FALSE(table.TryGetValue(Slot::C, value));
    // Reading a missing key raises, unlike std::map, whose operator[] would insert an empty value.
    EXPECT_THROW(table[Slot::C], engine::KeyNotFoundException);
    // Add refuses a key that exists, while Set inserts or overwrites.
    EXPECT_THROW(table.Add(Slot::A, "again"), engine::ArgumentException);
    table.Set(Slot::C, "c");
    // The pair forms compare the value as well as the key: B with "b" matches and is removed,
    // while A with "other" is not found because A holds "a".
    EXPECT_TRUE(table.Remove(std::pair<Slot, std::string>(Slot::B, "b")));
    EXPECT_FALSE(table.Contains(std::pair<Slot, std::string>(Slot::A, "other")));
    std::vector<Slot> keys(table.Keys().begin(), table.Keys().end());
    EXPECT_EQ(keys, (std::vector<Slot>{Slot::A, Slot::C}));

    SlotTable copy = table;
    copy.Set(Slot::A, "changed");
    EXPECT_EQ(table[Slot::A], "a") << "a copy has its own map";

    engine::WriteContext write;
    auto saved = FieldToJson(table, write);
    EXPECT_EQ(saved["serializedEntries"].size(), 2u);
    EXPECT_EQ(saved["serializedEntries"][1]["value"], "c");
}

} // namespace
