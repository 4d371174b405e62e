#include "engine/net/relay/SessionService.h"

#include "engine/text/AsciiCase.h"
#include "engine/text/Format.h"
#include "engine/log/Log.h"
#include "engine/log/LogLimiter.h"
#include "engine/text/LogText.h"
#include "engine/core/TypeName.h"
#include "engine/net/Protocol.h"
#include "engine/net/Rpc.h"
#include "engine/net/StartGameArgs.h"
#include "engine/net/StateAcks.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace engine::net::relay {

namespace {

// An object id carries its spawner's prefix in the top 12 bits and a counter in the low 20: prefix
// 3 with counter 5 is 3 * 1048576 + 5 = 3145733. Prefix 0 is left to scene objects, so players'
// prefixes run from 1 to kMaxPrefix, and the two widths must add up to 32.
constexpr std::uint32_t kIdCounterBits = 20;
constexpr std::uint32_t kMaxPrefix = (1u << 12) - 1;
// State messages to one receiver in one flush at most; what does not fit goes next time.
constexpr int kMaxStateMessagesPerFlush = 8;
// A state message is sent once made (never kept): room for a typical one up front.
constexpr size_t kStateMessageReserve = 512;
// Words per block of an object whose newest change is kept, so finding what a receiver
// lacks of a large object skips the blocks it holds.
constexpr size_t kBlockWords = 64;
// A large object goes to a receiver in parts of this many words (a part with its message's
// header fits one datagram), each acknowledged on its own, so a lost datagram costs a part and
// not the whole; a part sent is sent again only when it changed or after kResendFlushes
// flushes without its acknowledgement.
constexpr size_t kPartWords = 256;
constexpr std::uint32_t kResendFlushes = 8;
// LackingRuns skips a whole block after looking up what the player holds at the block's first
// word; that lookup is per part, so a block that straddled two parts would be judged by the wrong
// one.
static_assert(kPartWords % kBlockWords == 0);
// A record's bytes in a joiner's messages beyond its words, about.
constexpr size_t kRecordOverheadBytes = 32;
// How long after its authority moved a former holder's writes are taken as sent before it
// learnt of the move (dropped, not counted against its link), and a hand-over to a player who
// left as sent before the master learnt of the departure: well past a slow link's round trip.
constexpr double kStaleWriteSeconds = 5;

// What the service knows of an object's state beyond its words: when each word last
// changed (in flushes of its session), for whom the last write was meant, and as of which
// flush each player surely holds the object.
struct Replica {
    // Empty until the object's first state write, and 0 for a word unchanged since the object came
    // in: spawn, scene and join messages carry whole objects, so only later changes need a stamp.
    std::vector<std::uint32_t> stamps;
    std::vector<std::uint32_t> blockStamps; // the newest stamp of each kBlockWords words
    // A mask per word, bit n for raw player n, where 0 means everyone; once it exists, a write
    // sets it again for the words it touches.
    std::vector<std::uint32_t> audience; // empty while every write was for everyone
    std::uint32_t lastStamp = 0;
    std::vector<std::uint32_t> acked; // by raw player
    // Who the object's state bytes are charged to, and how many.
    std::uint64_t origin = 0;
    size_t bytes = 0;
    std::uint32_t lacking = 0; // by raw player: the object is on that player's list of lacking ones
    // By raw player, who held the object's state authority before its latest moves (moves
    // within kStaleWriteSeconds of each other), and when it last moved: their writes in flight
    // meanwhile are stale, not forged.
    std::uint32_t formerAuthorities = 0;
    // Far enough in the past that an object which has not moved yet has no recent move to excuse a
    // write.
    double movedAt = -1e9;

    // For objects of more than one part, by raw player: as of which flush the player surely
    // holds each part, and in which flush each was last sent to it.
    struct PartBook {
        std::vector<std::uint32_t> acked, sent;
    };
    std::vector<PartBook> parts;

    static std::uint32_t Bit(std::int32_t player) { return player > 0 && player < 32 ? 1u << player : 0u; }

    // Finds or makes the player's book of parts; null for an object of at most 256 words, which is
    // acknowledged whole. 600 words make (600 + 255) / 256 = 3 parts, and a book of another size
    // starts over with nothing sent or held. Growing `parts` can move the books, so a pointer from
    // here is good only until the next call for this object.
    PartBook* Book(std::int32_t player, size_t words) {
        if (words <= kPartWords || player < 0 || player > 1024) return nullptr;
        if (static_cast<size_t>(player) >= parts.size()) parts.resize(static_cast<size_t>(player) + 1);
        PartBook& b = parts[static_cast<size_t>(player)];
        const size_t count = (words + kPartWords - 1) / kPartWords;
        if (b.acked.size() != count) b.acked.assign(count, 0u), b.sent.assign(count, 0u);
        return &b;
    }
    // Used when the player is sent the whole object outside the flush, and needed because raw
    // numbers are given out again: a newcomer would otherwise inherit what an earlier player of
    // its number was sent or held.
    void ForgetParts(std::int32_t player) {
        if (player >= 0 && static_cast<size_t>(player) < parts.size()) parts[static_cast<size_t>(player)] = PartBook{};
    }
    // Parts `first` to `last` reached the player as of `stamp`; the whole object as of the
    // oldest of its parts.
    void PartsAcked(std::int32_t player, size_t words, std::uint32_t first, std::uint32_t last, std::uint32_t stamp) {
        PartBook* b = Book(player, words);
        if (!b || last >= b->acked.size() || first > last) return;
        for (std::uint32_t k = first; k <= last; ++k) b->acked[k] = std::max(b->acked[k], stamp);
        // With parts held as of flushes 9, 7 and 12 the whole object is held as of 7: a word
        // stamped 8 may still be missing from the second part.
        const std::uint32_t whole = *std::min_element(b->acked.begin(), b->acked.end());
        if (whole > AckedBy(player)) SetAcked(player, whole);
    }

    std::uint32_t AckedBy(std::int32_t player) const {
        return player >= 0 && static_cast<size_t>(player) < acked.size() ? acked[static_cast<size_t>(player)] : 0u;
    }
    // Sets the stamp as given, even to a lower one; callers that must only raise it compare with
    // AckedBy first.
    void SetAcked(std::int32_t player, std::uint32_t stamp) {
        if (player < 0 || player > 1024) return;
        if (static_cast<size_t>(player) >= acked.size()) acked.resize(static_cast<size_t>(player) + 1, 0u);
        acked[static_cast<size_t>(player)] = stamp;
    }
};

struct Session {
    std::string appVersion;
    std::string region;
    std::string name;
    bool open = true;
    bool visible = true;
    int maxPlayers = 8;
    SessionProperties properties;
    int tickRate = 60;
    double createdAt = 0;
    std::uint64_t createdSeq = 0;
    std::vector<PlayerRef> order;              // players in the order they joined
    std::map<std::int32_t, ClientId> clients;  // by raw player
    PlayerRef master;
    std::map<std::uint32_t, wire::ObjectRecord> objects;
    std::vector<std::uint32_t> spawnOrder;
    bool sceneRegistered = false;
    std::map<std::int32_t, NetworkId> playerObjects;
    std::uint32_t nextPrefix = 1;
    // Spawned objects by the prefix of their ids; prefixes of players who left that their
    // objects still hold, oldest first.
    std::map<std::uint32_t, size_t> prefixObjects;
    std::vector<std::uint32_t> departed;
    // Players who left lately (raw player -> when): a hand-over to one of them was chosen
    // before the chooser heard of the departure.
    std::map<std::int32_t, double> leftAt;
    size_t stateWords = 0;
    // The state bytes of its objects, by the origin that spawned them.
    std::unordered_map<std::uint64_t, size_t> originBytes;
    std::unordered_map<std::uint32_t, Replica> replicas;
    // Starts at 1 so that 0 can stand for never changed, sent or acknowledged. Words written now
    // get this number, and Flush raises it once the session's players have been served.
    std::uint32_t stamp = 1; // the flush under way
    int flushedTick = -1;

    // The key in `sessions`. OnJoin builds the same string to look a name up and EraseSession
    // builds it again to erase, so the format must match there and these three fields must not
    // change while the session lives.
    std::string Key() const { return appVersion + '\n' + region + '\n' + name; }
    bool Has(PlayerRef p) const { return clients.count(p.raw) != 0; }
    int Count() const { return static_cast<int>(order.size()); }
};

// One link. `session` is a borrowed pointer into `sessions`, null while the client is in none;
// whoever erases a session has to clear it in its members first, or their next message would
// follow it to freed memory.
struct Client {
    ClientId id = 0;
    std::uint64_t origin = 0;
    Session* session = nullptr;
    PlayerRef player;
    std::uint32_t prefix = 0;
    StateAcks acks; // the state link with this client
    // Objects whose state changed since this client surely held them, by the raw player who
    // wrote them (0 for none). Each id once: its replica's `lacking` bit of the player says
    // it is listed.
    std::vector<std::vector<std::uint32_t>> lacking;
    // The writer whose list goes first in the next flush.
    size_t turn = 0;
    // State bytes sent since its newest acknowledgement, and when a message last went
    // beyond the window.
    size_t unackedBytes = 0;
    std::uint32_t newestAck = 0;
    double probedAt = -1e9;
};

} // namespace

