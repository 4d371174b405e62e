#pragma once
// The messages between runners and the session service, in a little-endian binary form.
// Reading checks every length against what is left, so a malformed or truncated message
// raises MalformedMessage instead of reading out of bounds; the receiver logs and drops it.
#include "engine/base/Exceptions.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkId.h"
#include "engine/net/PlayerRef.h"
#include "engine/net/SessionInfo.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net::wire {

// 2: voice (interest groups, voice frames and their relay).
// 3: acknowledged state deltas in a compact form, a joiner's objects in pieces.
// 4: an authority change carries only the words its receiver lacks.
// 5: state entries and runs with shorter heads, the acknowledgement mask inverted.
inline constexpr std::uint16_t kProtocolVersion = 5;
// Largest message either side accepts (a late joiner's snapshot is the big one).
inline constexpr size_t kMaxMessageBytes = 8u << 20;
inline constexpr size_t kMaxStringBytes = 256;
inline constexpr std::uint32_t kMaxObjectWords = 1u << 16;
inline constexpr size_t kMaxProperties = 64;
// Largest voice payload (one compressed frame with its header).
inline constexpr size_t kMaxVoiceBytes = 512;
// A state message or a piece of a joiner's objects stays within this many bytes, so that
// with the transport's headers it fits one datagram of 1,200 bytes.
inline constexpr size_t kStateBudget = 1100;

enum class Msg : std::uint8_t {
    // peer -> service
    RegionsRequest = 1,
    Join,
    Leave,
    SetSessionFlags,
    SetSessionProperties,
    SetMasterClient,
    Spawn,
    Despawn,
    RegisterSceneObjects,
    State,
    RequestAuthority,
    ReleaseAuthority,
    SetInputAuthority,
    Rpc,
    SetPlayerObject,
    SetInterestGroups,
    Voice,
    // service -> peer
    Regions = 64,
    JoinRefused,
    Joined,
    PlayerJoined,
    PlayerLeft,
    MasterChanged,
    SessionUpdate,
    Spawned,
    SceneObjects,
    Despawned,
    StateRelay,
    // The object's id, its new state authority, then a state entry (its id as the difference
    // from the object's, so 0) of the words the receiver lacks.
    Authority,
    AuthorityRefused,
    InputAuthority,
    RpcRelay,
    PlayerObject,
    Disconnect,
    VoiceRelay,
    JoinObjects,
};

const char* MsgName(Msg type);

class MalformedMessage : public Exception {
public:
    using Exception::Exception;
    const char* KindName() const noexcept override { return "MalformedMessage"; }
};

// Object flags on the wire.
enum ObjectFlag : std::uint8_t {
    kMasterClientObject = 1,
    kDestroyWhenStateAuthorityLeaves = 2,
    kAllowStateAuthorityOverride = 4,
};

// RPC target roles on the wire (the RpcTargets bits) and a player address.
enum RpcAddress : std::uint8_t {
    kToStateAuthority = 1,
    kToInputAuthority = 2,
    kToProxies = 4,
    kToPlayer = 8,
};

