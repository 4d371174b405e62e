#pragma once
// Ordinal numbers ("1st", "1re", "la 9°") per language. The language is the part of the
// code before the first "-" or "_", lower-cased; a language without a rule gives the
// bare number.
#include <functional>
#include <map>
#include <string>

namespace KestrumGames::Localization {

class OrdinalLocalizer {
public:
    // Only the Female bit is looked at (French).
    enum class NounFlags : int { None = 0, Male = 0, Female = 1 };

    using Processor = std::function<std::string(int number, NounFlags nounFlags)>;
    // Two-letter language code -> rule; built once, never changed.
    static const std::map<std::string, Processor>& Processors();

    static std::string Localize(int number, const std::string& languageCode, NounFlags nounFlags = NounFlags::None);
};

} // namespace KestrumGames::Localization
