#pragma once
// Decks and tables the scheduler draws from. A deck is a list of cards (a task configuration
// or a side effect, with copies and a lowest position), shuffled from a seed: the order is
// rebuilt from the entries and the seed at every draw, so a read position (seed and offset)
// kept in the scheduler's networked state walks one order and a new master client goes on
// with it. A table is a weighted list of configurations. Only the master client draws.
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "game/core/TaskDeckAsset.h"

#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

class BaseTaskSO;
class BaseTaskSideEffectSO;
class TaskDifficultySO;

namespace Orvane::Core {
class IInteractable;
}

namespace Orvane::Interactable {

// A deck's read position: the manifest index of the deck, the next card and the order's seed.
struct DeckPosition {
    std::uint16_t DeckId = 0;
    std::uint16_t Offset = 0;
    std::int32_t Seed = 0;
    friend bool operator==(const DeckPosition&, const DeckPosition&) = default;
    static constexpr auto NetworkFields() {
        return std::tuple{&DeckPosition::DeckId, &DeckPosition::Offset, &DeckPosition::Seed};
    }
};

class SideEffectDeckSO : public engine::Asset {
    ENGINE_ASSET(SideEffectDeckSO)
public:
    struct SideEffectDeckEntry {
        engine::Ref<BaseTaskSideEffectSO> SideEffect;
        std::int32_t Cards = 1;
        std::int32_t MinPosition = 0;
        // Drawing this card reshuffles the deck.
        bool ShuffleAfterChoice = false;
        void Reflect(engine::FieldVisitor& v);
    };
    std::vector<SideEffectDeckEntry> Entries;

    // None when no card is in play.
    BaseTaskSideEffectSO* GetNextSideEffect(std::int32_t numPlayers, std::int32_t seed, std::int32_t offset) const;
    std::int32_t GetDeckSize(std::int32_t numPlayers) const;
    bool DoesShuffleAfterChoice(const BaseTaskSideEffectSO* sideEffect) const;
    // The shuffled order of the cards in play.
    std::vector<BaseTaskSideEffectSO*> ShuffledOrder(std::int32_t numPlayers, std::int32_t seed) const;

    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace Orvane::Interactable

class TaskDeckSO : public Orvane::Core::TaskDeckAsset {
    ENGINE_ASSET(TaskDeckSO)
public:
    // The mission settings' deck as this deck, or none.
    static TaskDeckSO* From(Orvane::Core::TaskDeckAsset* deck) { return dynamic_cast<TaskDeckSO*>(deck); }

    struct TaskDeckEntry {
        engine::Ref<BaseTaskSO> Task;
        std::int32_t Cards = 1;
        std::int32_t MinPosition = 0;
        void Reflect(engine::FieldVisitor& v);
    };
    std::vector<TaskDeckEntry> Entries;

    // The card at `offset` (modulo the cards in play) of the deck shuffled with `seed`; none
    // when no card is in play.
    BaseTaskSO* GetNextTask(std::int32_t numPlayers, std::int32_t seed, std::int32_t offset) const;
    std::int32_t GetDeckSize(std::int32_t numPlayers) const;
    // Cards in play that one of the stations supports.
    std::int32_t GetDeckSizeWithInteractables(std::int32_t numPlayers,
                                              std::span<Orvane::Core::IInteractable* const> interactables) const;
    std::vector<BaseTaskSO*> ShuffledOrder(std::int32_t numPlayers, std::int32_t seed) const;

    void Reflect(engine::FieldVisitor& v) override;
};

class TaskTableSO : public engine::Asset {
    ENGINE_ASSET(TaskTableSO)
public:
    struct TaskTableRoll {
        engine::Ref<BaseTaskSO> Task;
        float Weight = 0;
        void Reflect(engine::FieldVisitor& v);
    };
    std::vector<TaskTableRoll> Rolls;
    engine::Ref<TaskDifficultySO> Difficulty;
    // Whether one batch may create the same configuration twice.
    bool AllowDuplicates = false;

    // `rngValue` in [0, 1]; none when no entry is in play or the weights do not add up above 0.
    BaseTaskSO* RollOnTable(float rngValue, std::int32_t numPlayers) const;

    void Reflect(engine::FieldVisitor& v) override;
};

// Rooms unlocked as the card filters see them: the game manager's count, 1 without one.
std::int32_t TaskDeckRoomsUnlocked();
