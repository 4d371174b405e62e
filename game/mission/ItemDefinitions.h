#pragma once
// The definitions of carried and consumed items and of item tags: content that travels as a
// 16-bit position in a manifest (the interactables manifest for items and consumables, the task
// manifest for tags). The items themselves read these; the definitions sit low so that the
// manifests and the statistics can name them.
#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "framework/localization/LocalizedString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {
class Sprite;
} // namespace engine::render
class BaseTaskSO;
class BaseTaskSideEffectSO;

// One tag of an item, such as an ingredient's state.
class PickupableTagSO : public engine::Asset {
    ENGINE_ASSET(PickupableTagSO)
public:
    KestrumGames::Localization::LocalizedString Title;
    KestrumGames::Localization::LocalizedString Description;
    KestrumGames::Localization::LocalizedString IconText;
    std::shared_ptr<engine::render::Sprite> Icon;

    std::string DisplayTitle() const;
    std::string DisplayDescription() const;
    std::string DisplayIconText() const;
    engine::render::Sprite* DisplayIcon() const { return Icon.get(); }
    void Reflect(engine::FieldVisitor& v) override;

    // A set of tags that an item must all carry.
    struct Combination {
        std::vector<engine::Ref<PickupableTagSO>> Tags;
        // Every tag of Tags is among `tags` (extra ones do not matter; none always matches).
        // A tag listed twice in Tags can never be matched.
        bool IsValidIntersect(const std::vector<PickupableTagSO*>& tags) const;
        void Reflect(engine::FieldVisitor& v);
    };
};

// The kind of a carryable item.
class PickupableSO : public engine::Asset {
    ENGINE_ASSET(PickupableSO)
public:
    KestrumGames::Localization::LocalizedString Title;
    KestrumGames::Localization::LocalizedString Description;
    std::shared_ptr<engine::render::Sprite> Icon;
    KestrumGames::Localization::LocalizedString IconText;
    // Tasks the item is a tool for.
    std::vector<engine::Ref<BaseTaskSO>> AssociatedTasks;
    // Held in the back slot, it keeps other players from being picked up.
    bool IsReviveItem = false;

    std::string DisplayTitle() const;
    std::string DisplayDescription() const;
    std::string DisplayIconText() const;
    engine::render::Sprite* DisplayIcon() const { return Icon.get(); }
    void Reflect(engine::FieldVisitor& v) override;
};

// The kind of an edible or usable world item; its player side effects reach the consumer.
class ConsumableSO : public engine::Asset {
    ENGINE_ASSET(ConsumableSO)
public:
    KestrumGames::Localization::LocalizedString Title;
    KestrumGames::Localization::LocalizedString Description;
    std::shared_ptr<engine::render::Sprite> Icon;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> ConsumeSideEffects;

    std::string DisplayTitle() const;
    std::string DisplayDescription() const;
    engine::render::Sprite* DisplayIcon() const { return Icon.get(); }
    void Reflect(engine::FieldVisitor& v) override;
};

namespace Orvane::Mission {
// Where a worn item counts (one item per slot) and where on the avatar it shows.
enum class WearableSlotType : std::int32_t { None = 0, Hat = 1, Toolbelt = 2, Count = 3 };
enum class WearableAttachType : std::int32_t { None = 0, Hat = 1, Toolbelt = 2, Neck = 3 };
} // namespace Orvane::Mission

// The kind of a worn item; its player side effects last while it is worn.
class WearableSO : public engine::Asset {
    ENGINE_ASSET(WearableSO)
public:
    KestrumGames::Localization::LocalizedString Title;
    KestrumGames::Localization::LocalizedString Description;
    std::shared_ptr<engine::render::Sprite> Icon;
    Orvane::Mission::WearableSlotType Slot = Orvane::Mission::WearableSlotType::None;
    Orvane::Mission::WearableAttachType Attach = Orvane::Mission::WearableAttachType::None;
    std::vector<engine::Ref<BaseTaskSideEffectSO>> WearingSideEffects;

    std::string DisplayTitle() const;
    std::string DisplayDescription() const;
    engine::render::Sprite* DisplayIcon() const { return Icon.get(); }
    void Reflect(engine::FieldVisitor& v) override;
};

// Gives item and consumable kinds their wire ids: the position in its list, 65535 when absent.
class InteractablesManifest : public engine::Asset {
    ENGINE_ASSET(InteractablesManifest)
public:
    static constexpr std::uint16_t NotListed = 0xFFFF;

    std::vector<engine::Ref<PickupableSO>> pickupableSos;
    std::vector<engine::Ref<ConsumableSO>> consumableSos;

    PickupableSO* GetPickupableForIndex(int index) const;
    std::uint16_t GetIndexOf(const PickupableSO* pickupableSo) const;
    ConsumableSO* GetConsumableForIndex(int index) const;
    std::uint16_t GetIndexOf(const ConsumableSO* consumableSo) const;
    void Reflect(engine::FieldVisitor& v) override;
};
