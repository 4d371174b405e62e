// Over a link that may lose state (unreliable, sequenced delivery), a lost delta would
// leave the service's cache and every other peer behind for good. So each object this
// peer holds the state authority of is also sent whole, in turn, about once per
// kRefreshPeriod: every peer converges on the authority's state within a period or two
// of the last loss.
#include "engine/core/Time.h"
#include "engine/net/NetworkRunner.h"
#include "engine/net/Protocol.h"

#include <algorithm>
#include <cmath>

namespace engine::net {

namespace {
constexpr double kRefreshPeriod = 1.0;
// A run holds at most this many words (its count is 16 bits on the wire).
constexpr size_t kMaxRunWords = 0xFFFF;

void WholeRuns(const std::vector<std::uint32_t>& words, size_t begin, size_t end, std::vector<wire::StateRun>& runs) {
    for (size_t at = begin; at < end && at <= 0xFFFF; at += kMaxRunWords) {
        size_t last = std::min(end, at + kMaxRunWords);
        wire::StateRun run;
        run.offset = static_cast<std::uint16_t>(at);
        run.words.assign(words.begin() + static_cast<std::ptrdiff_t>(at), words.begin() + static_cast<std::ptrdiff_t>(last));
        runs.push_back(std::move(run));
    }
}
} // namespace

void NetworkRunner::AppendStateRefresh(std::vector<wire::StateEntry>& entries) {
    if (!connection_ || !connection_->StateMayBeLost()) return;
    double now = Time::realtimeSinceStartupAsDouble();
    double elapsed = lastRefreshAt_ < 0 ? 0 : std::max(0.0, now - lastRefreshAt_);
    lastRefreshAt_ = now;

    std::vector<NetworkObject*> mine;
    for (NetworkId id : order_)
        if (NetworkObject* obj = Live(id.Raw); obj && obj->HasStateAuthority() && !obj->words_.empty()) mine.push_back(obj);
    if (mine.empty()) {
        refreshDebt_ = 0;
        return;
    }
    refreshDebt_ = std::min(refreshDebt_ + static_cast<double>(mine.size()) * elapsed / kRefreshPeriod,
                            static_cast<double>(mine.size()));
    auto count = static_cast<size_t>(std::floor(refreshDebt_));
    refreshDebt_ -= static_cast<double>(count);

    for (size_t k = 0; k < count; ++k) {
        NetworkObject* obj = mine[refreshCursor_++ % mine.size()];
        wire::StateEntry shared{obj->Id(), 0, {}};
        for (auto& ref : obj->behaviours_) {
            NetworkBehaviour* b = ref.Get();
            if (!b || b->wordCount_ == 0) continue;
            size_t begin = static_cast<size_t>(b->wordOffset_);
            size_t end = std::min(begin + static_cast<size_t>(b->wordCount_), obj->words_.size());
            std::uint32_t audience = b->ReplicationMask();
            if (audience == 0) {
                WholeRuns(obj->words_, begin, end, shared.runs);
            } else {
                wire::StateEntry e{obj->Id(), audience, {}};
                WholeRuns(obj->words_, begin, end, e.runs);
                if (!e.runs.empty()) entries.push_back(std::move(e));
            }
        }
        if (!shared.runs.empty()) entries.push_back(std::move(shared));
    }
    refreshCursor_ %= mine.size();
}

} // namespace engine::net