struct SessionService::Impl {
    IServiceOutput& out;
    std::function<double()> clock;
    ServiceOptions options;
    std::unordered_map<ClientId, Client> clients;
    std::map<std::string, std::unique_ptr<Session>> sessions;
    std::uint64_t sessionSeq = 0;
    int failRegionRequests = 0;
    // The voice groups of each client that takes voice (it said so by setting its groups):
    // the global group 0 and the ones it added; 255 is nobody's.
    std::unordered_map<ClientId, std::bitset<256>> voiceGroups;
    std::mt19937_64 names{std::random_device{}()};
    // Sessions with state or acknowledgements to send; the others cost nothing per tick.
    std::unordered_set<Session*> active;
    // The entries of the state message being read, kept between messages for their room.
    std::vector<wire::StateEntry> stateEntries;
    // The entry a flush is putting into a state message, kept for its room likewise.
    wire::StateEntry flushEntry;
    // Apart from flushEntry because serveParts fills this one while it reads the runs of the
    // other.
    wire::StateEntry partEntry;
    // Where a flush stands in each of a receiver's lists, and what it sent of each.
    std::vector<size_t> flushCursors;
    std::vector<std::vector<std::uint32_t>> flushSent;
    std::unordered_map<ClientId, LinkBudget> budgets;
    // State bytes held, in all and by origin.
    size_t stateBytes = 0;
    // An origin's entry goes when its count falls to zero, so the size of this map is the number
    // of origins holding objects, which the fair share divides by. Origin 0 is not entered.
    std::unordered_map<std::uint64_t, size_t> originBytes;
    LogLimiter warnings;
    // The client whose message is being handled: refusals count against it.
    ClientId current = 0;

    Impl(IServiceOutput& o, std::function<double()> c, ServiceOptions opt)
        : out(o), clock(std::move(c)), options(std::move(opt)), warnings([this] { return clock(); }) {}

