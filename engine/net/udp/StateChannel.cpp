#include "engine/net/udp/StateChannel.h"

#include "engine/net/Protocol.h"

namespace engine::net::udp {

bool IsStateMessage(std::span<const std::uint8_t> message) {
    if (message.empty()) return false;
    auto type = static_cast<wire::Msg>(message[0]);
    return type == wire::Msg::State || type == wire::Msg::StateRelay;
}

bool IsUnreliableMessage(std::span<const std::uint8_t> message) {
    if (IsStateMessage(message)) return true;
    if (message.empty()) return false;
    auto type = static_cast<wire::Msg>(message[0]);
    return type == wire::Msg::Voice || type == wire::Msg::VoiceRelay;
}

std::vector<std::vector<std::uint8_t>> SplitStateMessage(std::vector<std::uint8_t> message, size_t budget) {
    std::vector<std::vector<std::uint8_t>> out;
    if (!IsStateMessage(message) || message.size() <= budget) {
        out.push_back(std::move(message));
        return out;
    }
    constexpr size_t kHeader = 1 + 4 + 2; // type, tick, entry count
    try {
        wire::Reader r(message);
        auto type = r.Type();
        std::int32_t tick = r.I32();
        std::uint16_t count = r.U16();
        // Each entry's bytes, found by reading it.
        std::vector<std::pair<size_t, size_t>> spans;
        size_t at = kHeader;
        for (std::uint16_t i = 0; i < count; ++i) {
            (void)wire::GetStateEntry(r);
            size_t next = message.size() - r.Remaining();
            spans.emplace_back(at, next);
            at = next;
        }
        r.End();
        size_t first = 0;
        while (first < spans.size()) {
            size_t last = first;
            size_t bytes = kHeader + (spans[first].second - spans[first].first);
            while (last + 1 < spans.size() && bytes + (spans[last + 1].second - spans[last + 1].first) <= budget) {
                ++last;
                bytes += spans[last].second - spans[last].first;
            }
            wire::Writer w(type);
            w.I32(tick);
            w.U16(static_cast<std::uint16_t>(last - first + 1));
            std::vector<std::uint8_t> part = w.Take();
            part.insert(part.end(), message.begin() + static_cast<std::ptrdiff_t>(spans[first].first),
                        message.begin() + static_cast<std::ptrdiff_t>(spans[last].second));
            out.push_back(std::move(part));
            first = last + 1;
        }
    } catch (const wire::MalformedMessage&) {
        out.clear();
        out.push_back(std::move(message));
    }
    if (out.empty()) out.push_back(std::move(message));
    return out;
}

} // namespace engine::net::udp