class Writer {
public:
    explicit Writer(Msg type);
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void U64(std::uint64_t v);
    // Unsigned LEB128: 7 bits a byte.
    void VarU(std::uint64_t v);
    void F32(float v);
    void F64(double v);
    // Raises ArgumentException for texts longer than kMaxStringBytes.
    void Str(std::string_view v);
    void Player(PlayerRef p) { I32(p.raw); }
    void Id(NetworkId id) { U32(id.Raw); }
    void Vec3(Vector3 v);
    void Quat(Quaternion q);
    // A count, then the words.
    void Words(const std::uint32_t* words, size_t count);
    void Words(const std::vector<std::uint32_t>& words) { Words(words.data(), words.size()); }
    void RawWords(const std::uint32_t* words, size_t count);
    void Properties(const SessionProperties& properties);
    // A count, then the bytes (at most 65535).
    void Bytes(std::span<const std::uint8_t> bytes);
    size_t Size() const { return bytes_.size(); }
    // Room for `bytes` in all, so a message built often does not grow a byte vector step by step.
    void Reserve(size_t bytes) { bytes_.reserve(bytes); }
    // Drops what was written after the first `size` bytes.
    void Truncate(size_t size) {
        if (size >= 1 && size < bytes_.size()) bytes_.resize(size);
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

class Reader {
public:
    // Raises MalformedMessage for an empty or oversized message.
    explicit Reader(std::span<const std::uint8_t> bytes);
    Msg Type() const { return type_; }
    std::uint8_t U8();
    bool Bool();
    std::uint16_t U16();
    std::uint32_t U32();
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::uint64_t U64();
    // Raises MalformedMessage for more than 10 bytes or a value above `max`.
    std::uint64_t VarU(std::uint64_t max = ~0ull);
    float F32();
    double F64();
    std::string Str();
    PlayerRef Player() { return PlayerRef::FromRaw(I32()); }
    NetworkId Id() { return NetworkId(U32()); }
    Vector3 Vec3();
    Quaternion Quat();
    std::vector<std::uint32_t> Words(size_t maxCount = kMaxObjectWords);
    // `count` words without a count prefix.
    void RawWords(std::uint32_t* out, size_t count);
    SessionProperties Properties();
    // Raises MalformedMessage for more than `maxCount` bytes.
    std::vector<std::uint8_t> Bytes(size_t maxCount);
    size_t Remaining() const { return bytes_.size() - pos_; }
    // Raises MalformedMessage when bytes are left over.
    void End() const;

private:
    void Need(size_t n) const;
    std::span<const std::uint8_t> bytes_;
    size_t pos_ = 0;
    Msg type_;
};

// What a peer asks of the session service when it joins: the whole Join message.
struct JoinRequest {
    std::uint16_t version = kProtocolVersion;
    std::string appVersion;
    std::string region;
    std::string sessionName;
    std::uint8_t matchmakingMode = 0;
    bool mayCreate = false;
    bool createOnly = false;
    std::uint16_t playerCount = 0;
    bool open = true;
    bool visible = true;
    SessionProperties properties;
    std::uint16_t tickRate = 60;
};
std::vector<std::uint8_t> EncodeJoin(const JoinRequest& request);

// A networked object as the service keeps it and sends it to joiners.
struct ObjectRecord {
    NetworkId id;
    NetworkPrefabId prefab;
    bool scene = false;
    std::uint8_t flags = 0;
    PlayerRef stateAuthority;
    PlayerRef inputAuthority;
    Vector3 position;
    Quaternion rotation = Quaternion::identity;
    std::vector<std::uint32_t> words;
};
void Put(Writer& w, const ObjectRecord& record);
ObjectRecord GetObjectRecord(Reader& r);

struct SessionData {
    std::string name;
    std::string region;
    bool visible = true;
    bool open = true;
    int playerCount = 0;
    int maxPlayers = 0;
    SessionProperties properties;
};
void Put(Writer& w, const SessionData& session);
SessionData GetSessionData(Reader& r);

// One changed range of an object's words: [offset, offset + words.size()).
struct StateRun {
    std::uint16_t offset = 0;
    std::vector<std::uint32_t> words;
};
// The changed ranges of one object for one audience (0: every peer; else a mask of raw
// player values, bit n = player n).
struct StateEntry {
    NetworkId id;
    std::uint32_t audience = 0;
    std::vector<StateRun> runs;
};

// State and StateRelay: the header, then entries up to the end of the message. `seq`
// numbers the sender's state messages on this link; `ack` is the newest of the other
// side's it applied (0: none), bit n of `ackMask` says message ack - n - 1 was applied too.
struct StateHeader {
    std::uint32_t seq = 0;
    std::uint32_t ack = 0;
    std::uint32_t ackMask = 0;
};
void Put(Writer& w, const StateHeader& header);
StateHeader GetStateHeader(Reader& r);
// An entry: the id relative to the previous entry's (`previousId`, 0 for the first): the
// difference of its low 20 bits while the high 12 (the peer that made it) stay, else the
// difference of the high bits and the low ones whole; with it a bit for "one run", the audience (State only), the number of runs
// unless one, then each run as one number holding the gap since the previous run's end,
// its length (up to 7; longer ones write the rest after it) and how its words go: either
// as variable-length integers or whole, whichever is shorter. Runs must be in order,
// apart and non-empty.
void PutStateEntry(Writer& w, const StateEntry& entry, std::uint32_t& previousId, bool withAudience);
StateEntry GetStateEntry(Reader& r, std::uint32_t& previousId, bool withAudience);
// The same into `entry`, whose vectors keep their room (a reader of many messages reuses one).
void GetStateEntry(Reader& r, std::uint32_t& previousId, bool withAudience, StateEntry& entry);
// A whole State (entries with their audiences) or StateRelay message.
std::vector<std::uint8_t> EncodeState(Msg type, const StateHeader& header, const std::vector<StateEntry>& entries);

} // namespace engine::net::wire
