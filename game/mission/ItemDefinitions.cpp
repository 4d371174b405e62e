/*
 * Supplies the display texts, field lists and lookups of the item assets: tags, pickupables,
 * consumables and wearables. Display texts go through the translator on each call and no result is
 * kept here. The manifest turns an asset into a small index and back by its position in a list,
 * using two shared helpers, so both directions agree only between peers whose lists have the same
 * order.
 */
#include "game/mission/ItemDefinitions.h"

#include "engine/core/FieldCodecs.h"
#include "engine/render/RenderAssets.h"
#include "framework/localization/LocalizationUtilities.h"
#include "game/mission/TaskConfigs.h"
#include "game/mission/TaskSideEffects.h"

#include <algorithm>

using KestrumGames::Localization::LocalizationUtilities;

namespace {

// The first match wins when an asset is listed twice. The search stops short of NotListed, so that
// value can never be returned as a real position. Null is turned away first because it would
// otherwise match an empty entry.
template <class T>
std::uint16_t PositionOf(const std::vector<engine::Ref<T>>& list, const T* asset) {
    if (!asset) return InteractablesManifest::NotListed;
    for (size_t i = 0; i < list.size() && i < InteractablesManifest::NotListed; ++i)
        if (list[i].Get() == asset) return static_cast<std::uint16_t>(i);
    return InteractablesManifest::NotListed;
}

// A negative index or one past the end gives null, and so does an empty entry, so callers must
// check the result.
template <class T>
T* EntryAt(const std::vector<engine::Ref<T>>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].Get() : nullptr;
}

} // namespace

std::string PickupableTagSO::DisplayTitle() const { return LocalizationUtilities::Translate(Title); }
std::string PickupableTagSO::DisplayDescription() const { return LocalizationUtilities::Translate(Description); }
std::string PickupableTagSO::DisplayIconText() const { return LocalizationUtilities::Translate(IconText); }
void PickupableTagSO::Reflect(engine::FieldVisitor& v) {
    v("Title", Title);
    v("Description", Description);
    v("IconText", IconText);
    v("Icon", Icon);
}

std::string PickupableSO::DisplayTitle() const { return LocalizationUtilities::Translate(Title); }
std::string PickupableSO::DisplayDescription() const { return LocalizationUtilities::Translate(Description); }
std::string PickupableSO::DisplayIconText() const { return LocalizationUtilities::Translate(IconText); }
void PickupableSO::Reflect(engine::FieldVisitor& v) {
    v("Title", Title);
    v("Description", Description);
    v("Icon", Icon);
    v("IconText", IconText);
    v("AssociatedTasks", AssociatedTasks);
    v("IsReviveItem", IsReviveItem);
}

std::string ConsumableSO::DisplayTitle() const { return LocalizationUtilities::Translate(Title); }
std::string ConsumableSO::DisplayDescription() const { return LocalizationUtilities::Translate(Description); }
void ConsumableSO::Reflect(engine::FieldVisitor& v) {
    v("Title", Title);
    v("Description", Description);
    v("Icon", Icon);
    v("ConsumeSideEffects", ConsumeSideEffects);
}

// True when the given tags cover the whole combination; extra tags do no harm. Each match is
// counted once: for a combination of A and B, the tags A, A, C share only A, and 1 against 2
// fails, while A, B, C passes. An empty combination accepts any input. Entries in Tags must be set
// and distinct, since the comparison uses the full size of that list.
bool PickupableTagSO::Combination::IsValidIntersect(const std::vector<PickupableTagSO*>& tags) const {
    std::vector<const PickupableTagSO*> shared;
    for (const auto& tag : tags)
        if (tag && std::find(shared.begin(), shared.end(), tag) == shared.end() &&
            std::any_of(Tags.begin(), Tags.end(), [&](const engine::Ref<PickupableTagSO>& t) { return t.Get() == tag; }))
            shared.push_back(tag);
    return shared.size() == Tags.size();
}

void PickupableTagSO::Combination::Reflect(engine::FieldVisitor& v) { v("Tags", Tags); }

std::string WearableSO::DisplayTitle() const { return LocalizationUtilities::Translate(Title); }
std::string WearableSO::DisplayDescription() const { return LocalizationUtilities::Translate(Description); }
void WearableSO::Reflect(engine::FieldVisitor& v) {
    v("Title", Title);
    v("Description", Description);
    v("Icon", Icon);
    v("Slot", Slot);
    v("Attach", Attach);
    v("WearingSideEffects", WearingSideEffects);
}

PickupableSO* InteractablesManifest::GetPickupableForIndex(int index) const { return EntryAt(pickupableSos, index); }
std::uint16_t InteractablesManifest::GetIndexOf(const PickupableSO* pickupableSo) const { return PositionOf(pickupableSos, pickupableSo); }
ConsumableSO* InteractablesManifest::GetConsumableForIndex(int index) const { return EntryAt(consumableSos, index); }
std::uint16_t InteractablesManifest::GetIndexOf(const ConsumableSO* consumableSo) const { return PositionOf(consumableSos, consumableSo); }
// An item's index is its place in these lists, so inserting, removing or reordering entries
// changes the index of others. Appending leaves existing indices as they were.
void InteractablesManifest::Reflect(engine::FieldVisitor& v) {
    v("pickupableSos", pickupableSos);
    v("consumableSos", consumableSos);
}
