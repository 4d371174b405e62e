// The state of objects between this peer and the service. What this peer holds the state
// authority of goes out as the words that changed since the flush the service last
// acknowledged for that object: a lost message is repaired by the next one, a quiet object
// costs nothing once acknowledged. What comes in is applied unless it is older than what
// was applied already. Both ways each property travels at its declared precision.
#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/NetworkedProperty.h"
#include "engine/net/Protocol.h"
#include "engine/net/RunnerWire.h"

#include <algorithm>
#include <optional>

namespace engine::net {

// ---- images ----

void NetworkRunner::ForEachQuantised(const NetworkObject& obj,
                                     const std::function<void(const WirePrecision&, size_t, size_t)>& fn) {
    // Positions passed to fn are in words from the start of the object: the behaviour's offset
    // plus the property's. Properties without a precision are skipped and travel as plain words.
    for (const auto& ref : obj.behaviours_) {
        const NetworkBehaviour* b = ref.Get();
        if (!b || !b->laidOut_) continue;
        for (const auto* p : b->properties_) {
            const WirePrecision* precision = p->Precision();
            size_t at = static_cast<size_t>(b->wordOffset_ + p->offset_);
            size_t count = static_cast<size_t>(p->WordCount());
            if (precision && at + count <= obj.words_.size()) fn(*precision, at, count);
        }
    }
}

// Builds the wire form of words_. The full copy comes first, so words of properties without a
// precision are already right and only the others are overwritten.
void NetworkRunner::EncodeImage(const NetworkObject& obj, std::vector<std::uint32_t>& image) {
    image = obj.words_;
    ForEachQuantised(obj, [&](const WirePrecision& precision, size_t at, size_t count) {
        precision.Encode(obj.words_.data() + at, image.data() + at, static_cast<int>(count));
    });
}

// Brings words_ up to date with shadow_, which holds the wire form, for the range [begin, end).
// The range is clamped to both buffers, and an empty one does nothing.
void NetworkRunner::DecodeImage(NetworkObject& obj, size_t begin, size_t end) {
    end = std::min({end, obj.shadow_.size(), obj.words_.size()});
    if (begin >= end) return;
    obj.renderStale_ = true;
    std::copy(obj.shadow_.begin() + static_cast<std::ptrdiff_t>(begin), obj.shadow_.begin() + static_cast<std::ptrdiff_t>(end),
              obj.words_.begin() + static_cast<std::ptrdiff_t>(begin));
    ForEachQuantised(obj, [&](const WirePrecision& precision, size_t at, size_t count) {
        // A property the range merely touches is decoded whole, since a run may carry only some of
        // its words. For a property in words 4 to 6 and a range of word 5 alone, 7 > 5 and 4 < 6
        // hold, so all three words are decoded from shadow_.
        if (at + count > begin && at < end && at + count <= obj.shadow_.size())
            precision.Decode(obj.shadow_.data() + at, obj.words_.data() + at, static_cast<int>(count));
    });
}

// ---- in ----

void NetworkRunner::OnStateRelay(wire::Reader& r) {
    wire::StateHeader header = wire::GetStateHeader(r);
    std::vector<wire::StateEntry> entries;
    std::uint32_t previous = 0;
    while (r.Remaining() > 0) entries.push_back(wire::GetStateEntry(r, previous, false));
    r.End();
    if (!wire_->acks.Accept(header.seq, !entries.empty())) return; // older than what was applied
    wire_->acks.OnAck(header.ack, header.ackMask, [&](std::uint32_t id, std::uint32_t stamp) {
        // The object may have left outgoing since the message went out, and then the
        // acknowledgement is moot. The max keeps an older stamp from lowering acked.
        auto it = wire_->outgoing.find(id);
        if (it != wire_->outgoing.end()) it->second.acked = std::max(it->second.acked, stamp);
    });
    for (const auto& e : entries) {
        if (NetworkObject* obj = Live(e.id.Raw)) {
            // The authority's own values win over anything relayed; the other entries of the
            // message are still applied.
            if (obj->HasStateAuthority()) {
                wire_->refusals.WarnOfKind(Format("NetworkRunner: refused state for {0}, whose state authority is this peer",
                                         e.id.ToString()),
                                  this);
                continue;
            }
            ApplyState(*obj, e);
            continue;
        }
        auto pending = wire_->pendingScene.find(e.id.Raw);
        // The object is announced but not yet in this peer's scene, so the words go into its
        // waiting record. All runs are checked before the first copy, so a refused entry leaves
        // the record untouched.
        if (pending != wire_->pendingScene.end()) {
            auto& words = pending->second.words;
            bool fits = std::all_of(e.runs.begin(), e.runs.end(),
                                    [&](const wire::StateRun& run) { return run.offset + run.words.size() <= words.size(); });
            if (!fits) {
                wire_->refusals.WarnOfKind(Format("NetworkRunner: refused state for {0}: it does not fit the object", e.id.ToString()),
                                  this);
                continue;
            }
            for (const auto& run : e.runs) std::copy(run.words.begin(), run.words.end(), words.begin() + run.offset);
            continue;
        }
        // State for an object this peer has already forgotten is dropped without a warning.
        if (!forgotten_.count(e.id.Raw))
            wire_->refusals.WarnOfKind(Format("NetworkRunner: refused state for unknown object {0}", e.id.ToString()), this);
    }
}

// All or nothing: one run that does not fit refuses the whole entry before shadow_ is touched.
void NetworkRunner::ApplyState(NetworkObject& obj, const wire::StateEntry& entry) {
    for (const auto& run : entry.runs)
        if (static_cast<size_t>(run.offset) + run.words.size() > obj.shadow_.size()) {
            wire_->refusals.WarnOfKind(Format("NetworkRunner: refused state for {0}: it does not fit the object", obj.id_.ToString()),
                              this);
            return;
        }
    for (const auto& run : entry.runs) std::copy(run.words.begin(), run.words.end(), obj.shadow_.begin() + run.offset);
    // Local writes may lie outside the runs that arrived, so the whole object is restored from
    // shadow_. Otherwise decoding the runs is enough.
    if (obj.diverged_) {
        DecodeImage(obj, 0, obj.shadow_.size());
        obj.diverged_ = false;
    } else {
        for (const auto& run : entry.runs) DecodeImage(obj, run.offset, run.offset + run.words.size());
    }
}

// ---- out ----

namespace {
// The runs of [begin, end) whose words changed after `since` (gaps of one word go along:
// a new run costs more).
void ChangedRuns(const std::vector<std::uint32_t>& image, const std::vector<std::uint32_t>& stamps, std::uint32_t since,
                 size_t begin, size_t end, std::vector<wire::StateRun>& runs) {
    // With since 4 and stamps 5 3 5 3 3 5, the first run covers words 0 to 2, bridging the single
    // quiet word. The second quiet word in a row ends it, and word 5 starts a new run. Trailing
    // quiet words are left out because the run ends at last.
    size_t i = begin;
    while (i < end) {
        if (stamps[i] <= since) {
            ++i;
            continue;
        }
        size_t start = i;
        size_t last = i;
        for (++i; i < end; ++i) {
            if (stamps[i] > since)
                last = i;
            else if (i - last > 1)
                break;
        }
        wire::StateRun run;
        run.offset = static_cast<std::uint16_t>(start);
        run.words.assign(image.begin() + static_cast<std::ptrdiff_t>(start), image.begin() + static_cast<std::ptrdiff_t>(last + 1));
        runs.push_back(std::move(run));
        i = last + 1;
    }
}
} // namespace

// Compares each owned object with the image last sent, stamps the words that differ, and sends
// those stamped after the last acknowledged flush. When sending is not possible it still settles
// the written_ marks and the period.
void NetworkRunner::FlushState() {
    bool send = CanSend();
    auto& ws = *wire_;
    // Set here rather than in NetworkStep, so a flush forced by RouteRpc also counts for the
    // current period.
    ws.flushedPeriod = WireState::StatePeriod(tick_);
    const std::uint32_t stamp = ws.stamp;

    wire::Writer message(wire::Msg::State);
    bool open = false;
    std::uint32_t previous = 0;
    bool carries = false;
    auto emit = [&] {
        if (!open) return;
        carries = false;
        Send(message.Take());
        open = false;
        ws.acks.AckSent();
    };
    // Each message has its own sequence number and starts again from previous = 0, so it can be
    // read even if the one before it was lost.
    auto begin = [&] {
        message = wire::Writer(wire::Msg::State);
        open = true;
        wire::Put(message, wire::StateHeader{ws.acks.Begin(stamp), ws.acks.Ack(), ws.acks.AckMask()});
        previous = 0;
    };

    std::vector<std::uint32_t> image;
    std::vector<wire::StateEntry> entries;
    for (NetworkId id : order_) {
        NetworkObject* obj = Live(id.Raw);
        if (!obj) continue;
        bool written = obj->written_;
        obj->written_ = false;
        if (!obj->HasStateAuthority()) {
            if (written) obj->diverged_ = true;
            continue;
        }
        if (!send) continue;
        auto [it, created] = ws.outgoing.try_emplace(id.Raw);
        auto& out = it->second;
        if (created) {
            // The service holds the image this peer last gave or got.
            out.image = obj->shadow_;
            out.stamps.assign(out.image.size(), 0u);
            // Only what differs from that image needs sending: with stamp 7, acked starts at 6 and
            // just the words stamped 7 go out. The object is treated as written so that the
            // comparison takes place.
            out.acked = stamp - 1;
            written = true;
        }
        if (written) {
            EncodeImage(*obj, image);
            if (image.size() != out.image.size()) {
                out.image.assign(image.size(), 0u);
                out.stamps.assign(image.size(), stamp);
            }
            // The comparison is on the wire form, so a write too small to survive the declared
            // precision sends nothing.
            for (size_t w = 0; w < image.size(); ++w)
                if (image[w] != out.image[w]) {
                    out.image[w] = image[w];
                    out.stamps[w] = stamp;
                    out.lastStamp = stamp;
                }
            obj->shadow_ = out.image;
        }
        // A change stamped 9 goes out again with each flush until acked reaches 9; after that the
        // object is skipped.
        if (out.lastStamp <= out.acked) continue;

        entries.clear();
        wire::StateEntry shared{id, 0, {}};
        for (auto& ref : obj->behaviours_) {
            NetworkBehaviour* b = ref.Get();
            if (!b || b->wordCount_ == 0) continue;
            size_t from = static_cast<size_t>(b->wordOffset_);
            size_t to = std::min(from + static_cast<size_t>(b->wordCount_), out.image.size());
            std::uint32_t audience = b->ReplicationMask();
            // Behaviours with a mask of 0 share one entry; one with a mask gets its own entry,
            // which carries that mask.
            if (audience == 0) {
                ChangedRuns(out.image, out.stamps, out.acked, from, to, shared.runs);
            } else {
                wire::StateEntry e{id, audience, {}};
                ChangedRuns(out.image, out.stamps, out.acked, from, to, e.runs);
                if (!e.runs.empty()) entries.push_back(std::move(e));
            }
        }
        if (!shared.runs.empty()) entries.insert(entries.begin(), std::move(shared));
        if (entries.empty()) continue;

        // An object's entries travel together, so one acknowledgement covers all of them.
        auto encode = [&](wire::Writer& w, std::uint32_t prev) {
            for (const auto& e : entries) wire::PutStateEntry(w, e, prev, true);
            return prev;
        };
        if (!open) begin();
        size_t before = message.Size();
        std::uint32_t next = encode(message, previous);
        // The size is known only after encoding. If the object overflows a message that already
        // carries others, it is cut off again and encoded anew in a fresh message, as previous has
        // changed. An object too big by itself still goes, alone in its message.
        if (carries && message.Size() > wire::kStateBudget) {
            message.Truncate(before);
            emit();
            begin();
            next = encode(message, previous);
        }
        previous = next;
        carries = true;
        ws.acks.Carried(id.Raw);
    }
    emit();
    if (send && ws.acks.AckDue()) SendStateAck();
    // Entries of objects this peer no longer owns are dropped, so regaining the authority starts
    // afresh from shadow_.
    for (auto it = ws.outgoing.begin(); it != ws.outgoing.end();) {
        NetworkObject* obj = Live(it->first);
        it = obj && obj->HasStateAuthority() ? std::next(it) : ws.outgoing.erase(it);
    }
    // Raised last, since the messages and SendStateAck above belong to the current stamp. It
    // starts at 1, which leaves 0 for words never changed.
    ++ws.stamp;
}

// Sends a header with no entries, for when there is an acknowledgement to give but no state
// message to carry it.
void NetworkRunner::SendStateAck() {
    auto& ws = *wire_;
    wire::Writer w(wire::Msg::State);
    wire::Put(w, wire::StateHeader{ws.acks.Begin(ws.stamp), ws.acks.Ack(), ws.acks.AckMask()});
    Send(w.Take());
    ws.acks.AckSent();
}

} // namespace engine::net
