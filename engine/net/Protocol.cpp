/*
 * Turns messages into bytes and back: a Writer starts with the type byte and appends fields, and a
 * Reader takes the type from that byte and walks the rest with one cursor, throwing
 * MalformedMessage when a value breaks a limit. Nothing in the bytes names a field, so a writing
 * function and its reading counterpart must handle the same fields in the same order and widths.
 * State entries also depend on their predecessors: both sides carry a previousId from entry to
 * entry, starting at 0.
 */
#include "engine/net/Protocol.h"

#include <bit>
#include <cstring>

namespace engine::net::wire {

const char* MsgName(Msg type) {
    switch (type) {
    case Msg::RegionsRequest: return "RegionsRequest";
    case Msg::Join: return "Join";
    case Msg::Leave: return "Leave";
    case Msg::SetSessionFlags: return "SetSessionFlags";
    case Msg::SetSessionProperties: return "SetSessionProperties";
    case Msg::SetMasterClient: return "SetMasterClient";
    case Msg::Spawn: return "Spawn";
    case Msg::Despawn: return "Despawn";
    case Msg::RegisterSceneObjects: return "RegisterSceneObjects";
    case Msg::State: return "State";
    case Msg::RequestAuthority: return "RequestAuthority";
    case Msg::ReleaseAuthority: return "ReleaseAuthority";
    case Msg::SetInputAuthority: return "SetInputAuthority";
    case Msg::Rpc: return "Rpc";
    case Msg::SetPlayerObject: return "SetPlayerObject";
    case Msg::SetInterestGroups: return "SetInterestGroups";
    case Msg::Voice: return "Voice";
    case Msg::Regions: return "Regions";
    case Msg::JoinRefused: return "JoinRefused";
    case Msg::Joined: return "Joined";
    case Msg::PlayerJoined: return "PlayerJoined";
    case Msg::PlayerLeft: return "PlayerLeft";
    case Msg::MasterChanged: return "MasterChanged";
    case Msg::SessionUpdate: return "SessionUpdate";
    case Msg::Spawned: return "Spawned";
    case Msg::SceneObjects: return "SceneObjects";
    case Msg::Despawned: return "Despawned";
    case Msg::StateRelay: return "StateRelay";
    case Msg::Authority: return "Authority";
    case Msg::AuthorityRefused: return "AuthorityRefused";
    case Msg::InputAuthority: return "InputAuthority";
    case Msg::RpcRelay: return "RpcRelay";
    case Msg::PlayerObject: return "PlayerObject";
    case Msg::Disconnect: return "Disconnect";
    case Msg::VoiceRelay: return "VoiceRelay";
    case Msg::JoinObjects: return "JoinObjects";
    }
    // Reached for a number outside the enum, which a Reader can hold because it casts the first
    // byte without checking it.
    return "unknown";
}

// ---- Writer ----

std::vector<std::uint8_t> EncodeJoin(const JoinRequest& request) {
    Writer w(Msg::Join);
    w.U16(request.version);
    w.Str(request.appVersion);
    w.Str(request.region);
    w.Str(request.sessionName);
    w.U8(request.matchmakingMode);
    w.Bool(request.mayCreate);
    w.Bool(request.createOnly);
    w.U16(request.playerCount);
    w.Bool(request.open);
    w.Bool(request.visible);
    w.Properties(request.properties);
    w.U16(request.tickRate);
    return w.Take();
}

Writer::Writer(Msg type) { bytes_.push_back(static_cast<std::uint8_t>(type)); }

void Writer::U16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Writer::U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Writer::U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v));
    U32(static_cast<std::uint32_t>(v >> 32));
}

// Low groups go first, with the top bit set while more follow: 300 becomes 0xAC 0x02. The cast to
// a byte drops the higher bits, which later rounds write.
void Writer::VarU(std::uint64_t v) {
    while (v >= 0x80) {
        bytes_.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    bytes_.push_back(static_cast<std::uint8_t>(v));
}

void Writer::F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
void Writer::F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }

