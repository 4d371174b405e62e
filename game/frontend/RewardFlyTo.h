#pragma once
// A reward that flies to its counter: a burst of small sprites pops up at a source point,
// flies to the counter last registered for its type, and each sprite that lands adds its
// share of the amount to the counter's variables (optionally along a level curve). Bursts
// reuse the sprites of authored groups, taken in turn, so nothing is created in play.
#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "framework/atoms/AtomBaseVariable.h"
#include "framework/collections/SerializableDictionary.h"
#include "framework/tweens/Ease.h"
#include "framework/tweens/Sequence.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Asset;
}
namespace engine::ui {
class Image;
}

namespace Orvane::Frontend {

namespace UIDoober {

// One sprite of a burst.
class UIDooberController : public engine::Behaviour {
    ENGINE_COMPONENT(UIDooberController)

public:
    std::vector<engine::Ref<engine::ui::Image>> CurrencyIcons;
    // The sprites look alike in this game; the currency changes nothing.
    void Initialize(const engine::Asset*) {}
    void Reflect(engine::FieldVisitor& v) override;
};

} // namespace UIDoober

// One set of sprites, flown by one burst at a time.
class UIDooberControllerGroup : public engine::Behaviour {
    ENGINE_COMPONENT(UIDooberControllerGroup)

public:
    std::vector<engine::Ref<UIDoober::UIDooberController>> Controllers;
    void Reflect(engine::FieldVisitor& v) override;
};

namespace UIDoober {

class UIDooberTarget;

class UIDooberManager : public engine::Behaviour {
    ENGINE_COMPONENT(UIDooberManager)

public:
    using Ease = KestrumGames::Tweens::Ease;
    using Sequence = KestrumGames::Tweens::Sequence;
    enum class DooberType : std::int32_t { None = 0, Cash = 1, Order = 2, DeliveryEventScore = 3 };

    struct DooberConfig {
        std::vector<engine::Ref<UIDooberControllerGroup>> ControllerGroups;
        float SpreadDistance = 25;
        float TimeBetweenDoobers = 0.03f;
        float IntroDuration = 0.3f;
        Ease IntroEasing = Ease::OutBack;
        float TranslateDuration = 0.8f;
        Ease TranslateEasing = Ease::InBack;
        float OutroDuration = 0.3f;
        Ease OutroEasing = Ease::OutBack;
        bool RandomRotation = true;
        float RotationDuration = 0.5f;
        std::vector<std::shared_ptr<Sequence>> ActiveSequence;
        int LastSequenceIndex = 0;
        void Reflect(engine::FieldVisitor& v);
    };

    // A type authored twice moves on to the next type.
    class DooberListDictionary final : public KestrumGames::Collections::SerializableDictionary<DooberType, DooberConfig> {
    protected:
        DooberType ReassignDuplicateKey(const DooberType& key, const std::unordered_set<DooberType>&) override {
            return static_cast<DooberType>(static_cast<std::int32_t>(key) + 1);
        }
    };

    struct DooberLevelCurve {
        std::vector<int> RequiredXP;
        int EndXP = 0;
        int MinLevel = 0;
        int MaxLevel = 0;
        // Past the end of RequiredXP the end amount holds, like at the top level.
        int GetXPToNextLevel(int level) const;
        bool IsMaxLevel(int level) const { return level >= MaxLevel; }
        void Reflect(engine::FieldVisitor& v);
    };

    static UIDooberManager* Inst();

    DooberListDictionary DooberLists;

    // The burst's sequence, or null when no counter or no config is there for the type.
    std::shared_ptr<Sequence> SpawnDoobers(engine::Vector2 sourcePosition, DooberType dooberType, int value,
                                           engine::Action<int> onImpact = {}, engine::Action<> onFinished = {});
    std::shared_ptr<Sequence> SpawnDoobersWithLevel(engine::Vector2 sourcePosition, DooberType dooberType, int value,
                                                    const DooberLevelCurve& levelCurve, engine::Action<int> onImpact = {},
                                                    engine::Action<> onFinished = {});
    void RegisterDooberTarget(UIDooberTarget* target);
    void DeregisterDooberTarget(UIDooberTarget* target);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Sequence> SpawnDoobersHelper(engine::Vector2 sourcePosition, DooberType dooberType, int value,
                                                 std::optional<DooberLevelCurve> levelCurve, const engine::Asset* currency,
                                                 engine::Action<int> onImpact, engine::Action<> onFinished);
    UIDooberTarget* FindBestTargetFromList(DooberType dooberType, const engine::Asset* currency,
                                           std::vector<engine::Ref<UIDooberTarget>>& targetList);

    std::map<DooberType, std::vector<engine::Ref<UIDooberTarget>>> dooberTargetLists;
};

// A counter that bursts of its type fly to.
class UIDooberTarget : public engine::Behaviour {
    ENGINE_COMPONENT(UIDooberTarget)

public:
    using DooberLevelCurve = UIDooberManager::DooberLevelCurve;

    UIDooberManager::DooberType DooberType = UIDooberManager::DooberType::None;
    engine::Ref<KestrumGames::Atoms::IntAtomVariable> Variable, ToNextLevelVariable, LevelVariable, NextLevelVariable;
    engine::Ref<KestrumGames::Atoms::FloatAtomVariable> FillVariable;
    engine::EventList<> OnImpact, OnFirstImpact, OnLastImpact, OnLevelUp;

    void IncrementValue(int value);
    void FirstImpact();
    void LastImpact();
    void StartSequence(int totalValue, std::optional<DooberLevelCurve> curve);
    void EndSequence();

    bool InSequence() const { return inSequence; }
    int PendingIncrement() const { return pendingIncrement; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool initialized = false;
    bool inSequence = false;
    int pendingIncrement = 0;
    std::optional<DooberLevelCurve> levelCurve;
};

// Bound to a button or an animation event: flies `AwardAmount` from where it stands.
class UIDooberTrigger : public engine::Behaviour {
    ENGINE_COMPONENT(UIDooberTrigger)

public:
    UIDooberManager::DooberType DooberType = UIDooberManager::DooberType::Cash;
    int AwardAmount = 10;

    void Play();

    void Reflect(engine::FieldVisitor& v) override;
    void Methods(engine::MethodList& m) override;
};

} // namespace UIDoober
} // namespace Orvane::Frontend
