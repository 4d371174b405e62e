/*
 * Draws tasks and side effects from authored decks and weighted tables. A deck turns its eligible
 * entries into cards, shuffles them from a seed and returns the card at an offset; a table maps a
 * roll onto summed weights. No draw state is kept here: the same entries, player count, unlocked
 * rooms, seed and offset give the same card, so progress through a deck belongs to the caller. The
 * size methods apply the same filters as the shuffles, so a deck's size matches the length of its
 * order.
 */
#include "game/mission/TaskDecks.h"

#include "engine/core/FieldCodecs.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkRNG.h"
#include "game/core/IInteractable.h"
#include "game/session/GameManager.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSideEffects.h"

#include <algorithm>

namespace {

// One copy of a deck entry, shared by both deck kinds. The untyped pointer refers into the deck's
// Entries and is cast back by the deck that made it, so cards must not outlive that list or mix
// kinds. Positions count from 0.
struct Card {
    const void* entry = nullptr;
    std::int32_t minPosition = 0;
};

// A maximum or room minimum of 0 or less sets no limit, and a negative player count is treated as
// 0 for the minimum. With MinPlayers 2 and MaxPlayers 4, counts 2 to 4 pass and 5 fails.
bool SideEffectInPlay(const BaseTaskSideEffectSO* effect, std::int32_t numPlayers, std::int32_t rooms) {
    return effect && effect->MinPlayers <= std::max(numPlayers, 0) &&
           (effect->MaxPlayers <= 0 || effect->MaxPlayers >= numPlayers) &&
           (effect->MinRoomsUnlocked <= 0 || rooms >= effect->MinRoomsUnlocked);
}

// Shuffles the cards with the deterministic generator, then moves each card that lies below
// its lowest position to the end, within a budget of twice the deck. False when the budget ran
// out; `stuck` then names the card last moved.
bool Shuffle(std::vector<Card>& cards, std::int32_t seed, size_t& stuck) {
    const auto n = static_cast<std::int32_t>(cards.size());
    engine::net::NetworkRNG rng(seed);
    // Every pass draws from the whole deck, n draws in all. Changing the number or order of the
    // draws would give another deck for the same seed.
    for (std::int32_t i = 0; i < n; ++i) std::swap(cards[static_cast<size_t>(i)], cards[static_cast<size_t>(rng.RangeInclusive(0, n - 1))]);
    std::int32_t budget = 2 * n;
    for (std::int32_t i = 0; i < n;) {
        Card card = cards[static_cast<size_t>(i)];
        if (i >= card.minPosition) {
            ++i;
            continue;
        }
        // The index stays put, since the next card slides into its place. With A (minimum 2), B
        // and C (minimum 0), A moves from 0 to the end, then B, C and A pass at 0, 1 and 2.
        cards.erase(cards.begin() + i);
        cards.push_back(card);
        // A card whose minimum is beyond the deck would circle forever without this limit. One
        // card with minimum 1 has a budget of 2 and gives up on its second move. The deck still
        // holds all its cards then.
        if (--budget <= 0) {
            stuck = cards.size() - 1;
            return false;
        }
    }
    return true;
}

} // namespace

// Without a game manager one room counts as unlocked.
std::int32_t TaskDeckRoomsUnlocked() {
    auto* gm = Orvane::Session::GameManager::Instance();
    return gm ? gm->GetRoomsUnlocked() : 1;
}

