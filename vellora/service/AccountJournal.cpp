/*
 * Set and Erase only queue serialized lines in memory; Commit appends them to the journal in one
 * go and flushes them. Once the journal has outgrown the snapshot, or after a failed append,
 * Commit has Compact write the whole state instead. At start the caller loads the snapshot, then
 * calls Recover to replay the journal over it before queuing changes, because Recover clears the
 * queue.
 */
#include "vellora/service/AccountJournal.h"

#include "engine/io/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace Vellora::Service {

using nlohmann::json;

namespace {

// Loops because a write may take only part of the text. On failure some bytes may already be in
// the file, which is why Commit then marks the journal as torn.
bool AppendAll(const std::filesystem::path& path, const std::string& text, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + path.filename().string() + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + path.filename().string() + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    const bool synced = ::fdatasync(fd) == 0;
    if (!synced) error = "cannot flush " + path.filename().string() + ": " + std::strerror(errno);
    ::close(fd);
    return synced;
}

// Counts entries over all tables: three accounts and two refresh entries give 5. Members that are
// not objects are skipped.
size_t Entries(const json& state) {
    size_t count = 0;
    for (const auto& [name, table] : state.items())
        if (table.is_object()) count += table.size();
    return count;
}

} // namespace

bool ApplyJournalLine(json& state, const std::string& line) {
    auto change = json::parse(line, nullptr, false);
    if (change.is_discarded() || !change.is_object()) return false;
    auto table = change.find("t"), key = change.find("k");
    if (table == change.end() || key == change.end() || !table->is_string() || !key->is_string()) return false;
    json& target = state[table->get<std::string>()];
    if (!target.is_object()) target = json::object();
    // A "v" that is null still sets the entry to null; only a missing "v" erases, and erasing an
    // absent key changes nothing.
    if (auto value = change.find("v"); value != change.end())
        target[key->get<std::string>()] = *value;
    else
        target.erase(key->get<std::string>());
    return true;
}

AccountJournal::AccountJournal(std::filesystem::path snapshot, std::filesystem::path journal, size_t minChangesBeforeCompaction)
    : snapshot_(std::move(snapshot)), journal_(std::move(journal)), minChanges_(minChangesBeforeCompaction) {}

bool AccountJournal::Recover(json& state, std::string& error) {
    pending_.clear();
    snapshotEntries_ = Entries(state);
    std::ifstream in(journal_);
    if (!in) return true;
    size_t applied = 0;
    for (std::string line; std::getline(in, line);)
        if (ApplyJournalLine(state, line)) ++applied;
    in.close();
    std::error_code ec;
    // Only a journal that is really empty skips compaction. One holding nothing but a cut line
    // applies no change either, yet must be emptied, or the next append would join that fragment.
    if (applied == 0 && std::filesystem::file_size(journal_, ec) == 0) {
        snapshotEntries_ = Entries(state);
        return true;
    }
    return Compact(state, error);
}

void AccountJournal::Set(const std::string& table, const std::string& key, const json& value) {
    pending_.push_back(json{{"t", table}, {"k", key}, {"v", value}}.dump());
}

void AccountJournal::Erase(const std::string& table, const std::string& key) {
    pending_.push_back(json{{"t", table}, {"k", key}}.dump());
}

bool AccountJournal::Commit(const std::function<json()>& snapshot, std::string& error) {
    if (pending_.empty()) return true;
    std::string text;
    for (const auto& line : pending_) text += line + "\n";
    const size_t count = pending_.size();
    // The queue is dropped whether or not the append works, so `snapshot()` must already include
    // these changes: after a failure it is what carries them to disk.
    pending_.clear();
    if (torn_) return Compact(snapshot(), error);
    if (!AppendAll(journal_, text, error)) {
        torn_ = true;
        return false;
    }
    written_ += count;
    // With a minimum of 256 and 1000 entries in the last snapshot, 1000 journaled changes stay and
    // the 1001st triggers compaction; with 10 entries the 257th does.
    if (written_ > std::max(minChanges_, snapshotEntries_)) return Compact(snapshot(), error);
    return true;
}

bool AccountJournal::Compact(const json& state, std::string& error) {
    if (!engine::WriteFileAtomically(snapshot_, state.dump(), 0600, error)) return false;
    ++snapshots_;
    snapshotEntries_ = Entries(state);
    // The snapshot holds every change now; a crash before the journal is emptied only
    // replays changes it already has.
    const int fd = ::open(journal_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::fdatasync(fd) != 0) {
        error = "cannot empty " + journal_.filename().string() + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    written_ = 0;
    // Appending resumes only here, once the file is known to be empty; an earlier failure leaves
    // the mark set.
    torn_ = false;
    return true;
}

} // namespace Vellora::Service