void Writer::Str(std::string_view v) {
    // The limit counts bytes, not characters, and is checked before the length is written.
    if (v.size() > kMaxStringBytes) throw ArgumentException("The text is too long for a network message.", "v");
    U16(static_cast<std::uint16_t>(v.size()));
    bytes_.insert(bytes_.end(), v.begin(), v.end());
}

void Writer::Bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > 0xFFFF) throw ArgumentException("The bytes are too many for a network message.", "bytes");
    U16(static_cast<std::uint16_t>(bytes.size()));
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void Writer::Vec3(Vector3 v) {
    F32(v.x);
    F32(v.y);
    F32(v.z);
}

void Writer::Quat(Quaternion q) {
    F32(q.x);
    F32(q.y);
    F32(q.z);
    F32(q.w);
}

// The count takes 32 bits because kMaxObjectWords is 65536, one more than 16 bits can hold.
void Writer::Words(const std::uint32_t* words, size_t count) {
    U32(static_cast<std::uint32_t>(count));
    RawWords(words, count);
}

void Writer::RawWords(const std::uint32_t* words, size_t count) {
    size_t at = bytes_.size();
    bytes_.resize(at + count * 4);
    // On a little-endian machine the words already lie in memory as they travel, so one copy does;
    // elsewhere they are split byte by byte. An empty vector may hand over a null pointer, which
    // memcpy must not get even for zero bytes.
    if constexpr (std::endian::native == std::endian::little) {
        if (count) std::memcpy(bytes_.data() + at, words, count * 4);
    } else {
        for (size_t i = 0; i < count; ++i)
            for (int b = 0; b < 4; ++b) bytes_[at + i * 4 + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
    }
}

void Writer::Properties(const SessionProperties& properties) {
    U16(static_cast<std::uint16_t>(properties.size()));
    for (const auto& [key, prop] : properties) {
        Str(key);
        if (prop.IsInt()) {
            // The kind byte tells Reader::Properties which type follows: 0 an integer, 1 a flag, 2
            // a text. A new kind needs a case there as well.
            U8(0);
            I32(std::get<std::int32_t>(prop.value));
        } else if (prop.IsBool()) {
            U8(1);
            Bool(std::get<bool>(prop.value));
        } else {
            U8(2);
            Str(std::get<std::string>(prop.value));
        }
    }
}

// ---- Reader ----

Reader::Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    // Must come before the type is taken from the first byte.
    if (bytes_.empty()) throw MalformedMessage("empty message");
    if (bytes_.size() > kMaxMessageBytes) throw MalformedMessage("message too large");
    type_ = static_cast<Msg>(bytes_[0]);
    pos_ = 1;
}

void Reader::Need(size_t n) const {
    // Compares with what is left instead of adding `n` to the position, a sum that could wrap. The
    // subtraction cannot, since the position never passes the end.
    if (n > bytes_.size() - pos_) throw MalformedMessage("message truncated");
}

std::uint8_t Reader::U8() {
    Need(1);
    return bytes_[pos_++];
}

bool Reader::Bool() {
    std::uint8_t v = U8();
    // Only 0 and 1 are flags; another value is refused rather than read as true.
    if (v > 1) throw MalformedMessage("bad flag value");
    return v == 1;
}

