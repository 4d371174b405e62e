#pragma once
// Unique names by counting: "Room" -> "Room (1)", "Item7" -> "Item8".
#include <functional>
#include <string>

namespace KestrumGames::Common::Utility {

class NameUtility {
public:
    // `name` when it is free. Otherwise the number in the last run of digits counts up
    // (at most 1000 tries, leading zeros dropped); a name without digits first becomes
    // name + " (1)". The set is not changed. All 1000 taken: ArgumentException; a digit
    // run beyond 32 bits: OverflowException.
    template <class Set>
        requires requires(const Set& s, const std::string& n) { s.contains(n); }
    static std::string IncrementUniqueName(const Set& existingNames, const std::string& name) {
        return IncrementUniqueName([&](const std::string& n) { return existingNames.contains(n); }, name);
    }
    static std::string IncrementUniqueName(const std::function<bool(const std::string&)>& isTaken,
                                           const std::string& name);

    NameUtility() = delete;
};

} // namespace KestrumGames::Common::Utility
