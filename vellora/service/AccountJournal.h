#pragma once
// The account tables' changes as an append-only journal beside their snapshot, so a change
// costs a line however many accounts there are. Each line is one change: {"t":table,
// "k":key,"v":value} sets an entry, a line without "v" erases it. Applying the lines in order
// to the snapshot gives the state; applying them again gives the same state, so a crash
// between writing a fresh snapshot and emptying the journal loses nothing. A line cut short
// by a crash is ignored. The journal is folded into the snapshot once it holds more changes
// than the last snapshot held entries (and at least `minChangesBeforeCompaction`), which
// keeps the cost of a change constant on average and the journal about the snapshot's size.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Vellora::Service {

class AccountJournal {
public:
    // The tables are the named objects of `state`, which the journal keeps as its snapshot's
    // shape: {"accounts": {...}, "refresh": {...}, ...}.
    AccountJournal(std::filesystem::path snapshot, std::filesystem::path journal, size_t minChangesBeforeCompaction = 256);

    // Applies the journal's lines to `state` (loaded from the snapshot by the caller) and
    // folds them into a fresh snapshot, so appending starts on a whole line. False with
    // `error` when the fresh snapshot cannot be written.
    bool Recover(nlohmann::json& state, std::string& error);

    void Set(const std::string& table, const std::string& key, const nlohmann::json& value);
    void Erase(const std::string& table, const std::string& key);

    // Appends the changes since the last commit (flushed to disk), then, when due, writes
    // `snapshot()` as the snapshot.
    bool Commit(const std::function<nlohmann::json()>& snapshot, std::string& error);
    // Writes `state` as the snapshot and empties the journal.
    bool Compact(const nlohmann::json& state, std::string& error);

    size_t journalChanges() const { return written_; }
    size_t snapshotWrites() const { return snapshots_; }

private:
    std::filesystem::path snapshot_, journal_;
    size_t minChanges_;
    std::vector<std::string> pending_;
    size_t written_ = 0;
    size_t snapshots_ = 0;
    size_t snapshotEntries_ = 0;
    // A failed append may have left part of a line: the next commit starts a fresh journal.
    bool torn_ = false;
};

// Applies one journal line to `state`; false for a line that is not a change.
bool ApplyJournalLine(nlohmann::json& state, const std::string& line);

} // namespace Vellora::Service