std::uint16_t Reader::U16() {
    Need(2);
    std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t Reader::U32() {
    Need(4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

std::uint64_t Reader::U64() {
    // Two statements fix the order, low half first; within one expression the compiler could make
    // the two reads in either order.
    std::uint64_t lo = U32();
    std::uint64_t hi = U32();
    return lo | (hi << 32);
}

std::uint64_t Reader::VarU(std::uint64_t max) {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 70; shift += 7) {
        std::uint8_t b = U8();
        // The tenth byte has room for bit 63 alone, so above 1 it would carry bits past 64 or
        // announce an eleventh byte.
        if (shift == 63 && b > 1) throw MalformedMessage("variable-length number too large");
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) {
            // The limit can be tested only once the last group is in. Callers that narrow the
            // result pass a `max` that fits the smaller type.
            if (v > max) throw MalformedMessage("number out of range");
            return v;
        }
    }
    throw MalformedMessage("variable-length number too long");
}

float Reader::F32() { return std::bit_cast<float>(U32()); }
double Reader::F64() { return std::bit_cast<double>(U64()); }

std::string Reader::Str() {
    std::uint16_t n = U16();
    if (n > kMaxStringBytes) throw MalformedMessage("text too long");
    Need(n);
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return s;
}

std::vector<std::uint8_t> Reader::Bytes(size_t maxCount) {
    std::uint16_t n = U16();
    if (n > maxCount) throw MalformedMessage("too many bytes");
    Need(n);
    std::vector<std::uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return out;
}

Vector3 Reader::Vec3() {
    // Read into locals because the order in which constructor arguments are evaluated is
    // unspecified, and the fields must leave the message as x, y, z.
    float x = F32();
    float y = F32();
    float z = F32();
    return Vector3(x, y, z);
}

Quaternion Reader::Quat() {
    float x = F32();
    float y = F32();
    float z = F32();
    float w = F32();
    return Quaternion(x, y, z, w);
}

std::vector<std::uint32_t> Reader::Words(size_t maxCount) {
    std::uint32_t count = U32();
    if (count > maxCount) throw MalformedMessage("too many words");
    // Checked before the vector is made, so a count larger than the message is refused without
    // allocating for it.
    Need(static_cast<size_t>(count) * 4);
    std::vector<std::uint32_t> out(count);
    RawWords(out.data(), count);
    return out;
}

void Reader::RawWords(std::uint32_t* out, size_t count) {
    Need(count * 4);
    if constexpr (std::endian::native == std::endian::little) {
        if (count) std::memcpy(out, bytes_.data() + pos_, count * 4);
        // The copy bypasses U32, so the cursor has to be moved here; the other branch moves it
        // through U32.
        pos_ += count * 4;
    } else {
        for (size_t i = 0; i < count; ++i) out[i] = U32();
    }
}

SessionProperties Reader::Properties() {
    std::uint16_t n = U16();
    if (n > kMaxProperties) throw MalformedMessage("too many session properties");
    SessionProperties out;
    for (std::uint16_t i = 0; i < n; ++i) {
        std::string key = Str();
        std::uint8_t kind = U8();
        switch (kind) {
        // A key that comes twice keeps its last value.
        case 0: out[key] = SessionProperty(I32()); break;
        case 1: out[key] = SessionProperty(Bool()); break;
        case 2: out[key] = SessionProperty(Str()); break;
        default: throw MalformedMessage("bad session property kind");
        }
    }
    return out;
}

void Reader::End() const {
    // For messages with a fixed set of fields, to be called after the last one; it catches a
    // sender whose layout is longer than the reader's.
    if (pos_ != bytes_.size()) throw MalformedMessage("unexpected bytes at the end of the message");
}

// ---- records ----

void Put(Writer& w, const ObjectRecord& r) {
    w.Id(r.id);
    w.U32(r.prefab.RawValue);
    w.Bool(r.scene);
    w.U8(r.flags);
    w.Player(r.stateAuthority);
    w.Player(r.inputAuthority);
    w.Vec3(r.position);
    w.Quat(r.rotation);
    w.Words(r.words);
}

ObjectRecord GetObjectRecord(Reader& rd) {
    ObjectRecord r;
    r.id = rd.Id();
    r.prefab.RawValue = rd.U32();
    r.scene = rd.Bool();
    r.flags = rd.U8();
    r.stateAuthority = rd.Player();
    r.inputAuthority = rd.Player();
    r.position = rd.Vec3();
    r.rotation = rd.Quat();
    r.words = rd.Words();
    if (!r.id.IsValid()) throw MalformedMessage("object id 0");
    return r;
}

void Put(Writer& w, const SessionData& s) {
    w.Str(s.name);
    w.Str(s.region);
    w.Bool(s.visible);
    w.Bool(s.open);
    // The counts are ints in SessionData but travel as 16 bits, so they must lie within 0 to
    // 65535.
    w.U16(static_cast<std::uint16_t>(s.playerCount));
    w.U16(static_cast<std::uint16_t>(s.maxPlayers));
    w.Properties(s.properties);
}

SessionData GetSessionData(Reader& r) {
    SessionData s;
    s.name = r.Str();
    s.region = r.Str();
    s.visible = r.Bool();
    s.open = r.Bool();
    s.playerCount = r.U16();
    s.maxPlayers = r.U16();
    s.properties = r.Properties();
    return s;
}

void Put(Writer& w, const StateHeader& h) {
    w.VarU(h.seq);
    w.VarU(h.ack);
    // Inverted: a link that loses nothing then pays one byte for the mask, not five.
    w.VarU(~h.ackMask);
}

StateHeader GetStateHeader(Reader& r) {
    StateHeader h;
    h.seq = static_cast<std::uint32_t>(r.VarU(0xFFFFFFFFu));
    h.ack = static_cast<std::uint32_t>(r.VarU(0xFFFFFFFFu));
    // Undoes the inversion made by Put. The limit of 32 bits on each number means these casts lose
    // nothing.
    h.ackMask = ~static_cast<std::uint32_t>(r.VarU(0xFFFFFFFFu));
    return h;
}

namespace {
// The bytes VarU would need for `v`: 1 up to 127, 2 from 128, and 5 from 2^28 on.
size_t VarSize(std::uint32_t v) {
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}
// Folds the sign into the lowest bit so small differences either way stay short: 0, -1, 1, -2
// become 0, 1, 2, 3.
std::uint64_t ZigZag(std::int64_t v) { return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63); }
std::int64_t UnZigZag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }
// An entry's id goes as the difference of its counter from the previous entry's while the
// prefix (the peer that made it) stays, else as the prefix's difference and the counter.
constexpr std::uint32_t kIdCounterBits = 20;
constexpr std::uint32_t kIdCounterMask = (1u << kIdCounterBits) - 1;
// A run's head holds its length less one up to this; longer runs write the rest after it.
constexpr std::uint64_t kRunLengthEscape = 7;
} // namespace

