/*
 * Numbers outgoing state messages in a bounded history and folds accepted incoming numbers into
 * newest plus mask.
 */
#include "engine/net/StateAcks.h"

namespace engine::net {

std::uint32_t StateAcks::Begin(std::uint32_t stamp) {
    while (!history_.empty() && nextSeq_ - history_.front().seq >= kHistory) history_.pop_front();
    history_.push_back(Sent{nextSeq_, stamp, {}, {}});
    return nextSeq_++;
}

bool StateAcks::Accept(std::uint32_t seq, bool hasEntries) {
    if (seq == 0 || seq < newest_) return false;
    if (seq > newest_) {
        std::uint32_t shift = seq - newest_;
        mask_ = shift > 32 ? 0u : shift == 32 ? 0u : (mask_ << shift);
        // The previous newest becomes a bit: going from 5 to 8 sets bit 2.
        if (newest_ != 0 && shift <= 32) mask_ |= 1u << (shift - 1);
        newest_ = seq;
    }
    ackDue_ |= hasEntries;
    return true;
}

} // namespace engine::net