    // ---- sending ----
    void SendTo(Session& s, PlayerRef p, const std::vector<std::uint8_t>& bytes) {
        auto it = s.clients.find(p.raw);
        if (it != s.clients.end()) out.Send(it->second, bytes);
    }
    void Broadcast(Session& s, const std::vector<std::uint8_t>& bytes, PlayerRef except = PlayerRef::None()) {
        for (PlayerRef p : s.order)
            if (p != except) SendTo(s, p, bytes);
    }
    void Refuse(ClientId c, ShutdownReason reason, const std::string& message) {
        wire::Writer w(wire::Msg::JoinRefused);
        w.I32(static_cast<std::int32_t>(reason));
        w.Str(message);
        out.Send(c, w.Take());
    }
    // StateRefusalMakingRoom recognises this reason by its address, not its text, so StateRefusal
    // must return this very constant.
    static constexpr const char* kServiceFull = "the service holds its most state";
    // Why `words` more words of objects from `c` do not fit the state budgets; null when they do.
    const char* StateRefusal(const Session& s, const Client& c, size_t words) const {
        const size_t bytes = words * sizeof(std::uint32_t);
        if ((s.stateWords + words) * sizeof(std::uint32_t) > options.maxSessionStateBytes) return "the session holds its most state";
        auto it = c.origin != 0 ? originBytes.find(c.origin) : originBytes.end();
        const size_t held = c.origin == 0 ? s.stateWords * sizeof(std::uint32_t) : it == originBytes.end() ? 0 : it->second;
        const size_t reserve = std::min(options.serviceStateReserveBytes, options.maxServiceStateBytes);
        // The last part of the service's room is kept for small holders. With 100 MB in all, 10 MB
        // of reserve and reserveOriginBytes at 1 MB, an origin that would end at 1 MB or less may
        // fill the service to 100 MB, a larger one only to 90. Capping the reserve at the total
        // keeps the subtraction from wrapping.
        const size_t pool = held + bytes <= options.reserveOriginBytes ? options.maxServiceStateBytes : options.maxServiceStateBytes - reserve;
        if (stateBytes + bytes > pool) return kServiceFull;
        if (c.origin != 0 && held + bytes > options.maxStateBytesPerOrigin) return "its address holds its share of the service's state";
        return nullptr;
    }
    // Why `words` more words from `c` do not fit, after making room: when the service is full,
    // an origin within its fair share (the service's state over the origins holding some,
    // itself counted) takes room from the origin holding the most past that share, whose
    // session with the most of its state is closed. However many addresses fill the service,
    // a new session of players gets in while any address holds more than the rest.
    const char* StateRefusalMakingRoom(const Session& s, const Client& c, size_t words) {
        const size_t bytes = words * sizeof(std::uint32_t);
        // Closing one session may not free enough, so the refusal is worked out afresh after each,
        // and at most 8 sessions are closed for one request. Closing changes the maps, which is
        // why the iterators and the fair share below are not kept from one turn to the next.
        for (int closed = 0;; ++closed) {
            const char* why = StateRefusal(s, c, words);
            if (why != kServiceFull || c.origin == 0 || closed == 8) return why;
            auto own = originBytes.find(c.origin);
            const size_t held = own == originBytes.end() ? 0 : own->second;
            // A requester that holds nothing yet is counted too, which also keeps the divisor
            // above 0. With 100 MB and three other holders the fair share is 25 MB: a requester
            // that would go past that gets no room made, and an origin at 25 MB or less loses
            // none.
            const size_t origins = originBytes.size() + (own == originBytes.end() ? 1 : 0);
            const size_t fair = options.maxServiceStateBytes / origins;
            if (held + bytes > fair) return why;
            auto top = originBytes.end();
            for (auto it = originBytes.begin(); it != originBytes.end(); ++it)
                if (it->first != c.origin && (top == originBytes.end() || it->second > top->second)) top = it;
            if (top == originBytes.end() || top->second <= fair) return why;
            const std::uint64_t greedy = top->first;
            Session* victim = nullptr;
            size_t most = 0;
            for (auto& [key, other] : sessions) {
                // The caller still uses its reference to the requester's session, which closing
                // would free.
                if (other.get() == &s) continue;
                auto ob = other->originBytes.find(greedy);
                if (ob != other->originBytes.end() && ob->second > most) {
                    most = ob->second;
                    victim = other.get();
                }
            }
            if (!victim) return why;
            warnings.Warn("closed session", Format("SessionService: closed session {0}: its address held more than its "
                                                   "share of the service's state while another needed room",
                                                   victim->name));
            Close(*victim, ShutdownReason::GameClosed);
        }
    }
    // Ends a session for all of its players, closing their links.
    void Close(Session& s, ShutdownReason reason) {
        std::vector<ClientId> ids;
        for (auto& [raw, id] : s.clients) ids.push_back(id);
        for (ClientId id : ids) {
            wire::Writer w(wire::Msg::Disconnect);
            w.I32(static_cast<std::int32_t>(reason));
            w.Str("the session was closed");
            out.Send(id, w.Take());
            Client& member = clients.at(id);
            // Cleared before the link is closed and the session erased: a disconnect reported for
            // this client then finds no session to leave, and no member keeps a pointer to the
            // freed one.
            member.session = nullptr;
            member.player = PlayerRef::None();
            member.lacking.clear();
            out.Close(id);
        }
        EraseSession(s);
    }
    // An object enters the session's books: its state charged to its spawner's origin.
    void Admit(Session& s, const wire::ObjectRecord& rec, std::uint64_t origin) {
        // Makes the object's replica and adds its size to the service, origin and session totals.
        // It reads the record's words, so callers run it before they move the record into
        // `objects`, and an admitted object has to be released exactly once.
        Replica& rep = s.replicas[rec.id.Raw];
        rep.origin = origin;
        rep.bytes = rec.words.size() * sizeof(std::uint32_t);
        stateBytes += rep.bytes;
        if (origin != 0) {
            originBytes[origin] += rep.bytes;
            s.originBytes[origin] += rep.bytes;
        }
        s.stateWords += rec.words.size();
        if (!rec.scene) ++s.prefixObjects[rec.id.Raw >> kIdCounterBits];
        s.spawnOrder.push_back(rec.id.Raw);
    }
    // The reverse of Admit: takes off the stored size and drops entries that reach zero. It leaves
    // `objects` and `spawnOrder` alone, so EraseSession can call it while it walks the objects.
    void Release(Session& s, const wire::ObjectRecord& rec) {
        auto rit = s.replicas.find(rec.id.Raw);
        if (rit != s.replicas.end()) {
            stateBytes -= rit->second.bytes;
            if (rit->second.origin != 0) {
                auto o = originBytes.find(rit->second.origin);
                if (o != originBytes.end() && (o->second -= rit->second.bytes) == 0) originBytes.erase(o);
                auto so = s.originBytes.find(rit->second.origin);
                if (so != s.originBytes.end() && (so->second -= rit->second.bytes) == 0) s.originBytes.erase(so);
            }
            s.replicas.erase(rit);
        }
        s.stateWords -= rec.words.size();
        if (!rec.scene) {
            auto p = s.prefixObjects.find(rec.id.Raw >> kIdCounterBits);
            // With the last object of a departed player's prefix gone, the prefix is free for
            // FreePrefix again and no longer counts against maxDepartedPrefixes.
            if (p != s.prefixObjects.end() && --p->second == 0) {
                std::erase(s.departed, p->first);
                s.prefixObjects.erase(p);
            }
        }
    }
    // Removes an object from the session (its players are told by the caller).
    void EraseObject(Session& s, std::map<std::uint32_t, wire::ObjectRecord>::iterator it) {
        // Copied first, because the key goes with the map entry. Players' lists of lacking objects
        // may still name the id; the flush drops it there when it finds no replica.
        std::uint32_t id = it->first;
        Release(s, it->second);
        s.objects.erase(it);
        std::erase(s.spawnOrder, id);
        for (auto po = s.playerObjects.begin(); po != s.playerObjects.end();)
            po = po->second.Raw == id ? s.playerObjects.erase(po) : std::next(po);
    }
    // Lines of one kind share a budget.
    void Warn(const std::string& text) {
        // Logs a refusal and counts it against the client being handled, whom OnMessage names in
        // `current` around Handle.
        warnings.WarnOfKind("SessionService: " + text);
        Strike(current);
    }
    void Strike(ClientId client) {
        // A link without a budget is closed already or gone. Erasing the budget is what marks it
        // so: OnMessage ignores whatever still arrives, while the client entry and its place in
        // the session stay until OnDisconnect.
        auto it = budgets.find(client);
        if (it == budgets.end() || it->second.OnRefused(clock()) != LinkBudget::Verdict::Disconnect) return;
        budgets.erase(it);
        warnings.Warn("closed client", Format("SessionService: closed client {0}: it kept sending refused messages", client));
        out.Close(client);
    }
    static bool ValidSessionName(const std::string& name, size_t maxBytes) {
        // Allows ASCII from space to tilde. A byte above 0x7F fails whether char is signed or not:
        // it is negative or too large. Newlines fail too, and Key uses them as separators.
        return !name.empty() && name.size() <= maxBytes &&
               std::all_of(name.begin(), name.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; });
    }
    // The smallest prefix no member and no object of the session carries: prefixes of players
    // who left come back, so joins and leaves cannot use a session up.
    std::uint32_t FreePrefix(Session& s) const {
        // With prefixes up to 3 handed out and 2 carried by neither a member nor an object, 2
        // comes back; with all three in use the next is 4. Objects count because a new owner of
        // the prefix could otherwise spawn an id that is still taken. 0 means none is left.
        std::vector<bool> used(s.nextPrefix, false);
        for (auto& [raw, id] : s.clients) {
            auto it = clients.find(id);
            if (it != clients.end() && it->second.prefix < used.size()) used[it->second.prefix] = true;
        }
        for (auto& [prefix, count] : s.prefixObjects)
            if (prefix < used.size()) used[prefix] = true;
        for (std::uint32_t p = 1; p < s.nextPrefix; ++p)
            if (!used[p]) return p;
        return s.nextPrefix <= kMaxPrefix ? s.nextPrefix++ : 0;
    }

    int Tick(const Session& s) const {
        // 2.5 seconds at 60 ticks a second give tick 150. The bounds keep the cast defined: a
        // clock set back gives 0, and 2.0e9 still fits an int.
        double t = (clock() - s.createdAt) * s.tickRate;
        if (t < 0) t = 0;
        if (t > 2.0e9) t = 2.0e9;
        return static_cast<int>(std::floor(t));
    }

    wire::SessionData Data(const Session& s) const {
        wire::SessionData d;
        d.name = s.name;
        d.region = s.region;
        d.visible = s.visible;
        d.open = s.open;
        d.playerCount = s.Count();
        d.maxPlayers = s.maxPlayers;
        d.properties = s.properties;
        return d;
    }

    // Every player now holds the object as the service does.
    void AllHold(Session& s, std::uint32_t id) {
        Replica& rep = s.replicas[id];
        for (PlayerRef p : s.order) rep.SetAcked(p.raw, s.stamp - 1);
    }
    // The stamp of the newest change to part `k` of a large object.
    static std::uint32_t NewestOfPart(const Replica& rep, size_t k) {
        constexpr size_t kBlocks = kPartWords / kBlockWords;
        const size_t from = std::min(k * kBlocks, rep.blockStamps.size());
        const size_t to = std::min(from + kBlocks, rep.blockStamps.size());
        std::uint32_t newest = 0;
        for (size_t b = from; b < to; ++b) newest = std::max(newest, rep.blockStamps[b]);
        return newest;
    }
    // The runs of an object's words that changed after `acked` and are meant for `p` (a gap
    // of one word that takes one byte goes along, a new run costs as much; never a word
    // meant for others).
    static std::vector<wire::StateRun> LackingRuns(const wire::ObjectRecord& rec, const Replica& rep, std::uint32_t acked, PlayerRef p) {
        std::vector<wire::StateRun> runs;
        LackingRuns(rec, rep, acked, p, runs);
        return runs;
    }
    // The same into `runs`, whose runs keep their room (a flush reuses one list for every entry).
    // With the player's `book` of a large object, a part it holds, or was sent within
    // kResendFlushes of `stamp` and unchanged since, is left out, and no run crosses a part.
    // A part that changed since it was sent goes with all it lacks since its acknowledgement,
    // the words of the message in flight too: that message may be lost, and the newer one's
    // acknowledgement stands for both.
    static void LackingRuns(const wire::ObjectRecord& rec, const Replica& rep, std::uint32_t acked, PlayerRef p,
                            std::vector<wire::StateRun>& runs, const Replica::PartBook* book = nullptr, std::uint32_t stamp = 0) {
        size_t count = 0;
        struct Fit {
            std::vector<wire::StateRun>& runs;
            size_t& count;
            ~Fit() { runs.resize(count); }
        } fit{runs, count};
        if (rep.lastStamp <= acked) return;
        const size_t n = std::min(rec.words.size(), rep.stamps.size());
        auto meantFor = [&](size_t w) {
            return rep.audience.empty() || rep.audience[w] == 0 || (p.raw >= 0 && p.raw <= 31 && ((rep.audience[w] >> p.raw) & 1u));
        };
        size_t heldPart = SIZE_MAX;
        std::uint32_t heldStamp = acked;
        auto held = [&](size_t w) {
            if (!book) return acked;
            const size_t k = w / kPartWords;
            if (k != heldPart) {
                heldPart = k;
                heldStamp = std::max(acked, book->acked[k]);
                const std::uint32_t sent = book->sent[k];
                if (stamp - sent < kResendFlushes && NewestOfPart(rep, k) <= sent) heldStamp = std::max(heldStamp, sent);
            }
            return heldStamp;
        };
        auto wanted = [&](size_t w) { return rep.stamps[w] > held(w) && meantFor(w); };
        for (size_t w = 0; w < n;) {
            const size_t block = w / kBlockWords;
            if (w % kBlockWords == 0 && block < rep.blockStamps.size() && rep.blockStamps[block] <= held(w)) {
                w += kBlockWords;
                continue;
            }
            if (!wanted(w)) {
                ++w;
                continue;
            }
            size_t last = w;
            for (size_t i = w + 1; i < n; ++i) {
                if (book && i % kPartWords == 0) break;
                if (wanted(i))
                    last = i;
                else if (i - last > 1 || rec.words[i] >= 0x80 || !meantFor(i))
                    break;
            }
            if (count == runs.size()) runs.emplace_back();
            wire::StateRun& run = runs[count++];
            run.offset = static_cast<std::uint16_t>(w);
            run.words.assign(rec.words.begin() + static_cast<std::ptrdiff_t>(w), rec.words.begin() + static_cast<std::ptrdiff_t>(last + 1));
            w = last + 1;
        }
    }
    // Each player learns the new authority with the words it lacks of the object, so a
    // stream of changes costs what was written in between, not the object each time.
    void BroadcastAuthority(Session& s, const wire::ObjectRecord& r) {
        const Replica& rep = s.replicas[r.id.Raw];
        for (PlayerRef p : s.order) {
            wire::Writer w(wire::Msg::Authority);
            w.Id(r.id);
            w.Player(r.stateAuthority);
            std::uint32_t previous = r.id.Raw;
            wire::PutStateEntry(w, wire::StateEntry{r.id, 0, LackingRuns(r, rep, rep.AckedBy(p.raw), p)}, previous, false);
            SendTo(s, p, w.Take());
        }
        AllHold(s, r.id.Raw);
    }
    // The object's state authority goes to `to`; what its former holder still writes for a
    // while is stale.
    void MoveAuthority(Session& s, wire::ObjectRecord& rec, PlayerRef to) {
        Replica& rep = s.replicas[rec.id.Raw];
        const double now = clock();
        if (now - rep.movedAt >= kStaleWriteSeconds) rep.formerAuthorities = 0;
        rep.formerAuthorities |= Replica::Bit(rec.stateAuthority.raw);
        rep.movedAt = now;
        rec.stateAuthority = to;
        BroadcastAuthority(s, rec);
    }
    void EraseSession(Session& s) {
        active.erase(&s);
        for (auto& [id, rec] : s.objects) Release(s, rec);
        sessions.erase(s.Key());
    }

    // ---- joining ----
    std::string BestRegion() const {
        const RegionInfo* best = nullptr;
        for (const auto& r : options.regions)
            if (!best || r.RegionPing < best->RegionPing) best = &r;
        return best ? engine::AsciiLower(best->RegionCode) : std::string();
    }
    bool KnownRegion(const std::string& region) const {
        return std::any_of(options.regions.begin(), options.regions.end(),
                           [&](const RegionInfo& r) { return engine::AsciiLower(r.RegionCode) == region; });
    }
    std::string NewName() {
        // Draws 32 random hex digits in groups of 8, 4, 4, 4 and 12, and draws again if a session
        // of whatever region or app version has that name.
        static const char* kHex = "0123456789abcdef";
        for (;;) {
            std::string n;
            for (int i = 0; i < 32; ++i) {
                if (i == 8 || i == 12 || i == 16 || i == 20) n += '-';
                n += kHex[names() & 15];
            }
            bool taken = std::any_of(sessions.begin(), sessions.end(), [&](auto& kv) { return kv.second->name == n; });
            if (!taken) return n;
        }
    }

    void OnJoin(Client& c, wire::Reader& r) {
        // The whole message is read up to End before anything is decided, so a malformed join
        // changes nothing. The checks then go from those that need no session to those that depend
        // on the one chosen.
        std::uint16_t version = r.U16();
        std::string appVersion = r.Str();
        std::string region = engine::AsciiLower(r.Str());
        std::string name = r.Str();
        std::uint8_t matchmaking = r.U8();
        bool mayCreate = r.Bool();
        bool createOnly = r.Bool();
        int wanted = r.U16();
        bool open = r.Bool();
        bool visible = r.Bool();
        SessionProperties props = r.Properties();
        int tickRate = r.U16();
        r.End();
        if (version != wire::kProtocolVersion)
            return Refuse(c.id, ShutdownReason::IncompatibleConfiguration,
                          Format(version < wire::kProtocolVersion
                                     ? "the game speaks network protocol {0}, older than the session service's {1}: update the game"
                                     : "the game speaks network protocol {0}, newer than the session service's {1}: update the service",
                                 version, wire::kProtocolVersion));
        if (c.session) return Refuse(c.id, ShutdownReason::AlreadyRunning, "already in a session");
        // Charged before the search for a session, so failed guesses at names cost as much as
        // joins that succeed; running dry is also a refusal against the link.
        if (auto b = budgets.find(c.id); b != budgets.end() && !b->second.AllowJoin(clock())) {
            Strike(c.id);
            return Refuse(c.id, ShutdownReason::ConnectionRefused, "too many join attempts; try again in a second");
        }
        if (region.empty()) region = BestRegion();
        if (!KnownRegion(region))
            return Refuse(c.id, ShutdownReason::InvalidRegion, "unknown region '" + EscapeForLog(region, 16) + "'");
        if (!name.empty() && !ValidSessionName(name, options.maxSessionNameBytes))
            return Refuse(c.id, ShutdownReason::InvalidArguments,
                          Format("a session name is 1 to {0} printable characters", options.maxSessionNameBytes));

        Session* s = nullptr;
        if (name.empty()) {
            for (auto& kv : sessions) {
                Session& cand = *kv.second;
                if (cand.appVersion != appVersion || cand.region != region || !cand.visible || !cand.open ||
                    cand.Count() >= cand.maxPlayers)
                    continue;
                // FillRoom picks the fullest session and the older of equals: of sessions with 3,
                // 5 and 5 players, the earlier one with 5. Other modes pick the oldest that has
                // room.
                bool better = !s;
                if (s) {
                    if (matchmaking == static_cast<std::uint8_t>(MatchmakingMode::FillRoom))
                        better = cand.Count() > s->Count() || (cand.Count() == s->Count() && cand.createdSeq < s->createdSeq);
                    else
                        better = cand.createdSeq < s->createdSeq;
                }
                if (better) s = &cand;
            }
            if (!s && !mayCreate) return Refuse(c.id, ShutdownReason::GameNotFound, "no open public session");
            if (!s) name = NewName();
        } else {
            auto it = sessions.find(appVersion + '\n' + region + '\n' + name);
            if (it != sessions.end() && createOnly) {
                return Refuse(c.id, ShutdownReason::GameIdAlreadyExists, "a session of that name exists");
            } else if (it != sessions.end()) {
                s = it->second.get();
                if (!s->open) return Refuse(c.id, ShutdownReason::GameClosed, "the session is closed");
                if (s->Count() >= s->maxPlayers) return Refuse(c.id, ShutdownReason::GameIsFull, "the session is full");
            } else if (!mayCreate && !createOnly) {
                return Refuse(c.id, ShutdownReason::GameNotFound, "no session of that name");
            }
        }
        if (!s) {
            if (sessions.size() >= options.maxSessions)
                return Refuse(c.id, ShutdownReason::MaxPlayersReached, "the service holds its most sessions");
            auto created = std::make_unique<Session>();
            created->appVersion = appVersion;
            created->region = region;
            created->name = name;
            created->open = open;
            created->visible = visible;
            created->maxPlayers = wanted <= 0 ? options.maxPlayers : std::clamp(wanted, 1, options.maxPlayers);
            created->properties = std::move(props);
            created->tickRate = tickRate >= 1 && tickRate <= 1000 ? tickRate : 60;
            created->createdAt = clock();
            created->createdSeq = ++sessionSeq;
            s = created.get();
            sessions[s->Key()] = std::move(created);
        }
        // Neither this check nor the next can fail for a session just created: its prefix is 1 and
        // its state 0 bytes, so no session is left without players.
        std::uint32_t prefix = FreePrefix(*s);
        if (prefix == 0) return Refuse(c.id, ShutdownReason::GameIsFull, "the session has used up its players");
        const double joinBytes = static_cast<double>(s->stateWords * sizeof(std::uint32_t) + s->objects.size() * kRecordOverheadBytes);
        if (auto b = budgets.find(c.id); b != budgets.end() && !b->second.AllowJoinState(clock(), joinBytes)) {
            Strike(c.id);
            return Refuse(c.id, ShutdownReason::ConnectionRefused, "joined too much session state of late; try again in a few seconds");
        }

        PlayerRef player;
        // The lowest free number, so numbers of players who left are used again, and what is kept
        // by raw player has to be reset for the newcomer. The session has room by now, so one is
        // free.
        for (int i = 1; i <= s->maxPlayers; ++i)
            if (!s->clients.count(i)) {
                player = PlayerRef::FromRaw(i);
                break;
            }
        c.session = s;
        c.player = player;
        c.prefix = prefix;
        s->order.push_back(player);
        s->clients[player.raw] = c.id;
        if (!s->master.IsRealPlayer()) s->master = player;

        // The newcomer gets the roster and the counts first, then the objects, and only then do
        // the others hear of it. It already stands in `order` here, so the list includes it.
        wire::Writer w(wire::Msg::Joined);
        w.Player(player);
        w.U32(c.prefix);
        w.I32(Tick(*s));
        w.U16(static_cast<std::uint16_t>(s->tickRate));
        wire::Put(w, Data(*s));
        w.Player(s->master);
        w.U16(static_cast<std::uint16_t>(s->order.size()));
        for (PlayerRef p : s->order) w.Player(p);
        w.Bool(s->sceneRegistered);
        w.U32(static_cast<std::uint32_t>(s->objects.size()));
        w.U16(static_cast<std::uint16_t>(s->playerObjects.size()));
        for (auto& [p, id] : s->playerObjects) {
            w.Player(PlayerRef::FromRaw(p));
            w.Id(id);
        }
        out.Send(c.id, w.Take());
        SendJoinObjects(*s, c.id, player);

        wire::Writer joined(wire::Msg::PlayerJoined);
        joined.Player(player);
        joined.U16(static_cast<std::uint16_t>(s->Count()));
        Broadcast(*s, joined.Take(), player);
    }

    // The session's objects for a joiner, in pieces that each fit a datagram (a larger
    // object goes alone); the joiner holds them as they are now.
    void SendJoinObjects(Session& s, ClientId to, PlayerRef player) {
        std::vector<std::uint8_t> records;
        std::uint16_t count = 0;
        // The record count comes ahead of the records but is known only once the piece is full, so
        // the header is written last and the records are appended to it.
        auto emit = [&] {
            if (count == 0) return;
            wire::Writer w(wire::Msg::JoinObjects);
            w.U16(count);
            std::vector<std::uint8_t> bytes = w.Take();
            bytes.insert(bytes.end(), records.begin(), records.end());
            out.Send(to, std::move(bytes));
            records.clear();
            count = 0;
        };
        for (std::uint32_t id : s.spawnOrder) {
            // Written on its own to learn its size; the first byte, the message kind, is left out
            // when the record joins the piece. The 2 added to the size is the count field.
            wire::Writer one(wire::Msg::JoinObjects);
            wire::Put(one, s.objects.at(id));
            std::vector<std::uint8_t> bytes = one.Take();
            if (count > 0 && (records.size() + bytes.size() + 2 > wire::kStateBudget || count == 0xFFFF)) emit();
            records.insert(records.end(), bytes.begin() + 1, bytes.end());
            ++count;
            // The joiner may have the number of a player who left, so what that one acknowledged
            // is overwritten.
            s.replicas[id].SetAcked(player.raw, s.stamp - 1);
            s.replicas[id].ForgetParts(player.raw);
        }
        emit();
    }

    // ---- leaving ----
    void RemovePlayer(Client& c) {
        Session* s = c.session;
        if (!s) return;
        PlayerRef leaving = c.player;
        c.session = nullptr;
        c.player = PlayerRef::None();
        ForgetLacking(*s, c, leaving);
        s->clients.erase(leaving.raw);
        voiceGroups.erase(c.id);
        std::erase(s->order, leaving);
        s->playerObjects.erase(leaving.raw);
        std::erase_if(s->leftAt, [&](const auto& e) { return clock() - e.second >= kStaleWriteSeconds; });
        s->leftAt[leaving.raw] = clock();
        if (s->order.empty()) {
            EraseSession(*s);
            return;
        }
        // Who left comes first: a peer given the master's role or its objects already knows
        // who is still here, however late the rest of these messages reach it.
        wire::Writer left(wire::Msg::PlayerLeft);
        left.Player(leaving);
        left.U16(static_cast<std::uint16_t>(s->Count()));
        Broadcast(*s, left.Take());
        bool masterChanged = s->master == leaving;
        if (masterChanged) {
            s->master = s->order.front();
            wire::Writer w(wire::Msg::MasterChanged);
            w.Player(s->master);
            Broadcast(*s, w.Take());
        }
        // The prefix stays taken while objects of it stay; past the bound on such prefixes the
        // leaving player's objects go with it.
        bool leavesObjects = false;
        for (auto it = s->objects.lower_bound(c.prefix << kIdCounterBits);
             !leavesObjects && it != s->objects.end() && (it->first >> kIdCounterBits) == c.prefix; ++it)
            leavesObjects = !it->second.scene &&
                            !(it->second.stateAuthority == leaving && (it->second.flags & wire::kDestroyWhenStateAuthorityLeaves));
        const bool takesAlong = leavesObjects && s->departed.size() >= options.maxDepartedPrefixes;
        if (takesAlong)
            warnings.Warn("departed prefixes",
                          Format("SessionService: session '{0}' holds the objects of {1} players who left; the objects of {2} go with it",
                                 EscapeForLog(s->name, 64), s->departed.size(), leaving.ToString()));
        else if (leavesObjects)
            s->departed.push_back(c.prefix);
        for (std::uint32_t id : std::vector<std::uint32_t>(s->spawnOrder)) {
            auto it = s->objects.find(id);
            if (it == s->objects.end()) continue;
            wire::ObjectRecord& rec = it->second;
            const bool ofPrefix = !rec.scene && (id >> kIdCounterBits) == c.prefix;
            if (rec.stateAuthority == leaving || (takesAlong && ofPrefix)) {
                if ((rec.flags & wire::kDestroyWhenStateAuthorityLeaves) || (takesAlong && ofPrefix)) {
                    wire::Writer w(wire::Msg::Despawned);
                    w.Id(rec.id);
                    EraseObject(*s, it);
                    Broadcast(*s, w.Take());
                    continue;
                }
                rec.stateAuthority = (rec.flags & wire::kMasterClientObject) ? s->master : PlayerRef::None();
                BroadcastAuthority(*s, rec);
            } else if (masterChanged && (rec.flags & wire::kMasterClientObject) && !s->Has(rec.stateAuthority)) {
                rec.stateAuthority = s->master;
                BroadcastAuthority(*s, rec);
            }
            if (rec.inputAuthority == leaving) {
                rec.inputAuthority = PlayerRef::None();
                wire::Writer w(wire::Msg::InputAuthority);
                w.Id(rec.id);
                w.Player(PlayerRef::None());
                Broadcast(*s, w.Take());
            }
        }
    }

    // ---- the session's state ----
    void OnSessionFlags(Client& c, wire::Reader& r) {
        std::uint8_t which = r.U8();
        bool visible = r.Bool();
        bool open = r.Bool();
        r.End();
        Session& s = *c.session;
        if (c.player != s.master) return Warn(Format("refused a session change from {0}, who is not the master client", c.player.ToString()));
        // `which` says which flags the message means: 2 sets `open` alone and leaves `visible` as
        // it was.
        if (which & 1) s.visible = visible;
        if (which & 2) s.open = open;
        BroadcastSession(s, c.player);
    }
    void OnSessionProperties(Client& c, wire::Reader& r) {
        SessionProperties props = r.Properties();
        r.End();
        Session& s = *c.session;
        if (c.player != s.master) return Warn(Format("refused a session change from {0}, who is not the master client", c.player.ToString()));
        for (auto& [k, v] : props) s.properties[k] = v;
        if (s.properties.size() > wire::kMaxProperties) {
            Warn("a session holds at most 64 properties; the newest were dropped");
            while (s.properties.size() > wire::kMaxProperties) s.properties.erase(std::prev(s.properties.end()));
        }
        BroadcastSession(s, c.player);
    }
    void BroadcastSession(Session& s, PlayerRef except) {
        wire::Writer w(wire::Msg::SessionUpdate);
        wire::Put(w, Data(s));
        Broadcast(s, w.Take(), except);
    }

    void OnSetMaster(Client& c, wire::Reader& r) {
        PlayerRef p = r.Player();
        r.End();
        Session& s = *c.session;
        if (c.player != s.master) return Warn(Format("refused SetMasterClient from {0}, who is not the master client", c.player.ToString()));
        if (!s.Has(p)) {
            if (auto left = s.leftAt.find(p.raw); left != s.leftAt.end() && clock() - left->second < kStaleWriteSeconds) {
                // Expected when players leave together: a note, and the master keeps its role.
                warnings.Write(LogType::Log, "hand-over to a departed player",
                               Format("SessionService: ignored SetMasterClient({0}) from {1}: that player has just left",
                                      p.ToString(), c.player.ToString()));
                return;
            }
            return Warn(Format("refused SetMasterClient({0}): not in the session", p.ToString()));
        }
        if (p == s.master) return;
        s.master = p;
        wire::Writer w(wire::Msg::MasterChanged);
        w.Player(p);
        Broadcast(s, w.Take());
        for (std::uint32_t id : s.spawnOrder) {
            wire::ObjectRecord& rec = s.objects.at(id);
            if ((rec.flags & wire::kMasterClientObject) && rec.stateAuthority != p) MoveAuthority(s, rec, p);
        }
    }

    // ---- objects ----
    bool CheckWords(const wire::ObjectRecord& rec, Client& c) {
        // A run's offset has 16 bits, so words past that could not be addressed.
        if (rec.words.size() > 0xFFFF) {
            Warn(Format("refused {0} from {1}: too much state", rec.id.ToString(), c.player.ToString()));
            return false;
        }
        return true;
    }

    void OnSpawn(Client& c, wire::Reader& r) {
        wire::ObjectRecord rec = wire::GetObjectRecord(r);
        r.End();
        Session& s = *c.session;
        // The id is chosen by the spawner, so it must carry the prefix given at the join and a
        // counter other than 0: for prefix 3, 3145729 to 4194303. Players thus cannot collide with
        // one another's ids.
        std::uint32_t prefix = rec.id.Raw >> kIdCounterBits;
        if (rec.scene || prefix != c.prefix || (rec.id.Raw & ((1u << kIdCounterBits) - 1)) == 0)
            return Warn(Format("refused a spawn of {0} from {1}: the id is not one of its ids", rec.id.ToString(), c.player.ToString()));
        if (s.objects.count(rec.id.Raw))
            return Warn(Format("refused a second spawn of {0} from {1}", rec.id.ToString(), c.player.ToString()));
        if (!rec.prefab.IsValid()) return Warn(Format("refused a spawn of {0}: no prefab", rec.id.ToString()));
        if (s.objects.size() >= options.maxObjectsPerSession)
            return Warn(Format("refused a spawn of {0}: the session holds its most objects", rec.id.ToString()));
        if (const char* why = StateRefusalMakingRoom(s, c, rec.words.size()))
            return Warn(Format("refused a spawn of {0}: {1}", rec.id.ToString(), why));
        if (!CheckWords(rec, c)) return;
        rec.stateAuthority = c.player;
        if (!rec.inputAuthority.IsNone() && !s.Has(rec.inputAuthority)) rec.inputAuthority = PlayerRef::None();
        // The message and the charge both read the record, so they come before it is moved into
        // the map.
        wire::Writer w(wire::Msg::Spawned);
        wire::Put(w, rec);
        Admit(s, rec, c.origin);
        std::uint32_t id = rec.id.Raw;
        s.objects[id] = std::move(rec);
        Broadcast(s, w.Take(), c.player);
        AllHold(s, id);
    }

    void OnDespawn(Client& c, wire::Reader& r) {
        NetworkId id = r.Id();
        r.End();
        Session& s = *c.session;
        auto it = s.objects.find(id.Raw);
        if (it == s.objects.end()) return Warn(Format("refused a despawn of unknown object {0} from {1}", id.ToString(), c.player.ToString()));
        if (it->second.stateAuthority != c.player)
            return Warn(Format("refused a despawn of {0} from {1}, who has no state authority over it", id.ToString(), c.player.ToString()));
        EraseObject(s, it);
        wire::Writer w(wire::Msg::Despawned);
        w.Id(id);
        Broadcast(s, w.Take(), c.player);
    }

    void OnRegisterScene(Client& c, wire::Reader& r) {
        std::uint32_t count = r.U32();
        // A record takes at least one byte, so a count beyond the bytes left is false; checking
        // here stops the loop from growing a list for it.
        if (count > r.Remaining()) throw wire::MalformedMessage("object count beyond the message");
        std::vector<wire::ObjectRecord> records;
        for (std::uint32_t i = 0; i < count; ++i) records.push_back(wire::GetObjectRecord(r));
        r.End();
        Session& s = *c.session;
        if (s.sceneRegistered) {
            // This peer attached the scene objects on its own; send it the session's.
            SendSceneObjects(s, c.player);
            return;
        }
        if (c.player != s.master)
            return Warn(Format("refused the scene objects of {0}, who is not the master client", c.player.ToString()));
        // The records are checked before the first one is admitted, so a refusal here leaves the
        // session as it was. Scene ids lie below 1048576, the range of prefix 0.
        for (const auto& rec : records) {
            if (!rec.scene || rec.id.Raw >= (1u << kIdCounterBits) || s.objects.count(rec.id.Raw) || !CheckWords(rec, c))
                return Warn(Format("refused the scene objects of {0}: {1} is not a scene object id", c.player.ToString(), rec.id.ToString()));
        }
        if (s.objects.size() + records.size() > options.maxObjectsPerSession)
            return Warn("refused the scene objects: the session would hold too many objects");
        size_t words = 0;
        for (auto& rec : records) words += rec.words.size();
        if (const char* why = StateRefusalMakingRoom(s, c, words)) return Warn(Format("refused the scene objects: {0}", why));
        for (auto& rec : records) {
            rec.stateAuthority = c.player;
            if (!rec.inputAuthority.IsNone() && !s.Has(rec.inputAuthority)) rec.inputAuthority = PlayerRef::None();
            // Admit creates the replica that the next line marks and reads the words that the line
            // after moves away. Only the sender is marked here; the others are when
            // SendSceneObjects reaches them.
            Admit(s, rec, c.origin);
            s.replicas[rec.id.Raw].SetAcked(c.player.raw, s.stamp - 1);
            s.objects[rec.id.Raw] = std::move(rec);
        }
        s.sceneRegistered = true;
        for (PlayerRef p : s.order)
            if (p != c.player) SendSceneObjects(s, p);
    }
    void SendSceneObjects(Session& s, PlayerRef to) {
        wire::Writer w(wire::Msg::SceneObjects);
        std::vector<const wire::ObjectRecord*> scene;
        for (std::uint32_t id : s.spawnOrder)
            if (s.objects.at(id).scene) scene.push_back(&s.objects.at(id));
        w.U32(static_cast<std::uint32_t>(scene.size()));
        for (auto* rec : scene) {
            wire::Put(w, *rec);
            s.replicas[rec->id.Raw].SetAcked(to.raw, s.stamp - 1);
            s.replicas[rec->id.Raw].ForgetParts(to.raw);
        }
        SendTo(s, to, w.Take());
    }

    // A peer's state: written into the cache, each changed word stamped with the coming
    // flush, which sends every other player what changed since it last acknowledged.
    void OnState(Client& c, wire::Reader& r) {
        wire::StateHeader header = wire::GetStateHeader(r);
        // Read into entries kept from earlier messages, so their vectors keep their room.
        std::vector<wire::StateEntry>& read = stateEntries;
        size_t count = 0;
        std::uint32_t previous = 0;
        while (r.Remaining() > 0) {
            if (count == read.size()) read.emplace_back();
            wire::GetStateEntry(r, previous, true, read[count++]);
        }
        r.End();
        const std::span<const wire::StateEntry> entries(read.data(), count);
        Session& s = *c.session;
        if (!c.acks.Accept(header.seq, !entries.empty())) return; // older than what was applied
        if (header.ack > c.newestAck) {
            c.newestAck = header.ack;
            c.unackedBytes = 0;
        }
        c.acks.OnAck(
            header.ack, header.ackMask,
            [&](std::uint32_t id, std::uint32_t stamp) {
                auto it = s.replicas.find(id);
                if (it != s.replicas.end() && it->second.AckedBy(c.player.raw) < stamp) it->second.SetAcked(c.player.raw, stamp);
            },
            [&](std::uint32_t id, std::uint32_t first, std::uint32_t last, std::uint32_t stamp) {
                auto it = s.replicas.find(id);
                auto oit = s.objects.find(id);
                if (it != s.replicas.end() && oit != s.objects.end())
                    it->second.PartsAcked(c.player.raw, oit->second.words.size(), first, last, stamp);
            });
        for (const auto& e : entries) {
            auto it = s.objects.find(e.id.Raw);
            if (it == s.objects.end()) {
                Warn(Format("refused state for unknown object {0} from {1}", e.id.ToString(), c.player.ToString()));
                continue;
            }
            wire::ObjectRecord& rec = it->second;
            if (rec.stateAuthority != c.player) {
                if (const Replica& rep = s.replicas[e.id.Raw];
                    (rep.formerAuthorities & Replica::Bit(c.player.raw)) && clock() - rep.movedAt < kStaleWriteSeconds) {
                    // Expected on every hand-over (the writer has not heard of it yet): a note, not a warning.
                    warnings.Write(LogType::Log, "stale state write",
                                   Format("SessionService: dropped a stale state write to {0} from {1}: its authority moved to {2}",
                                          e.id.ToString(), c.player.ToString(), rec.stateAuthority.ToString()));
                    continue;
                }
                Warn(Format("refused a state write to {0} from {1}, who has no state authority over it", e.id.ToString(),
                            c.player.ToString()));
                continue;
            }
            bool fits = std::all_of(e.runs.begin(), e.runs.end(), [&](const wire::StateRun& run) {
                return static_cast<size_t>(run.offset) + run.words.size() <= rec.words.size();
            });
            if (!fits) {
                Warn(Format("refused state for {0} from {1}: it does not fit the object", e.id.ToString(), c.player.ToString()));
                continue;
            }
            Replica& rep = s.replicas[e.id.Raw];
            if (rep.stamps.size() != rec.words.size()) {
                rep.stamps.resize(rec.words.size(), 0u);
                rep.blockStamps.resize((rec.words.size() + kBlockWords - 1) / kBlockWords, 0u);
            }
            if (e.audience != 0 && rep.audience.size() != rec.words.size()) rep.audience.resize(rec.words.size(), 0u);
            bool changed = false;
            for (const auto& run : e.runs)
                for (size_t k = 0; k < run.words.size(); ++k) {
                    size_t w = run.offset + k;
                    if (!rep.audience.empty()) rep.audience[w] = e.audience;
                    if (rec.words[w] == run.words[k]) continue;
                    rec.words[w] = run.words[k];
                    rep.stamps[w] = s.stamp;
                    rep.blockStamps[w / kBlockWords] = s.stamp;
                    rep.lastStamp = s.stamp;
                    changed = true;
                }
            if (changed)
                for (auto& [raw, id] : s.clients)
                    if (raw != c.player.raw && !(rep.lacking & Replica::Bit(raw))) {
                        rep.lacking |= Replica::Bit(raw);
                        auto& lists = clients.at(id).lacking;
                        const size_t writer = static_cast<size_t>(std::max(0, c.player.raw));
                        if (lists.size() <= writer) lists.resize(writer + 1);
                        lists[writer].push_back(e.id.Raw);
                    }
        }
        active.insert(&s);
    }

    // Each player's state of the session's tick, when the tick moved on by the state
    // interval: one message (or a few, each under the datagram budget) of what changed
    // since the player's acknowledgement, and the acknowledgement of what it sent.
    void Flush() {
        // Collected and erased after the loop, since erasing from the set while walking it would
        // invalidate the iterator.
        std::vector<Session*> idle;
        for (Session* s : active) {
            // With an interval of 2, ticks 6 and 7 both give 3, so the session is served once for
            // them and again from tick 8.
            int tick = Tick(*s) / std::max(1, options.stateIntervalTicks);
            if (tick <= s->flushedTick) continue;
            s->flushedTick = tick;
            bool pending = false;
            // `|=` and not `||`, which would stop calling FlushTo after the first player with
            // something pending.
            for (PlayerRef p : s->order) pending |= FlushTo(*s, p);
            ++s->stamp;
            if (!pending) idle.push_back(s);
        }
        for (Session* s : idle) active.erase(s);
    }

    // Whether a part sent to the player within kResendFlushes waits for its acknowledgement.
    static bool InFlight(const Replica::PartBook& book, std::uint32_t stamp) {
        for (size_t k = 0; k < book.sent.size(); ++k)
            if (book.sent[k] > book.acked[k] && stamp - book.sent[k] < kResendFlushes) return true;
        return false;
    }
    // A player leaving its session: its list goes, and its bits with it.
    void ForgetLacking(Session& s, Client& c, PlayerRef player) {
        // Without clearing the bit, the next player given this number would pass for listed
        // already and would not be sent the object's changes.
        const std::uint32_t bit = Replica::Bit(player.raw);
        for (const auto& ids : c.lacking)
            for (std::uint32_t id : ids)
                if (auto rit = s.replicas.find(id); rit != s.replicas.end()) rit->second.lacking &= ~bit;
        c.lacking.clear();
    }

    // True while the player has something unacknowledged or was sent an acknowledgement.
    // Only the objects that changed since the player held them are looked at; past its
    // window of unacknowledged bytes a player is sent one message a second.
    bool FlushTo(Session& s, PlayerRef p) {
        auto cit = s.clients.find(p.raw);
        if (cit == s.clients.end()) return false;
        Client& c = clients.at(cit->second);
        wire::Writer message(wire::Msg::StateRelay);
        bool open = false;
        std::uint32_t previous = 0;
        bool carries = false;
        int sent = 0;
        bool pending = false;
        int most = kMaxStateMessagesPerFlush;
        // The one message a second lets the window open again: a player sent nothing would have
        // nothing to acknowledge, and unackedBytes would stay where it is.
        if (c.unackedBytes >= options.stateWindowBytes) {
            const double now = clock();
            most = now - c.probedAt >= 1.0 ? 1 : 0;
            if (most) c.probedAt = now;
        }
        auto emit = [&] {
            if (!open) return;
            std::vector<std::uint8_t> bytes = message.Take();
            if (carries) c.unackedBytes += bytes.size();
            out.Send(c.id, std::move(bytes));
            open = false;
            carries = false;
            c.acks.AckSent();
            ++sent;
        };
        auto begin = [&] {
            message = wire::Writer(wire::Msg::StateRelay);
            message.Reserve(kStateMessageReserve);
            open = true;
            // The message is tied to the flush's stamp, so its acknowledgement later tells as of
            // which flush its objects are held.
            wire::Put(message, wire::StateHeader{c.acks.Begin(s.stamp), c.acks.Ack(), c.acks.AckMask()});
            previous = 0;
        };
        // Each writer's objects wait on a list of their own and the lists take turns, entry by
        // entry, from a writer that changes every flush; an object sent goes to the back of its
        // list. So every object is served within a bound of flushes set by its own writer's
        // lists, whatever the others write or however often.
        const std::uint32_t bit = Replica::Bit(p.raw);
        // What becomes of the id at the front of a list: Dropped takes it off, Sent moves it to
        // the back, More leaves it in front for the list's next turn, and Held ends the flush for
        // this player because no further message may go out.
        enum class Served { Dropped, Sent, More, Held };
        // A large object's lacking runs (in flushEntry): one message of whole parts, recorded for
        // its acknowledgement; More while parts are left, which go after the other writers' turns.
        auto serveParts = [&](std::uint32_t id, Replica::PartBook& book) {
            const std::vector<wire::StateRun>& all = flushEntry.runs;
            wire::StateEntry& part = partEntry;
            part.id = flushEntry.id;
            size_t r = 0;
            while (r < all.size()) {
                if (sent >= most) return Served::Held;
                if (!open) begin();
                // The entry is encoded again from its start for each part added. If the part
                // pushes the message over kStateBudget, it is taken out and the entry without it
                // is written back. `previous` must be put back along with the bytes, or the next
                // entry would be encoded against one that is not there.
                const size_t entryStart = message.Size();
                const std::uint32_t previousAtStart = previous;
                part.runs.clear();
                size_t q = r;
                while (q < all.size()) {
                    const size_t k = all[q].offset / kPartWords;
                    size_t end = q;
                    while (end < all.size() && all[end].offset / kPartWords == k) ++end;
                    part.runs.insert(part.runs.end(), all.begin() + static_cast<std::ptrdiff_t>(q), all.begin() + static_cast<std::ptrdiff_t>(end));
                    message.Truncate(entryStart);
                    previous = previousAtStart;
                    wire::PutStateEntry(message, part, previous, false);
                    // A part that would be alone in the message goes even when it is over the
                    // budget, as no later message could hold it better.
                    if (message.Size() > wire::kStateBudget && (carries || q > r)) {
                        part.runs.resize(part.runs.size() - (end - q));
                        message.Truncate(entryStart);
                        previous = previousAtStart;
                        if (!part.runs.empty()) wire::PutStateEntry(message, part, previous, false);
                        break;
                    }
                    q = end;
                }
                if (q == r) {
                    // The message is full of others: it goes, and the parts start the next.
                    emit();
                    continue;
                }
                carries = true;
                // Recording the part as sent in this flush is also what moves More along: on the
                // list's next turn LackingRuns leaves it out and starts with the parts still due.
                for (size_t i = r; i < q;) {
                    const std::uint32_t k = static_cast<std::uint32_t>(all[i].offset / kPartWords);
                    while (i < q && all[i].offset / kPartWords == k) ++i;
                    c.acks.CarriedParts(id, k, k);
                    book.sent[k] = s.stamp;
                }
                return q < all.size() ? Served::More : Served::Sent;
            }
            return Served::Sent;
        };
        auto serve = [&](std::uint32_t id) {
            auto rit = s.replicas.find(id);
            if (rit == s.replicas.end() || !(rit->second.lacking & bit)) return Served::Dropped; // gone, or listed anew
            Replica& rep = rit->second;
            auto oit = s.objects.find(id);
            // The holder of the authority has the newest words itself, and a player that has
            // acknowledged the last change lacks nothing.
            if (oit == s.objects.end() || oit->second.stateAuthority == p || rep.lastStamp <= rep.AckedBy(p.raw)) {
                rep.lacking &= ~bit;
                return Served::Dropped;
            }
            pending = true;
            if (sent >= most) return Served::Held;
            const wire::ObjectRecord& rec = oit->second;
            wire::StateEntry& e = flushEntry;
            e.id = rec.id;
            Replica::PartBook* book = rep.Book(p.raw, rec.words.size());
            LackingRuns(rec, rep, rep.AckedBy(p.raw), p, e.runs, book, s.stamp);
            if (e.runs.empty()) {
                // What it lacks is on its way; or what changed was meant for others.
                if (book && InFlight(*book, s.stamp)) return Served::Sent;
                // No words to send and none under way, so the object leaves the list until another
                // write puts it back.
                rep.lacking &= ~bit;
                return Served::Dropped;
            }
            if (book) return serveParts(id, *book);
            if (!open) begin();
            size_t before = message.Size();
            std::uint32_t previousBefore = previous;
            wire::PutStateEntry(message, e, previous, false);
            // The entry was written to learn its size: over the budget it is cut off again, the
            // message goes without it and it starts the next. An entry that comes first stays
            // whatever its size, or it could not be sent at all.
            if (carries && message.Size() > wire::kStateBudget) {
                message.Truncate(before);
                previous = previousBefore;
                emit();
                if (sent >= most) return Served::Held;
                begin();
                wire::PutStateEntry(message, e, previous, false);
            }
            carries = true;
            c.acks.Carried(id);
            return Served::Sent;
        };
        const size_t lists = c.lacking.size();
        flushCursors.assign(lists, 0);
        if (flushSent.size() < lists) flushSent.resize(lists);
        for (size_t i = 0; i < lists; ++i) flushSent[i].clear();
        // The starting list moves on by one with each flush: with 3 lists, turn 4 starts at list
        // 1. A flush that runs out of messages so does not favour the same writer each time.
        const size_t first = lists == 0 ? 0 : c.turn++ % lists;
        for (bool held = false, more = true; more && !held;) {
            more = false;
            for (size_t k = 0; k < lists && !held; ++k) {
                const size_t i = (first + k) % lists;
                std::vector<std::uint32_t>& ids = c.lacking[i];
                size_t& at = flushCursors[i];
                if (at >= ids.size()) continue;
                more = true;
                switch (serve(ids[at])) {
                case Served::Dropped: ++at; break;
                case Served::Sent: flushSent[i].push_back(ids[at++]); break;
                case Served::More: break;
                case Served::Held: held = true; break;
                }
            }
        }
        // Takes off what the cursor passed and puts the sent ids at the back. If 7 was sent, 9
        // dropped and 12 held, the list 7, 9, 12 becomes 12, 7. Ids that were sent stay listed
        // until they are acknowledged, which is how a lost message is made good.
        for (size_t i = 0; i < lists; ++i) {
            std::vector<std::uint32_t>& ids = c.lacking[i];
            ids.erase(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(flushCursors[i]));
            ids.insert(ids.end(), flushSent[i].begin(), flushSent[i].end());
        }
        if (carries) emit();
        open = false;
        // A player that sent state but is owed none still gets a message with just the header,
        // even past its window, to acknowledge what it sent.
        if (sent == 0 && c.acks.AckDue()) {
            begin();
            emit();
            pending = true;
        }
        return pending;
    }

    void OnRequestAuthority(Client& c, wire::Reader& r) {
        NetworkId id = r.Id();
        r.End();
        Session& s = *c.session;
        auto it = s.objects.find(id.Raw);
        if (it == s.objects.end()) return Warn(Format("refused an authority request for unknown object {0}", id.ToString()));
        wire::ObjectRecord& rec = it->second;
        if (rec.stateAuthority == c.player) return;
        bool free = !rec.stateAuthority.IsRealPlayer() || !s.Has(rec.stateAuthority);
        // Refusing is an ordinary answer here, with the present holder named, and does not count
        // against the link.
        if (!free && !(rec.flags & wire::kAllowStateAuthorityOverride)) {
            wire::Writer w(wire::Msg::AuthorityRefused);
            w.Id(id);
            w.Player(rec.stateAuthority);
            SendTo(s, c.player, w.Take());
            return;
        }
        MoveAuthority(s, rec, c.player);
    }

    void OnReleaseAuthority(Client& c, wire::Reader& r) {
        NetworkId id = r.Id();
        r.End();
        Session& s = *c.session;
        auto it = s.objects.find(id.Raw);
        if (it == s.objects.end()) return Warn(Format("refused an authority release of unknown object {0}", id.ToString()));
        if (it->second.stateAuthority != c.player)
            return Warn(Format("refused an authority release of {0} from {1}, who does not hold it", id.ToString(), c.player.ToString()));
        // The object stays in the session without a holder; the members learn it, and the
        // releaser's late writes count as stale for a while.
        MoveAuthority(s, it->second, PlayerRef::None());
    }

    void OnSetInputAuthority(Client& c, wire::Reader& r) {
        NetworkId id = r.Id();
        PlayerRef p = r.Player();
        r.End();
        Session& s = *c.session;
        auto it = s.objects.find(id.Raw);
        if (it == s.objects.end()) return Warn(Format("refused an input authority change of unknown object {0}", id.ToString()));
        if (it->second.stateAuthority != c.player)
            return Warn(Format("refused an input authority change of {0} from {1}, who has no state authority over it",
                               id.ToString(), c.player.ToString()));
        // No player is a valid choice and takes the input authority away.
        if (!p.IsNone() && !s.Has(p)) return Warn(Format("refused an input authority change to {0}: not in the session", p.ToString()));
        it->second.inputAuthority = p;
        wire::Writer w(wire::Msg::InputAuthority);
        w.Id(id);
        w.Player(p);
        Broadcast(s, w.Take(), c.player);
    }

    void OnRpc(Client& c, wire::Reader& r) {
        NetworkId id = r.Id();
        std::uint16_t behaviour = r.U16();
        std::uint16_t rpc = r.U16();
        std::uint8_t address = r.U8();
        PlayerRef target = r.Player();
        std::int32_t tick = r.I32();
        std::vector<std::uint32_t> payload = r.Words(kMaxRpcPayloadWords);
        r.End();
        Session& s = *c.session;
        // A player address goes alone; roles may combine.
        const bool toPlayer = (address & wire::kToPlayer) != 0;
        const std::uint8_t roles = wire::kToStateAuthority | wire::kToInputAuthority | wire::kToProxies;
        if ((address & ~(roles | wire::kToPlayer)) || (toPlayer && (address & roles)) || address == 0)
            return Warn(Format("refused an RPC from {0} with the unknown address {1}", c.player.ToString(), static_cast<int>(address)));
        auto it = s.objects.find(id.Raw);
        if (it == s.objects.end()) return Warn(Format("refused an RPC for unknown object {0} from {1}", id.ToString(), c.player.ToString()));
        const wire::ObjectRecord& rec = it->second;
        std::vector<PlayerRef> to;
        auto add = [&](PlayerRef p) {
            // Sees to it that nobody gets the RPC twice when roles overlap, as when a proxy is
            // also the input authority, and that the sender does not get its own back.
            if (p.IsRealPlayer() && p != c.player && s.Has(p) && std::find(to.begin(), to.end(), p) == to.end()) to.push_back(p);
        };
        if (address & wire::kToPlayer) {
            if (!s.Has(target)) return Warn(Format("dropped an RPC from {0} to {1}, who is not in the session", c.player.ToString(), target.ToString()));
            add(target);
        } else {
            if (address & wire::kToProxies)
                for (PlayerRef p : s.order) add(p);
            if (address & wire::kToStateAuthority) add(rec.stateAuthority);
            if (address & wire::kToInputAuthority) add(rec.inputAuthority);
        }
        if (to.empty()) return;
        wire::Writer w(wire::Msg::RpcRelay);
        w.Id(id);
        w.U16(behaviour);
        w.U16(rpc);
        w.U8(address);
        w.Player(c.player); // the true sender, whatever the message claims
        w.I32(tick);
        w.Words(payload);
        auto bytes = w.Take();
        for (PlayerRef p : to) SendTo(s, p, bytes);
    }

    void OnPlayerObject(Client& c, wire::Reader& r) {
        NetworkId id = r.Id();
        r.End();
        Session& s = *c.session;
        // An invalid id is a request to clear the player's object; a valid one has to exist and be
        // under the sender's state or input authority.
        auto obj = id.IsValid() ? s.objects.find(id.Raw) : s.objects.end();
        if (id.IsValid() && obj == s.objects.end())
            return Warn(Format("refused a player object {0} from {1}: no such object", id.ToString(), c.player.ToString()));
        if (obj != s.objects.end() && obj->second.stateAuthority != c.player && obj->second.inputAuthority != c.player)
            return Warn(Format("refused a player object {0} from {1}, who has no authority over it", id.ToString(),
                               c.player.ToString()));
        if (id.IsValid())
            s.playerObjects[c.player.raw] = id;
        else
            s.playerObjects.erase(c.player.raw);
        wire::Writer w(wire::Msg::PlayerObject);
        w.Player(c.player);
        w.Id(id);
        Broadcast(s, w.Take(), c.player);
    }

    // ---- voice ----
    void OnInterestGroups(Client& c, wire::Reader& r) {
        auto remove = r.Bytes(256);
        auto add = r.Bytes(256);
        r.End();
        // Makes the entry even for two empty lists, and having an entry is what lets a client hear
        // group 0. Removals come first, so a group in both lists ends up added.
        auto& groups = voiceGroups[c.id];
        for (auto g : remove) groups.reset(g);
        for (auto g : add) groups.set(g);
    }
    bool Hears(ClientId id, std::uint8_t group) const {
        auto it = voiceGroups.find(id);
        return it != voiceGroups.end() && (group == 0 || it->second.test(group));
    }
    // A frame goes to the other players of the sender's session who listen to its group.
    void OnVoice(Client& c, wire::Reader& r) {
        std::uint8_t group = r.U8();
        auto payload = r.Bytes(wire::kMaxVoiceBytes);
        r.End();
        if (group == 255) return;
        wire::Writer w(wire::Msg::VoiceRelay);
        w.Player(c.player);
        w.U8(group);
        w.Bytes(payload);
        auto bytes = w.Take();
        for (PlayerRef p : c.session->order) {
            if (p == c.player) continue;
            auto it = c.session->clients.find(p.raw);
            if (it != c.session->clients.end() && Hears(it->second, group)) out.Send(it->second, bytes);
        }
    }

    void OnRegions(Client& c, wire::Reader& r) {
        r.End();
        wire::Writer w(wire::Msg::Regions);
        // While FailRegionRequests has some left, a request is answered with an empty list and the
        // failed flag, so callers see an answer rather than silence.
        bool failed = failRegionRequests > 0;
        if (failed) --failRegionRequests;
        const auto& list = failed ? std::vector<RegionInfo>{} : options.regions;
        w.U16(static_cast<std::uint16_t>(list.size()));
        for (const auto& reg : list) {
            w.Str(reg.RegionCode);
            w.I32(reg.RegionPing);
        }
        w.Bool(failed);
        out.Send(c.id, w.Take());
    }

    // Joining and asking for regions work without a session; the other kinds need one, so their
    // handlers may follow `c.session` unchecked. `type` is declared outside the try so the catch
    // blocks can name the message, and since the handlers read to the end before they change
    // anything, a malformed message leaves the session as it was.
    void Handle(Client& c, std::span<const std::uint8_t> bytes) {
        wire::Msg type{};
        try {
            wire::Reader r(bytes);
            type = r.Type();
            switch (type) {
            case wire::Msg::RegionsRequest: return OnRegions(c, r);
            case wire::Msg::Join: return OnJoin(c, r);
            default: break;
            }
            if (!c.session) return Warn(Format("refused a {0} message from client {1}, which is in no session", wire::MsgName(type), c.id));
            switch (type) {
            case wire::Msg::Leave: r.End(); return RemovePlayer(c);
            case wire::Msg::SetSessionFlags: return OnSessionFlags(c, r);
            case wire::Msg::SetSessionProperties: return OnSessionProperties(c, r);
            case wire::Msg::SetMasterClient: return OnSetMaster(c, r);
            case wire::Msg::Spawn: return OnSpawn(c, r);
            case wire::Msg::Despawn: return OnDespawn(c, r);
            case wire::Msg::RegisterSceneObjects: return OnRegisterScene(c, r);
            case wire::Msg::State: return OnState(c, r);
            case wire::Msg::RequestAuthority: return OnRequestAuthority(c, r);
            case wire::Msg::ReleaseAuthority: return OnReleaseAuthority(c, r);
            case wire::Msg::SetInputAuthority: return OnSetInputAuthority(c, r);
            case wire::Msg::Rpc: return OnRpc(c, r);
            case wire::Msg::SetPlayerObject: return OnPlayerObject(c, r);
            case wire::Msg::SetInterestGroups: return OnInterestGroups(c, r);
            case wire::Msg::Voice: return OnVoice(c, r);
            default: return Warn(Format("refused a message of unknown kind {0} from client {1}", static_cast<int>(type), c.id));
            }
        } catch (const wire::MalformedMessage& e) {
            Warn(Format("refused a malformed {0} message from client {1}: {2}", wire::MsgName(type), c.id, e.what()));
        } catch (const ArgumentException& e) {
            Warn(Format("could not answer client {0}: {1}", c.id, e.what()));
        }
    }

    // Names are unique within one app version and region; if two sessions share one across them,
    // the first in key order is found.
    Session* FindByName(const std::string& name) const {
        for (auto& kv : sessions)
            if (kv.second->name == name) return kv.second.get();
        return nullptr;
    }
    SessionSummary Summary(const Session& s) const {
        return SessionSummary{s.appVersion, s.region, s.name, s.Count(), s.maxPlayers, s.open, s.visible, s.master, s.objects.size()};
    }
};