namespace Orvane::Interactable {

void SideEffectDeckSO::SideEffectDeckEntry::Reflect(engine::FieldVisitor& v) {
    v("SideEffect", SideEffect);
    v("Cards", Cards);
    v("MinPosition", MinPosition);
    v("ShuffleAfterChoice", ShuffleAfterChoice);
}

void SideEffectDeckSO::Reflect(engine::FieldVisitor& v) { v("Entries", Entries); }

// Cards are laid out in the order of Entries before the shuffle, so reordering the content also
// changes what a seed gives. An entry with no cards or a negative number adds none.
std::vector<BaseTaskSideEffectSO*> SideEffectDeckSO::ShuffledOrder(std::int32_t numPlayers, std::int32_t seed) const {
    const std::int32_t rooms = TaskDeckRoomsUnlocked();
    std::vector<Card> cards;
    for (const auto& entry : Entries)
        if (SideEffectInPlay(entry.SideEffect.Get(), numPlayers, rooms))
            for (std::int32_t c = 0; c < entry.Cards; ++c) cards.push_back({&entry, entry.MinPosition});
    size_t stuck = 0;
    // An empty deck is not shuffled, as there is no position to draw. When the budget runs out the
    // order is still used, with some cards possibly below their minimum.
    if (!cards.empty() && !Shuffle(cards, seed, stuck))
        engine::Debug::LogWarning("Max attempts reached while trying to place side effects at their minimum positions.");
    std::vector<BaseTaskSideEffectSO*> order;
    for (const Card& card : cards) order.push_back(static_cast<const SideEffectDeckEntry*>(card.entry)->SideEffect.Get());
    return order;
}

BaseTaskSideEffectSO* SideEffectDeckSO::GetNextSideEffect(std::int32_t numPlayers, std::int32_t seed,
                                                          std::int32_t offset) const {
    std::vector<BaseTaskSideEffectSO*> order = ShuffledOrder(numPlayers, seed);
    if (order.empty()) {
        engine::Debug::LogWarning(name() + " has no valid side effects to get next");
        return nullptr;
    }
    const auto n = static_cast<std::int32_t>(order.size());
    // The offset wraps in both directions: with 5 cards, 7 gives index 2 and -1 gives 4. Offsets 0
    // to 4 under one seed deal each card once; after that the same order repeats until the caller
    // changes the seed.
    return order[static_cast<size_t>(((offset % n) + n) % n)];
}

std::int32_t SideEffectDeckSO::GetDeckSize(std::int32_t numPlayers) const {
    const std::int32_t rooms = TaskDeckRoomsUnlocked();
    std::int32_t size = 0;
    for (const auto& entry : Entries)
        if (SideEffectInPlay(entry.SideEffect.Get(), numPlayers, rooms)) size += std::max(entry.Cards, 0);
    // Cards are counted without shuffling, and a negative number counts as 0, just as it adds no
    // cards to the order.
    return size;
}

// The first entry with this effect decides, even if later entries repeat it; an effect not in the
// deck gives false.
bool SideEffectDeckSO::DoesShuffleAfterChoice(const BaseTaskSideEffectSO* sideEffect) const {
    for (const auto& entry : Entries)
        if (entry.SideEffect.Get() == sideEffect) return entry.ShuffleAfterChoice;
    return false;
}

} // namespace Orvane::Interactable

void TaskDeckSO::TaskDeckEntry::Reflect(engine::FieldVisitor& v) {
    v("Task", Task);
    v("Cards", Cards);
    v("MinPosition", MinPosition);
}

void TaskDeckSO::Reflect(engine::FieldVisitor& v) { v("Entries", Entries); }

std::vector<BaseTaskSO*> TaskDeckSO::ShuffledOrder(std::int32_t numPlayers, std::int32_t seed) const {
    const std::int32_t rooms = TaskDeckRoomsUnlocked();
    std::vector<Card> cards;
    for (const auto& entry : Entries)
        if (entry.Task.IsAlive() && entry.Task->IsDrawable(numPlayers, rooms))
            for (std::int32_t c = 0; c < entry.Cards; ++c) cards.push_back({&entry, entry.MinPosition});
    size_t stuck = 0;
    // The card that used up the budget names the task in the log. As with side effects, the full
    // order is returned all the same.
    if (!cards.empty() && !Shuffle(cards, seed, stuck))
        engine::Debug::LogError("CONTENT BUG!!!!: Could not find a valid position for " +
                                static_cast<const TaskDeckEntry*>(cards[stuck].entry)->Task->name() + " in the deck.");
    std::vector<BaseTaskSO*> order;
    for (const Card& card : cards) order.push_back(static_cast<const TaskDeckEntry*>(card.entry)->Task.Get());
    return order;
}

