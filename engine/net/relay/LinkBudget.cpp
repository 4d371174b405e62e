/*
 * Meters one link with token buckets and counts what it was refused: OnMessage charges a message
 * and its bytes, and both it and the service's own refusals feed OnRefused, which decides when the
 * link ends.
 */
#include "engine/net/relay/LinkBudget.h"

#include <algorithm>

namespace engine::net::relay {

bool RateBudget::Take(double now, double amount) {
    if (now > last_) {
        tokens_ = std::min(burst_, tokens_ + (now - last_) * rate_);
        last_ = now;
    }
    if (tokens_ < amount) return false;
    tokens_ -= amount;
    return true;
}

LinkBudget::LinkBudget(const LinkLimits& limits, double now)
    : limits_(&limits),
      messages_(limits.messagesPerSecond, limits.messageBurst, now),
      bytes_(limits.bytesPerSecond, limits.byteBurst, now),
      joins_(limits.joinsPerSecond, limits.joinBurst, now),
      joinBytes_(limits.joinBytesPerSecond, limits.joinByteBurst, now),
      refusalWindowStart_(now) {}

LinkBudget::Verdict LinkBudget::OnMessage(double now, size_t bytes) {
    // Both budgets are charged only when both hold, so a dropped message costs no bytes.
    RateBudget messages = messages_;
    // A message can pass the count and fail on its bytes; the trial copy is then thrown away, so a
    // drop costs no message token either.
    if (!messages.Take(now) || !bytes_.Take(now, static_cast<double>(bytes)))
        return OnRefused(now) == Verdict::Disconnect ? Verdict::Disconnect : Verdict::Drop;
    messages_ = messages;
    return Verdict::Deliver;
}

bool LinkBudget::AllowJoinState(double now, double bytes) {
    // Capped at the burst, or a session larger than it could never be joined.
    return joinBytes_.Take(now, std::min(bytes, limits_->joinByteBurst));
}

LinkBudget::Verdict LinkBudget::OnRefused(double now) {
    if (now - refusalWindowStart_ >= limits_->refusalWindow) {
        refusalWindowStart_ = now;
        refusals_ = 0;
    }
    return ++refusals_ >= limits_->refusalsToDisconnect ? Verdict::Disconnect : Verdict::Deliver;
}

} // namespace engine::net::relay
