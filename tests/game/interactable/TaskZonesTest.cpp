// The bands of a gauge station's value bar: membership and the random placement of the goal
// band and of the start value.
#include "game/interactable/TaskZones.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Membership {
    float min, max, value;
    bool inside;
};

TEST(TaskZones, GoalAndFixedZoneMembership) {
    const Membership cases[] = {
        {0, 0, 0, false},    {0, 0, 1, false},   {0, 5, 0, true},     {0, 5, 5, true},
        {0, 5, 5.01f, false}, {2, 5, 1.9f, false}, {2, 5, 5.1f, false}, {2, 5, 2, true},
        {-3, 0, -1, true},   {-3, 0, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((Orvane::Interactable::TaskGoalZone{c.min, c.max}.IsInside(c.value)), c.inside) << c.min << ".." << c.max << " @ " << c.value;
        EXPECT_EQ((Orvane::Interactable::TaskZoneConfig{c.min, c.max}.IsInside(c.value)), c.inside) << c.min << ".." << c.max << " @ " << c.value;
    }
}

TEST(TaskZones, FailBandsAtBothEndsOfTheBar) {
    struct Case {
        float minFromZero, maxFromTotal, value;
        bool low, high;
    };
    const Case cases[] = {
        {10, 10, 10, true, false},   {10, 10, 10.5f, false, false}, {10, 10, 90, false, true},
        {10, 10, 89.9f, false, false}, {0, 10, -5, false, false},   {10, 0, 100, false, false},
        {10, 0, 500, false, false},  {0, 0, -1, false, false},
    };
    for (const auto& c : cases) {
        Orvane::Interactable::TaskFailZoneConfig zone;
        zone.MinFromZero = c.minFromZero;
        zone.MaxFromTotalLength = c.maxFromTotal;
        EXPECT_EQ(zone.IsInsideLow(c.value), c.low) << c.value;
        EXPECT_EQ(zone.IsInsideHigh(c.value, 100), c.high) << c.value;
        EXPECT_EQ(zone.IsInside(c.value, 100), c.low || c.high) << c.value;
    }
}

// r of the next draw, as the zones compute it.
float Draw(engine::net::NetworkRNG rng) { return static_cast<float>(static_cast<double>(rng.NextUInt32()) / 4294967295.0); }

TEST(TaskZones, GoalBandIsPlacedInsideTheClearancesAndDoesNotAdvanceTheCallersGenerator) {
    Orvane::Interactable::TaskGoalZoneConfig config;
    config.GoalLength = 20;
    config.MinFromZero = 10;
    config.MaxFromTotalLength = 5;
    for (int seed : {0, 1, 7, 12345, -9}) {
        engine::net::NetworkRNG rng(seed);
        const engine::net::NetworkRNG before = rng;
        Orvane::Interactable::TaskGoalZone a = config.CreateTaskGoalZone(rng, 100);
        Orvane::Interactable::TaskGoalZone b = config.CreateTaskGoalZone(rng, 100);
        EXPECT_EQ(rng, before);
        EXPECT_EQ(a, b);
        const float r = Draw(rng);
        EXPECT_FLOAT_EQ(a.Min, 10 + 65 * r) << seed;
        EXPECT_FLOAT_EQ(a.Max - a.Min, 20) << seed;
        EXPECT_GE(a.Min, 10);
        EXPECT_LE(a.Max, 95);
    }
    // A band that fills the free length has one place only.
    config.GoalLength = 85;
    for (int seed : {3, 4, 5}) {
        Orvane::Interactable::TaskGoalZone z = config.CreateTaskGoalZone(engine::net::NetworkRNG(seed), 100);
        EXPECT_FLOAT_EQ(z.Min, 10);
        EXPECT_FLOAT_EQ(z.Max, 95);
    }
}

TEST(TaskZones, StartValueIsUniformOverBothSidesOfTheGoalBand) {
    struct Case {
        const char* name;
        Orvane::Interactable::TaskStartZoneConfig config;
        Orvane::Interactable::TaskGoalZone goal;
        // Expected as a function of r.
        float (*expected)(float r);
    };
    // Goal 40..60 on a bar of 100.
    const Case cases[] = {
        // below 20..35 (15), above 65..80 (15): share 0.5
        {"both sides", {0, 0, 5, 20, 5, 20}, {40, 60}, [](float r) { return r > 0.5f ? 65 + 30 * (r - 0.5f) : 20 + 30 * r; }},
        // below clipped by MinFromZero at 30: 30..35 (5); above clipped at 100-25=75: 65..75 (10)
        {"clipped", {30, 25, 5, 20, 5, 20}, {40, 60}, [](float r) { return r > 1.0f / 3 ? 65 + 15 * (r - 1.0f / 3) : 30 + 15 * r; }},
        // nothing below (min distance beyond the max one): always above for r > 0
        {"only above", {0, 0, 10, 5, 5, 20}, {40, 60}, [](float r) { return r > 0 ? 65 + 15 * r : 35.0f; }},
        // nothing above (clipped to the bar's end): always below
        {"only below", {0, 40, 5, 20, 5, 20}, {40, 60}, [](float r) { return 20 + 15 * r; }},
        // nothing on either side: the low end below, no division
        {"empty", {0, 40, 10, 5, 5, 20}, {40, 60}, [](float) { return 35.0f; }},
    };
    for (const auto& c : cases) {
        for (int seed : {0, 1, 2, 99, 2024}) {
            engine::net::NetworkRNG rng(seed);
            const float value = c.config.GenerateStartValue(rng, 100, c.goal);
            EXPECT_NEAR(value, c.expected(Draw(rng)), 1e-4f) << c.name << " seed " << seed;
            EXPECT_FALSE(c.goal.IsInside(value) && std::string(c.name) != "empty") << c.name;
            EXPECT_EQ(value, c.config.GenerateStartValue(rng, 100, c.goal)) << "same generator, same draw";
        }
    }
}

} // namespace