// Null when no entry is drawable, here without a warning. Otherwise the offset wraps as in
// GetNextSideEffect.
BaseTaskSO* TaskDeckSO::GetNextTask(std::int32_t numPlayers, std::int32_t seed, std::int32_t offset) const {
    std::vector<BaseTaskSO*> order = ShuffledOrder(numPlayers, seed);
    if (order.empty()) return nullptr;
    const auto n = static_cast<std::int32_t>(order.size());
    return order[static_cast<size_t>(((offset % n) + n) % n)];
}

std::int32_t TaskDeckSO::GetDeckSize(std::int32_t numPlayers) const {
    const std::int32_t rooms = TaskDeckRoomsUnlocked();
    std::int32_t size = 0;
    for (const auto& entry : Entries)
        if (entry.Task.IsAlive() && entry.Task->IsDrawable(numPlayers, rooms)) size += std::max(entry.Cards, 0);
    return size;
}

// Counts the drawable cards whose task at least one of the given interactables supports. An entry
// of 3 cards adds 3 however many interactables support it, and an empty span gives 0. GetNextTask
// does not apply this filter, so the count can be smaller than the deck it deals from.
std::int32_t TaskDeckSO::GetDeckSizeWithInteractables(std::int32_t numPlayers,
                                                      std::span<Orvane::Core::IInteractable* const> interactables) const {
    const std::int32_t rooms = TaskDeckRoomsUnlocked();
    std::int32_t size = 0;
    for (const auto& entry : Entries) {
        if (!entry.Task.IsAlive() || !entry.Task->IsDrawable(numPlayers, rooms)) continue;
        const BaseTaskSO* task = entry.Task.Get();
        if (std::any_of(interactables.begin(), interactables.end(),
                        [&](Orvane::Core::IInteractable* i) { return i && i->CheckSupportedConfig(task); }))
            size += std::max(entry.Cards, 0);
    }
    return size;
}

void TaskTableSO::TaskTableRoll::Reflect(engine::FieldVisitor& v) {
    v("Task", Task);
    v("Weight", Weight);
}

void TaskTableSO::Reflect(engine::FieldVisitor& v) {
    v("Rolls", Rolls);
    v("Difficulty", Difficulty);
    v("AllowDuplicates", AllowDuplicates);
}

BaseTaskSO* TaskTableSO::RollOnTable(float rngValue, std::int32_t numPlayers) const {
    const std::int32_t rooms = TaskDeckRoomsUnlocked();
    std::vector<const TaskTableRoll*> kept;
    float sum = 0;
    for (const auto& roll : Rolls) {
        if (!roll.Task.IsAlive() || !roll.Task->IsDrawable(numPlayers, rooms)) continue;
        kept.push_back(&roll);
        sum += roll.Weight;
    }
    // Written as a negation so that a NaN sum is refused too, along with an empty table or weights
    // that add up to nothing.
    if (!(sum > 0)) {
        engine::Debug::LogWarning("No valid task found");
        return nullptr;
    }
    // Expects a roll from 0 to 1. With weights 1, 3 and 2 and a roll of 0.5 the target is 3: the
    // first entry is too light and leaves 2, which the second covers.
    float target = sum * rngValue;
    for (const auto* roll : kept) {
        if (roll->Weight >= target && roll->Task.IsAlive()) return roll->Task.Get();
        target -= roll->Weight;
    }
    // Reached when the roll is above 1 or rounding leaves a remainder past the last entry, so
    // callers must accept null even from a table with valid tasks.
    engine::Debug::LogWarning("No valid task found");
    return nullptr;
}