SessionService::SessionService(IServiceOutput& output, std::function<double()> clock, ServiceOptions options)
    : impl_(std::make_unique<Impl>(output, std::move(clock), std::move(options))) {}

SessionService::~SessionService() = default;

void SessionService::OnConnect(ClientId client, std::uint64_t origin) {
    // Starts the client in no session, with full buckets. The budget keeps a pointer to the
    // limits, so it is given the copy in Impl's options, which stays in place as long as the
    // budget is used.
    Client c;
    c.id = client;
    c.origin = origin;
    impl_->clients[client] = std::move(c);
    impl_->budgets.insert_or_assign(client, LinkBudget(impl_->options.link, impl_->clock()));
}

void SessionService::Flush() { impl_->Flush(); }

void SessionService::OnMessage(ClientId client, std::span<const std::uint8_t> message) {
    auto it = impl_->clients.find(client);
    if (it == impl_->clients.end()) return;
    auto budget = impl_->budgets.find(client);
    if (budget == impl_->budgets.end()) return; // closed for refused messages; its goodbye is on the way
    switch (budget->second.OnMessage(impl_->clock(), message.size())) {
    case LinkBudget::Verdict::Deliver: break;
    case LinkBudget::Verdict::Drop:
        impl_->warnings.Warn("over budget", Format("SessionService: dropped a message of client {0}: over its budget", client));
        return;
    case LinkBudget::Verdict::Disconnect:
        impl_->budgets.erase(budget);
        impl_->warnings.Warn("closed client", Format("SessionService: closed client {0}: it kept going over its budget", client));
        // Only the link is closed here; the player leaves the session when the transport reports
        // it through OnDisconnect.
        impl_->out.Close(client);
        return;
    }
    // Lets Warn know whom to charge; set back to 0 afterwards so that a later refusal is not put
    // down to this client.
    impl_->current = client;
    impl_->Handle(it->second, message);
    impl_->current = 0;
}

