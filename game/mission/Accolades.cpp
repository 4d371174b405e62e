/*
 * Turns players' mission statistics into awards. OnAssignAccolades makes one pass in a fixed
 * order: it stores an entry per active player with the manifest indices achieved, picks an MVP
 * from the points of those indices, draws an order of accolades by weight, then walks that order
 * to give other players one to show. Later steps read back what earlier ones stored in
 * PlayerAccolades. The draws share one generator, so reordering them changes the outcome for a
 * given seed.
 */
#include "game/mission/Accolades.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/net/NetworkRunner.h"
#include "engine/render/RenderAssets.h"

#include <algorithm>
#include <random>
#include <set>

namespace Orvane::Accolades {

using engine::net::PlayerRef;

// ---- accolade kinds

bool BaseAccoladeSO::HasPlayerAchievedAccolade(PlayerRef player) const {
    auto* stats = NetworkPlayerStatsSystem::Instance();
    NetworkPlayerStatsSystem::PlayerStatsInfo info;
    if (!stats || !stats->IsValid() || !stats->PlayerStatsInfos.TryGet(player, info)) return false;
    return achieved(info);
}

void BaseAccoladeSO::Reflect(engine::FieldVisitor& v) {
    v("Name", Name);
    v("Sprite", Sprite);
    v("Weight", Weight);
    v("MVPPoints", MVPPoints);
}

#define ORVANE_REFLECT_ACCOLADE(Type, Field)          \
    void Type::Reflect(engine::FieldVisitor& v) { \
        BaseAccoladeSO::Reflect(v);               \
        v(#Field, Field);                         \
    }
ORVANE_REFLECT_ACCOLADE(BallsThrownAccoladeSO, MinTimesThrown)
ORVANE_REFLECT_ACCOLADE(BananasEatenAccoladeSO, MinTimesConsumed)
ORVANE_REFLECT_ACCOLADE(EmergenciesCompletedAccoladeSO, MinEmergenciesCompleted)
ORVANE_REFLECT_ACCOLADE(KilledAlliesAccoladeSO, MinTimesKilledAlly)
ORVANE_REFLECT_ACCOLADE(PoopsCreatedAccoladeSO, MinTimesCreated)
ORVANE_REFLECT_ACCOLADE(RevivedAlliesAccoladeSO, MinTimesRevivedAlly)
ORVANE_REFLECT_ACCOLADE(UnnecessaryBonksAccoladeSO, MinTimesHitAllyForNoReason)
ORVANE_REFLECT_ACCOLADE(SpeedyEmergenciesAccoladeSO, MinRemainingSeconds)
ORVANE_REFLECT_ACCOLADE(SpeedyTasksAccoladeSO, MinRemainingSeconds)
ORVANE_REFLECT_ACCOLADE(TasksCompletedAccoladeSO, MinPercCompletedOfAssigned)
ORVANE_REFLECT_ACCOLADE(TasksFailedAccoladeSO, MinPercFailedOfAssigned)
#undef ORVANE_REFLECT_ACCOLADE

// ---- manifest

void AccoladesManifestSO::Reflect(engine::FieldVisitor& v) { v("Accolades", Accolades); }

BaseAccoladeSO* AccoladesManifestSO::GetAccolade(int index) const {
    if (index < 0 || index >= static_cast<int>(Accolades.size())) return nullptr;
    return Accolades[static_cast<size_t>(index)].Get();
}

// The search stops before position 65535, so that value cannot be both a real index and the answer
// for "not listed".
std::uint16_t AccoladesManifestSO::GetIndex(const BaseAccoladeSO* accolade) const {
    for (size_t i = 0; i < Accolades.size() && i < 65535; ++i)
        if (Accolades[i].Get() == accolade) return static_cast<std::uint16_t>(i);
    return 65535;
}

// ---- the awards

void AccoladeSystem::Reflect(engine::FieldVisitor& v) {
    v("AccoladesManifestSO", AccoladesManifestSO);
    v("rngSeed", rngSeed);
}

AccoladeSystem::PlayerAccoladeInfo AccoladeSystem::AccoladesOf(PlayerRef player) const {
    PlayerAccoladeInfo info;
    if (IsValid()) PlayerAccolades.TryGet(player, info);
    return info;
}

namespace {

bool Holds(const AccoladeSystem::PlayerAccoladeInfo& info, std::uint16_t index) {
    for (int i = 0; i < info.AchievedAccolades.Count(); ++i)
        if (info.AchievedAccolades[i] == index) return true;
    return false;
}

} // namespace

void AccoladeSystem::OnAssignAccolades() {
    // Cleared before the early returns, so a run without a runner or with fewer than two players
    // leaves no awards from an earlier run.
    PlayerAccolades.Clear();
    engine::net::NetworkRunner* runner = Runner();
    if (!runner) return;
    const std::vector<PlayerRef> players = runner->ActivePlayers();
    if (players.size() < 2) return;
    // The type is written in full because the member of the same name hides it here. Without a
    // manifest each player still gets an empty entry and a score of 0, so the MVP is drawn among
    // them all.
    const Orvane::Accolades::AccoladesManifestSO* manifest = this->AccoladesManifestSO.Get();
    std::mt19937 rng(rngSeed != 0 ? rngSeed : static_cast<std::uint32_t>(engine::Random::Range(1, 0x7fffffff)));
    // count must be at least 1, since count - 1 would wrap round for 0; both callers test for an
    // empty list first.
    auto pick = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(rng); };

    // Achievements.
    for (PlayerRef player : players) {
        PlayerAccoladeInfo info;
        if (manifest)
            for (size_t i = 0; i < manifest->Accolades.size(); ++i) {
                const BaseAccoladeSO* accolade = manifest->Accolades[i].Get();
                if (!accolade || !accolade->HasPlayerAchievedAccolade(player)) continue;
                // Tested only once another achieved accolade turns up: the 16th fits without a
                // warning, the 17th logs one and ends the scan, so manifest order decides which
                // are kept.
                if (info.AchievedAccolades.Count() >= kMaxAchieved) {
                    engine::Debug::LogWarning("More accolades achieved than a player can hold", this);
                    break;
                }
                info.AchievedAccolades.Add(static_cast<std::uint16_t>(i));
            }
        if (!PlayerAccolades.Add(player, info)) return;
    }

    // The MVP: the highest score, a tie drawn at random; a score below 0 never wins.
    float best = 0;
    std::vector<PlayerRef> candidates;
    for (PlayerRef player : players) {
        PlayerAccoladeInfo info = PlayerAccolades.Get(player);
        float score = 0;
        for (int i = 0; i < info.AchievedAccolades.Count(); ++i)
            if (const BaseAccoladeSO* a = manifest ? manifest->GetAccolade(info.AchievedAccolades[i]) : nullptr)
                score += a->MVPPoints;
        // best starts at 0, so scores of 0 join the candidates until someone is above it. Scores
        // 0, 5, 5 give {A}, then {B}, then {B, C}, and one of the last two is drawn.
        if (score > best) {
            candidates = {player};
            best = score;
        } else if (score == best) {
            candidates.push_back(player);
        }
    }
    if (!candidates.empty()) {
        PlayerRef mvp = candidates[pick(candidates.size())];
        PlayerAccoladeInfo info = PlayerAccolades.Get(mvp);
        info.IsMVP = true;
        PlayerAccolades.Set(mvp, info);
    }

    // The hand-out order: a weighted draw without replacement.
    std::vector<std::uint16_t> order;
    if (manifest) {
        std::vector<std::uint16_t> pool;
        float remaining = 0;
        for (size_t i = 0; i < manifest->Accolades.size(); ++i) {
            pool.push_back(static_cast<std::uint16_t>(i));
            if (const BaseAccoladeSO* a = manifest->Accolades[i].Get()) remaining += a->Weight;
        }
        auto weightOf = [&](std::uint16_t i) {
            const BaseAccoladeSO* a = manifest->GetAccolade(i);
            return a ? a->Weight : 0.0f;
        };
        auto anyPositive = [&] { return std::any_of(pool.begin(), pool.end(), [&](std::uint16_t i) { return weightOf(i) > 0; }); };
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        // Taking weights off a float can leave a small remainder above 0 when nothing with weight
        // is left; anyPositive ends the loop then.
        while (remaining > 0 && anyPositive()) {
            // The threshold is held against each single weight in pool order. With weights 3 and
            // 1, remaining is 4: a roll of 0.5 gives 2 and takes the first, while a roll of 0.9
            // gives 3.6, which neither reaches, so it rolls again.
            float threshold = remaining * unit(rng);
            auto found = std::find_if(pool.begin(), pool.end(), [&](std::uint16_t i) { return weightOf(i) >= threshold; });
            if (found == pool.end()) continue;
            order.push_back(*found);
            remaining -= weightOf(*found);
            pool.erase(found);
        }
    }

    // The hand-out: each accolade to the player with the fewest other chances left.
    std::set<std::uint16_t> handedOut;
    for (std::uint16_t idx : order) {
        std::vector<PlayerRef> kept;
        int fewest = 0;
        for (PlayerRef player : players) {
            PlayerAccoladeInfo info = PlayerAccolades.Get(player);
            if (info.IsMVP || info.HasAccoladeToShow || !Holds(info, idx)) continue;
            // idx itself still counts, as it enters handedOut only after its turn. If A holds {4,
            // 7} and B holds {4}, accolade 4 finds 2 chances for A and 1 for B, so B gets it and A
            // can still get 7.
            int left = 0;
            for (int i = 0; i < info.AchievedAccolades.Count(); ++i)
                if (!handedOut.count(info.AchievedAccolades[i])) ++left;
            if (kept.empty() || left < fewest) {
                kept = {player};
                fewest = left;
            } else if (left == fewest) {
                kept.push_back(player);
            }
        }
        if (!kept.empty()) {
            PlayerRef winner = kept[pick(kept.size())];
            PlayerAccoladeInfo info = PlayerAccolades.Get(winner);
            info.HasAccoladeToShow = true;
            info.AccoladeToShow = idx;
            PlayerAccolades.Set(winner, info);
        }
        // Marked even when nobody took it: its turn is over, so it must not count as a chance for
        // later accolades.
        handedOut.insert(idx);
    }
}

} // namespace Orvane::Accolades