// Moves `previousId` on to this entry's id. A caller that takes an entry back with Truncate must
// also restore the earlier value, or the next difference is counted from an id the reader never
// saw.
void PutStateEntry(Writer& w, const StateEntry& e, std::uint32_t& previousId, bool withAudience) {
    const bool single = e.runs.size() == 1;
    const std::uint32_t prefix = e.id.Raw >> kIdCounterBits, previousPrefix = previousId >> kIdCounterBits;
    const std::uint32_t counter = e.id.Raw & kIdCounterMask, previousCounter = previousId & kIdCounterMask;
    if (prefix == previousPrefix) {
        // Bit 0 says "one run", bit 1 a changed prefix, and the difference sits above them. From
        // counter 5 to 7 with one run: 2 folds to 4, shifted to 16, plus 1 gives 17. Differences
        // from -16 to 15 fit one byte.
        w.VarU((ZigZag(static_cast<std::int64_t>(counter) - previousCounter) << 2) | (single ? 1u : 0u));
    } else {
        w.VarU((ZigZag(static_cast<std::int64_t>(prefix) - previousPrefix) << 2) | 2u | (single ? 1u : 0u));
        w.VarU(counter);
    }
    previousId = e.id.Raw;
    if (withAudience) w.VarU(e.audience);
    if (!single) w.VarU(e.runs.size());
    size_t end = 0;
    for (const auto& run : e.runs) {
        if (run.words.empty() || run.offset < end || run.offset + run.words.size() > 0xFFFF)
            throw ArgumentException("State runs must be in order, apart, non-empty and within an object.", "entry");
        // Small words favour the variable form: three words of 5 take 3 bytes instead of 12. Words
        // from 2^28 up need 5 bytes each, so a run of those goes whole, as does a tie.
        size_t packed = 0;
        for (std::uint32_t word : run.words) packed += VarSize(word);
        bool varint = packed < run.words.size() * 4;
        const size_t count = run.words.size();
        // Codes 0 to 6 mean 1 to 7 words; code 7 means at least 8, with the excess following. Ten
        // words give code 7, then 2.
        const std::uint64_t lengthCode = count < kRunLengthEscape + 1 ? count - 1 : kRunLengthEscape;
        // A gap of 3 before two words in variable form gives 48 + 2 + 1 = 51, a single byte.
        w.VarU((static_cast<std::uint64_t>(run.offset - end) << 4) | (lengthCode << 1) | (varint ? 1u : 0u));
        if (lengthCode == kRunLengthEscape) w.VarU(count - kRunLengthEscape - 1);
        if (varint)
            for (std::uint32_t word : run.words) w.VarU(word);
        else
            w.RawWords(run.words.data(), run.words.size());
        end = run.offset + run.words.size();
    }
}