void SessionService::OnDisconnect(ClientId client) {
    // The budget goes whether or not the client is known. RemovePlayer tells the session while the
    // client's entry still exists, and only then is the entry erased.
    impl_->budgets.erase(client);
    auto it = impl_->clients.find(client);
    if (it == impl_->clients.end()) return;
    impl_->RemovePlayer(it->second);
    impl_->clients.erase(client);
}

void SessionService::SetRegions(std::vector<RegionInfo> regions) { impl_->options.regions = std::move(regions); }

void SessionService::FailRegionRequests(int count) { impl_->failRegionRequests = count; }

bool SessionService::Kick(const std::string& sessionName, PlayerRef player, ShutdownReason reason) {
    Session* s = impl_->FindByName(sessionName);
    if (!s) return false;
    auto it = s->clients.find(player.raw);
    if (it == s->clients.end()) return false;
    // Copied, because RemovePlayer erases the map entry and, for a last player, the session
    // itself. The goodbye is sent before the link closes, and the disconnect reported afterwards
    // finds the player gone already.
    ClientId id = it->second;
    wire::Writer w(wire::Msg::Disconnect);
    w.I32(static_cast<std::int32_t>(reason));
    w.Str("removed by the session service");
    impl_->out.Send(id, w.Take());
    impl_->RemovePlayer(impl_->clients.at(id));
    impl_->out.Close(id);
    return true;
}

