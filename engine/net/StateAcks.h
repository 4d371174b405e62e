#pragma once
// One side of a link that carries object state unreliably. As a sender it numbers its state
// messages and remembers, for a while, which objects each carried and as of when; the other
// side's acknowledgement then says which objects it surely holds as of that time, so the
// next messages carry only what changed since (a lost message is repaired by the next one,
// nothing is ever resent whole). As a receiver it drops a message older than the newest it
// applied (its content is in a newer one or will be) and acknowledges the newest and the
// 32 before it in a mask.
#include <cstdint>
#include <deque>
#include <vector>

namespace engine::net {

class StateAcks {
public:
    // Messages are forgotten (taken as lost) when this many newer ones were sent.
    static constexpr std::uint32_t kHistory = 32;

    // ---- sending ----
    // The number of a new message; its objects are recorded as of `stamp`.
    std::uint32_t Begin(std::uint32_t stamp);
    void Carried(std::uint32_t objectId) { history_.back().objects.push_back(objectId); }
    // The message carried only parts `first` to `last` of a large object's words.
    void CarriedParts(std::uint32_t objectId, std::uint32_t first, std::uint32_t last) {
        history_.back().parts.push_back(Parts{objectId, first, last});
    }
    // Applies an acknowledgement: `delivered(objectId, stamp)` for each object of each message
    // it names that was not acknowledged before. Acks of unknown or forgotten messages do nothing.
    template <class F>
    void OnAck(std::uint32_t ack, std::uint32_t mask, F&& delivered) {
        OnAck(ack, mask, delivered, [](std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {});
    }
    // The same, with `deliveredParts(objectId, first, last, stamp)` for the parts of objects
    // that went in parts.
    template <class F, class G>
    void OnAck(std::uint32_t ack, std::uint32_t mask, F&& delivered, G&& deliveredParts) {
        if (ack == 0) return;
        for (auto it = history_.begin(); it != history_.end();) {
            std::uint32_t back = ack - it->seq;
            bool named = it->seq == ack || (it->seq < ack && back <= 32 && ((mask >> (back - 1)) & 1u));
            if (named) {
                for (std::uint32_t id : it->objects) delivered(id, it->stamp);
                for (const Parts& p : it->parts) deliveredParts(p.objectId, p.first, p.last, it->stamp);
                it = history_.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::uint32_t LastSent() const { return nextSeq_ - 1; }

    // ---- receiving ----
    // False for a message older than the newest accepted (drop it). A message with entries
    // wants an acknowledgement.
    bool Accept(std::uint32_t seq, bool hasEntries);
    std::uint32_t Ack() const { return newest_; }
    // Bit n: message Ack() - n - 1 was accepted too.
    std::uint32_t AckMask() const { return mask_; }
    // An accepted message waits for its acknowledgement.
    bool AckDue() const { return ackDue_; }
    void AckSent() { ackDue_ = false; }

private:
    struct Parts {
        std::uint32_t objectId, first, last;
    };
    struct Sent {
        std::uint32_t seq;
        std::uint32_t stamp;
        std::vector<std::uint32_t> objects;
        std::vector<Parts> parts;
    };
    std::deque<Sent> history_;
    std::uint32_t nextSeq_ = 1;
    std::uint32_t newest_ = 0;
    std::uint32_t mask_ = 0;
    bool ackDue_ = false;
};

} // namespace engine::net
