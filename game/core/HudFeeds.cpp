/*
 * Routes messages for the action log and the centre banner to whichever HUD object is recorded in
 * the current world. Each feed has its own slot, which SetCurrent fills, ClearCurrent empties and
 * Current reads. The static senders look the receiver up on each call, so callers need not keep a
 * pointer.
 */
#include "game/core/HudFeeds.h"

#include "engine/base/WorldLocal.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Orvane::Core {

namespace {

// Weak, so a record outliving its log reads as none.
struct LogSlot {
    engine::Ref<engine::Behaviour> log;
};
struct BannerSlot {
    engine::Ref<engine::Behaviour> banner;
};

} // namespace

void IActionLogFeed::AddLogEntry(ActionLogType logType, std::optional<std::string> typeStringInfo) {
    if (auto* log = Current()) log->QueueLogEntry(logType, std::move(typeStringInfo));
}

IActionLogFeed* IActionLogFeed::Current() {
    return dynamic_cast<IActionLogFeed*>(engine::WorldStatic<LogSlot>().log.Get());
}

void IActionLogFeed::SetCurrent(engine::Behaviour* log) {
    // The last caller wins. A null `log` fails the cast as well and empties the slot.
    engine::WorldStatic<LogSlot>().log = dynamic_cast<IActionLogFeed*>(log) ? log : nullptr;
}

void IActionLogFeed::ClearCurrent(const engine::Behaviour* log) {
    auto& slot = engine::WorldStatic<LogSlot>();
    // The stored pointer is only compared here, not used. If A recorded itself and then B, A's
    // late clear leaves B in place.
    if (slot.log.UncheckedPtr() == log) slot.log = nullptr;
}

void ICentreNotificationFeed::PlayerDown(std::string text) {
    if (auto* banner = Current()) banner->QueuePlayerDownNotification(std::move(text));
}

ICentreNotificationFeed* ICentreNotificationFeed::Current() {
    return dynamic_cast<ICentreNotificationFeed*>(engine::WorldStatic<BannerSlot>().banner.Get());
}

void ICentreNotificationFeed::SetCurrent(engine::Behaviour* banner) {
    engine::WorldStatic<BannerSlot>().banner = dynamic_cast<ICentreNotificationFeed*>(banner) ? banner : nullptr;
}

void ICentreNotificationFeed::ClearCurrent(const engine::Behaviour* banner) {
    auto& slot = engine::WorldStatic<BannerSlot>();
    if (slot.banner.UncheckedPtr() == banner) slot.banner = nullptr;
}

} // namespace Orvane::Core