bool SessionService::CloseSession(const std::string& sessionName, ShutdownReason reason) {
    Session* s = impl_->FindByName(sessionName);
    if (!s) return false;
    impl_->Close(*s, reason);
    return true;
}

std::vector<SessionSummary> SessionService::Sessions() const {
    std::vector<SessionSummary> out;
    for (auto& kv : impl_->sessions) out.push_back(impl_->Summary(*kv.second));
    return out;
}

std::optional<SessionSummary> SessionService::FindSession(const std::string& sessionName) const {
    Session* s = impl_->FindByName(sessionName);
    if (!s) return std::nullopt;
    return impl_->Summary(*s);
}

PlayerRef SessionService::PlayerOf(ClientId client) const {
    auto it = impl_->clients.find(client);
    // None stands for an unknown client as well as for one in no session.
    return it == impl_->clients.end() ? PlayerRef::None() : it->second.player;
}

int SessionService::PlayersWith(ClientId client) const {
    auto it = impl_->clients.find(client);
    return it == impl_->clients.end() || !it->second.session ? 0 : it->second.session->Count();
}

std::optional<ClientId> SessionService::ClientOf(const std::string& sessionName, PlayerRef player) const {
    Session* s = impl_->FindByName(sessionName);
    if (!s) return std::nullopt;
    auto it = s->clients.find(player.raw);
    if (it == s->clients.end()) return std::nullopt;
    return it->second;
}

std::vector<std::uint32_t> SessionService::CachedState(const std::string& sessionName, std::uint32_t objectId) const {
    Session* s = impl_->FindByName(sessionName);
    // An unknown session or object gives the same empty list as an object without words. The
    // result is a copy, so it does not follow later writes.
    if (!s) return {};
    auto it = s->objects.find(objectId);
    return it == s->objects.end() ? std::vector<std::uint32_t>{} : it->second.words;
}

size_t SessionService::StateBytes() const { return impl_->stateBytes; }

size_t SessionService::StateBytesOf(std::uint64_t origin) const {
    auto it = impl_->originBytes.find(origin);
    return it == impl_->originBytes.end() ? 0 : it->second;
}

PlayerRef SessionService::StateAuthorityOf(const std::string& sessionName, std::uint32_t objectId) const {
    Session* s = impl_->FindByName(sessionName);
    if (!s) return PlayerRef::None();
    auto it = s->objects.find(objectId);
    // None means an object without a holder, but also an unknown session or object.
    return it == s->objects.end() ? PlayerRef::None() : it->second.stateAuthority;
}

} // namespace engine::net::relay
