/*
 * Flies a burst of sprites from a source point to a counter and pays a value into it piece by
 * piece. Counters register with the world's manager by type; a spawn picks one, claims a group of
 * sprites, splits the value among them and builds one sequence per sprite inside a common burst.
 * Each landing calls back into the counter, which updates its bound variables and, when a curve
 * was given, works out levels. For a burst the counter expects StartSequence first, then the
 * landings, then EndSequence.
 */
#include "game/frontend/RewardFlyTo.h"

#include "engine/core/EventListFields.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Methods.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/ui/Image.h"
#include "framework/tweens/TweenExtensions.h"
#include "framework/tweens/TweenUtils.h"

#include <algorithm>

namespace Orvane::Frontend {

using KestrumGames::Tweens::TweenExtensions;
using KestrumGames::Tweens::TweenUtils;

void UIDooberControllerGroup::Reflect(engine::FieldVisitor& v) { v("Controllers", Controllers); }

namespace UIDoober {

namespace {
struct DooberManagerStatics {
    engine::Ref<UIDooberManager> inst;
};
DooberManagerStatics& DooberStatics() { return engine::WorldStatic<DooberManagerStatics>(); }
} // namespace

void UIDooberController::Reflect(engine::FieldVisitor& v) { v("CurrencyIcons", CurrencyIcons); }

// ---- the manager

void UIDooberManager::DooberConfig::Reflect(engine::FieldVisitor& v) {
    v("ControllerGroups", ControllerGroups);
    v("SpreadDistance", SpreadDistance);
    v("TimeBetweenDoobers", TimeBetweenDoobers);
    v("IntroDuration", IntroDuration);
    v("IntroEasing", IntroEasing);
    v("TranslateDuration", TranslateDuration);
    v("TranslateEasing", TranslateEasing);
    v("OutroDuration", OutroDuration);
    v("OutroEasing", OutroEasing);
    v("RandomRotation", RandomRotation);
    v("RotationDuration", RotationDuration);
}

void UIDooberManager::DooberLevelCurve::Reflect(engine::FieldVisitor& v) {
    v("RequiredXP", RequiredXP);
    v("EndXP", EndXP);
    v("MinLevel", MinLevel);
    v("MaxLevel", MaxLevel);
}

// RequiredXP[0] is the cost of leaving level 1. With MinLevel 1, MaxLevel 3, RequiredXP {100, 250}
// and EndXP 500, levels 1, 2 and 3 need 100, 250 and 500. A level below MaxLevel with no table
// entry also gets EndXP, and one below MinLevel gets 0, which IncrementValue takes as no step to
// make.
int UIDooberManager::DooberLevelCurve::GetXPToNextLevel(int level) const {
    if (level < MinLevel) return 0;
    if (level < MaxLevel && level >= 1 && level - 1 < static_cast<int>(RequiredXP.size())) return RequiredXP[level - 1];
    return EndXP;
}

UIDooberManager* UIDooberManager::Inst() { return DooberStatics().inst.Get(); }

void UIDooberManager::Reflect(engine::FieldVisitor& v) { v("DooberLists", DooberLists); }

void UIDooberManager::Awake() {
    auto& statics = DooberStatics();
    // The first manager to wake keeps the slot; a later one is not reachable through Inst, so no
    // counter registers with it.
    if (statics.inst.Get() && statics.inst.Get() != this) {
        engine::Debug::LogWarning("[UIDooberManager] A manager is already registered; this one stays unused.", this);
        return;
    }
    statics.inst = this;
}

void UIDooberManager::OnDestroy() {
    // Only the registered manager lets go of the slot: a spare one going must not leave
    // the counters without their manager.
    auto& statics = DooberStatics();
    if (statics.inst.Get() == this) statics.inst = nullptr;
}

void UIDooberManager::RegisterDooberTarget(UIDooberTarget* target) {
    if (!target) return;
    auto& list = dooberTargetLists[target->DooberType];
    // Start and OnEnable can both register the same counter. Erasing before appending keeps it
    // listed once and moves it to the back, where FindBestTargetFromList looks.
    std::erase_if(list, [&](const engine::Ref<UIDooberTarget>& t) { return t.Get() == target; });
    list.emplace_back(target);
}

void UIDooberManager::DeregisterDooberTarget(UIDooberTarget* target) {
    if (!target) return;
    // The list is found by the counter's present DooberType, so that field must not change while
    // the counter is registered.
    auto it = dooberTargetLists.find(target->DooberType);
    if (it == dooberTargetLists.end()) return;
    std::erase_if(it->second, [&](const engine::Ref<UIDooberTarget>& t) { return t.Get() == target; });
}

// The latest registered counter wins; once it deregisters, the one before it takes over again.
UIDooberTarget* UIDooberManager::FindBestTargetFromList(DooberType, const engine::Asset*,
                                                        std::vector<engine::Ref<UIDooberTarget>>& targetList) {
    return targetList.empty() ? nullptr : targetList.back().Get();
}

std::shared_ptr<UIDooberManager::Sequence> UIDooberManager::SpawnDoobers(engine::Vector2 sourcePosition, DooberType dooberType,
                                                                         int value, engine::Action<int> onImpact,
                                                                         engine::Action<> onFinished) {
    return SpawnDoobersHelper(sourcePosition, dooberType, value, std::nullopt, nullptr, std::move(onImpact),
                              std::move(onFinished));
}

std::shared_ptr<UIDooberManager::Sequence> UIDooberManager::SpawnDoobersWithLevel(
    engine::Vector2 sourcePosition, DooberType dooberType, int value, const DooberLevelCurve& levelCurve,
    engine::Action<int> onImpact, engine::Action<> onFinished) {
    return SpawnDoobersHelper(sourcePosition, dooberType, value, levelCurve, nullptr, std::move(onImpact),
                              std::move(onFinished));
}

// Returns null, with nothing spawned and neither callback run, when the type has no live counter
// or no configuration. Otherwise the burst is already playing when it is returned.
std::shared_ptr<UIDooberManager::Sequence> UIDooberManager::SpawnDoobersHelper(
    engine::Vector2 sourcePosition, DooberType dooberType, int value, std::optional<DooberLevelCurve> levelCurve,
    const engine::Asset* currency, engine::Action<int> onImpact, engine::Action<> onFinished) {
    auto list = dooberTargetLists.find(dooberType);
    if (list == dooberTargetLists.end()) return nullptr;
    engine::Ref<UIDooberTarget> target = FindBestTargetFromList(dooberType, currency, list->second);
    if (!target.Get() || !DooberLists.ContainsKey(dooberType)) return nullptr;
    DooberConfig& config = DooberLists.At(dooberType);

    // The group slot: a free one while there are, else the next in turn, whose burst ends now.
    auto burst = TweenUtils::CreateSequence();
    const int groups = static_cast<int>(config.ControllerGroups.size());
    int slot = 0;
    // With two groups the first two bursts take slots 0 and 1. For the third, LastSequenceIndex 1
    // gives 2, which wraps to slot 0.
    if (static_cast<int>(config.ActiveSequence.size()) < groups) {
        config.ActiveSequence.push_back(burst);
        slot = static_cast<int>(config.ActiveSequence.size()) - 1;
    } else if (groups > 0) {
        slot = config.LastSequenceIndex + 1;
        if (slot >= groups) slot = 0;
        auto older = config.ActiveSequence[slot];
        // This has to happen before StartSequence below: the older burst may feed the same
        // counter, and its remaining landings must still meet their own curve and pending amount.
        // It also frees the sprites that the new burst is about to place.
        if (older && older->IsActive()) older->Complete(true);
        config.ActiveSequence[slot] = burst;
    }
    config.LastSequenceIndex = slot;

    std::vector<UIDooberController*> sprites;
    if (groups > 0) {
        if (auto* group = config.ControllerGroups[slot].Get())
            for (auto& c : group->Controllers)
                if (auto* sprite = c.Get()) sprites.push_back(sprite);
    }
    // No more sprites fly than there are points to carry, so a value of 3 with 5 sprites sends 3.
    // For a value of 10 with 4 sprites the share is 2 and the remainder 2: the first sprite
    // carries 4, the others 2 each, 10 in all. A count of 0 skips the division.
    const int count = std::min(static_cast<int>(sprites.size()), value);
    const int share = count > 0 ? value / count : 0;
    const int remainder = value - count * share;

    target.Get()->StartSequence(value, levelCurve);

    float end = 0;
    for (int i = 0; i < count; ++i) {
        UIDooberController* sprite = sprites[i];
        engine::Transform* t = sprite->transform();
        // With TimeBetweenDoobers at 0.1 the third sprite waits 0.2 before it grows.
        const float delay = i * config.TimeBetweenDoobers;
        engine::Vector2 at = sourcePosition;
        // The first sprite starts exactly at the source; the others scatter around it within
        // SpreadDistance.
        if (i > 0) at = at + engine::Random::insideUnitCircle() * config.SpreadDistance;
        t->SetPosition({at.x, at.y, 0});
        t->SetLocalScale({0, 0, 0});
        if (config.RandomRotation) {
            const engine::Quaternion r = engine::Random::rotation();
            // Dropping x and y leaves a turn about the z axis alone, so the flat sprite is not
            // tilted out of its plane.
            t->SetLocalRotation(engine::Quaternion(0, 0, r.z, r.w));
        }
        sprite->gameObject()->SetActive(true);

        const int carried = i == 0 ? share + remainder : share;
        const bool last = i == count - 1;
        // Runs long after this function has returned, hence the copies and the Ref. If the counter
        // has gone by then, the landing is skipped, onImpact included.
        auto impact = [target, carried, i, last, onImpact] {
            auto* counter = target.Get();
            if (!counter) return;
            // The opening event comes before the first increment and the closing one after the
            // last, so a lone sprite raises both around its single increment.
            if (i == 0) counter->FirstImpact();
            counter->IncrementValue(carried);
            if (last) counter->LastImpact();
            if (onImpact) onImpact(carried);
        };
        engine::Ref<engine::GameObject> spriteObject = sprite->gameObject();

        auto own = TweenUtils::CreateSequence();
        auto intro = TweenExtensions::SetDelay(
            TweenExtensions::SetEase(TweenExtensions::TweenScale(t, {1, 1, 1}, config.IntroDuration), config.IntroEasing), delay);
        TweenExtensions::Append(own, intro);
        // Measured once from the sprite's scattered start, so a counter that moves during the
        // flight is not followed.
        const engine::Vector3 by = target.Get()->transform()->position() - t->position();
        auto move = TweenExtensions::SetOnComplete(
            TweenExtensions::SetEase(TweenExtensions::TweenMoveBy(t, by, config.TranslateDuration), config.TranslateEasing),
            impact);
        TweenExtensions::Append(own, move);
        if (config.RandomRotation) {
            // Turns back by the negative of the present angles: a sprite placed at 40 degrees
            // about z rotates by -40 and ends upright.
            auto upright = TweenExtensions::SetEase(
                TweenExtensions::TweenLocalRotateBy(t, engine::Vector3(0, 0, 0) - t->localEulerAngles(), config.RotationDuration),
                Ease::Flash);
            TweenExtensions::Join(own, upright, 0);
        }
        auto outro = TweenExtensions::SetOnComplete(
            TweenExtensions::SetEase(TweenExtensions::TweenScale(t, {1, 1, 1}, config.OutroDuration), config.OutroEasing),
            [spriteObject] {
                // Hides the sprite once its own sequence is over, ready for the next burst that
                // claims this group.
                if (auto* go = spriteObject.Get()) go->SetActive(false);
            });
        TweenExtensions::Append(own, outro);
        // Keeps the longest sprite sequence: totals of 1.0, 1.1 and 1.2 put the final callback at
        // 1.2.
        end = std::max(end, own->TotalDuration());
        TweenExtensions::Join(burst, own, 0);
    }

    // The final callback stands after the sprites among the burst's timed entries, so a
    // burst completed early still lands every sprite before it ends.
    TweenExtensions::SetLink(burst, target.Get()->gameObject());
    // With no sprites to fly, end is still 0, so this callback comes at the very start and
    // EndSequence pays the whole value.
    burst->InternalInsertAt(std::make_shared<KestrumGames::Tweens::TweenCallback>([target, onFinished] {
                                if (auto* counter = target.Get()) counter->EndSequence();
                                if (onFinished) onFinished();
                            }),
                            end);
    burst->Play();
    return burst;
}

// ---- the counter

void UIDooberTarget::Reflect(engine::FieldVisitor& v) {
    v("DooberType", DooberType);
    v("Variable", Variable);
    v("ToNextLevelVariable", ToNextLevelVariable);
    v("LevelVariable", LevelVariable);
    v("NextLevelVariable", NextLevelVariable);
    v("FillVariable", FillVariable);
    v("OnImpact", OnImpact);
    v("OnFirstImpact", OnFirstImpact);
    v("OnLastImpact", OnLastImpact);
    v("OnLevelUp", OnLevelUp);
}

void UIDooberTarget::Start() {
    auto* manager = UIDooberManager::Inst();
    // Catches a counter that was enabled before the manager had registered: OnEnable then found no
    // manager and left initialized false.
    if (manager && !initialized && DooberType != UIDooberManager::DooberType::None) manager->RegisterDooberTarget(this);
}

void UIDooberTarget::OnEnable() {
    auto* manager = UIDooberManager::Inst();
    if (!manager || DooberType == UIDooberManager::DooberType::None) return;
    initialized = true;
    manager->RegisterDooberTarget(this);
}

void UIDooberTarget::OnDisable() {
    if (auto* manager = UIDooberManager::Inst()) manager->DeregisterDooberTarget(this);
}

void UIDooberTarget::StartSequence(int totalValue, std::optional<DooberLevelCurve> curve) {
    levelCurve = std::move(curve);
    // What the burst still owes; each increment takes its part off, and EndSequence pays what
    // remains.
    pendingIncrement = totalValue;
}

void UIDooberTarget::FirstImpact() {
    inSequence = true;
    OnFirstImpact.Invoke();
}

void UIDooberTarget::LastImpact() {
    inSequence = false;
    OnLastImpact.Invoke();
}

void UIDooberTarget::EndSequence() {
    // Covers value that no landing delivered, such as all of it when the group has no sprites.
    if (pendingIncrement >= 1) IncrementValue(pendingIncrement);
    // Still set only if a first landing had no last one; listeners then get their closing event
    // here.
    if (inSequence) OnLastImpact.Invoke();
}

void UIDooberTarget::IncrementValue(int value) {
    pendingIncrement -= value;
    auto* variable = Variable.Get();
    // Without a curve this is a plain sum, and the level, next-level and fill variables are left
    // alone.
    if (!levelCurve) {
        if (variable) variable->SetValue(variable->Value() + value);
        OnImpact.Invoke();
        return;
    }
    const DooberLevelCurve& curve = *levelCurve;
    int xp = value + (variable ? variable->Value() : 0);
    // With no level variable bound, counting starts from the curve's lowest level each time.
    int level = LevelVariable.Get() ? LevelVariable.Get()->Value() : curve.MinLevel;
    bool leveledUp = false;
    // With needs of 100, 250 and 500 for levels 1 to 3 and MaxLevel 3, 30 stored plus 400 gained
    // is 430: 100 goes for level 2, 250 for level 3, and 80 stays. At MaxLevel the level stands
    // still, but each full EndXP is still taken off and counts as a level-up. The check for a
    // positive need stops the loop where no XP would be taken and it could not end.
    for (int need = curve.GetXPToNextLevel(level); need > 0 && xp >= need; need = curve.GetXPToNextLevel(level)) {
        xp -= need;
        if (level < curve.MaxLevel) ++level;
        leveledUp = true;
    }
    // Asked again because the loop may have changed the level.
    const int toNext = curve.GetXPToNextLevel(level);
    if (variable) variable->SetValue(xp);
    if (auto* v = ToNextLevelVariable.Get()) v->SetValue(toNext);
    if (auto* v = LevelVariable.Get()) v->SetValue(level);
    if (auto* v = NextLevelVariable.Get()) v->SetValue(level + 1);
    // 80 XP towards 200 gives 0.4. The casts matter, as integer division would show 0 until the
    // level is complete.
    if (auto* v = FillVariable.Get()) {
        // Below the first level nothing is needed to go on: show the bar full.
        const float fill = curve.IsMaxLevel(level) || toNext <= 0
                               ? 1.0f
                               : std::clamp(static_cast<float>(xp) / static_cast<float>(toNext), 0.0f, 1.0f);
        v->SetValue(fill);
    }
    // Raised after the variables are written, so listeners read the new totals. Several levels
    // gained in one increment still raise OnLevelUp once.
    if (leveledUp) OnLevelUp.Invoke();
    OnImpact.Invoke();
}

// ---- the trigger

void UIDooberTrigger::Reflect(engine::FieldVisitor& v) {
    v("DooberType", DooberType);
    v("AwardAmount", AwardAmount);
}

void UIDooberTrigger::Methods(engine::MethodList& m) {
    Behaviour::Methods(m);
    m("Play", &UIDooberTrigger::Play);
}

void UIDooberTrigger::Play() {
    auto* manager = UIDooberManager::Inst();
    if (!manager) return;
    // The burst starts from this object's own place with z dropped. No callbacks are passed, so
    // the effects come from the counter's events alone.
    const engine::Vector3 at = transform()->position();
    manager->SpawnDoobers({at.x, at.y}, DooberType, AwardAmount);
}

} // namespace UIDoober
} // namespace Orvane::Frontend