std::vector<std::uint8_t> EncodeState(Msg type, const StateHeader& header, const std::vector<StateEntry>& entries) {
    Writer w(type);
    Put(w, header);
    std::uint32_t previous = 0;
    // Only State carries audiences, so the reader must choose `withAudience` by the same message
    // type.
    for (const auto& e : entries) PutStateEntry(w, e, previous, type == Msg::State);
    return w.Take();
}

StateEntry GetStateEntry(Reader& r, std::uint32_t& previousId, bool withAudience) {
    StateEntry e;
    GetStateEntry(r, previousId, withAudience, e);
    return e;
}

void GetStateEntry(Reader& r, std::uint32_t& previousId, bool withAudience, StateEntry& e) {
    // A reused entry may still hold the audience of an earlier message, and a relay brings none to
    // replace it.
    e.audience = 0;
    std::uint64_t head = r.VarU();
    std::int64_t prefix = previousId >> kIdCounterBits, counter = previousId & kIdCounterMask;
    if (head & 2) {
        prefix += UnZigZag(head >> 2);
        counter = static_cast<std::int64_t>(r.VarU(kIdCounterMask));
    } else {
        counter += UnZigZag(head >> 2);
    }
    // The sums are signed and 64 bits wide, so a bad difference shows up as negative or too large
    // instead of wrapping into another object's id. The prefix may reach 4095.
    if (prefix < 0 || prefix > (0xFFFFFFFFll >> kIdCounterBits) || counter < 0 || counter > kIdCounterMask)
        throw MalformedMessage("bad object id");
    std::int64_t id = (prefix << kIdCounterBits) | counter;
    if (id <= 0) throw MalformedMessage("bad object id");
    e.id = NetworkId(static_cast<std::uint32_t>(id));
    previousId = e.id.Raw;
    if (withAudience) e.audience = static_cast<std::uint32_t>(r.VarU(0xFFFFFFFFu));
    auto runs = (head & 1) ? size_t{1} : static_cast<size_t>(r.VarU(0xFFFF));
    // A run takes at least two bytes, its head and one word, so a higher count cannot be real;
    // testing first bounds the resize. A count of 0 is accepted and leaves the entry without runs.
    if (runs > r.Remaining()) throw MalformedMessage("run count beyond the message");
    // The runs already there keep their room for the words read into them.
    e.runs.resize(runs);
    size_t end = 0;
    for (size_t i = 0; i < runs; ++i) {
        StateRun& run = e.runs[i];
        // The limit allows a gap of 65535 above the four bits for length and form.
        std::uint64_t runHead = r.VarU((std::uint64_t{0xFFFF} << 4) | 0xF);
        size_t offset = end + static_cast<size_t>(runHead >> 4);
        size_t count = static_cast<size_t>((runHead >> 1) & kRunLengthEscape) + 1;
        // Code 7 has become 8 here, so a following 2 makes ten words, the reverse of
        // PutStateEntry.
        if (count == kRunLengthEscape + 1) count += static_cast<size_t>(r.VarU(0xFFFF));
        if (offset + count > 0xFFFF) throw MalformedMessage("state run beyond an object");
        // Even in variable form a word takes a byte or more, so this bounds the resize; for whole
        // words RawWords checks the full four bytes each.
        if (count > r.Remaining()) throw MalformedMessage("state run beyond the message");
        run.offset = static_cast<std::uint16_t>(offset);
        run.words.resize(count);
        if (runHead & 1)
            for (auto& word : run.words) word = static_cast<std::uint32_t>(r.VarU(0xFFFFFFFFu));
        else
            r.RawWords(run.words.data(), count);
        end = offset + count;
    }
}

} // namespace engine::net::wire
