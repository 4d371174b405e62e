/*
 * Builds ordinal texts by language. Localize reduces a language code to its bare lower-case
 * language, finds the rule in a table built on first use and runs it; the longer rules are
 * separate functions that the table's lambdas call.
 */
#include "framework/localization/OrdinalLocalizer.h"

#include <cctype>

namespace KestrumGames::Localization {

namespace {

std::string English(int number) {
    std::string n = std::to_string(number);
    if (number < 0) return n + "th";
    // The last two digits are tested before the last one, since 11 to 13 break the pattern: 112
    // gives 12 and so "112th", while 122 gives 22, passes on and becomes "122nd".
    int lastTwo = number % 100;
    if (lastTwo >= 11 && lastTwo <= 13) return n + "th";
    switch (number % 10) {
    case 1: return n + "st";
    case 2: return n + "nd";
    case 3: return n + "rd";
    default: return n + "th";
    }
}

std::string French(int number, OrdinalLocalizer::NounFlags flags) {
    std::string n = std::to_string(number);
    // Only 1 itself is special and depends on gender; 21 is "21e".
    if (number != 1) return n + "e";
    bool female = (static_cast<int>(flags) & static_cast<int>(OrdinalLocalizer::NounFlags::Female)) != 0;
    return n + (female ? "re" : "er");
}

std::string Italian(int number) {
    std::string n = std::to_string(number);
    // Whole numbers are compared, not leading digits: 80 gives "l'80°" but 81 gives "la 81°".
    if (number == 8 || number == 11 || number == 80 || number == 800) return "l'" + n + "\u00b0";
    return "la " + n + "\u00b0";
}

} // namespace

const std::map<std::string, OrdinalLocalizer::Processor>& OrdinalLocalizer::Processors() {
    static const std::map<std::string, Processor> processors{
        {"en", [](int n, NounFlags) { return English(n); }},
        {"fr", [](int n, NounFlags f) { return French(n, f); }},
        {"it", [](int n, NounFlags) { return Italian(n); }},
        {"de", [](int n, NounFlags) { return std::to_string(n) + "."; }},
        {"es", [](int n, NounFlags) { return "la " + std::to_string(n) + ".\u00aa"; }},
        {"pt", [](int n, NounFlags) { return "a " + std::to_string(n) + "\u00aa"; }},
        {"ru", [](int n, NounFlags) { return std::to_string(n) + "-\u043c"; }},
        {"ko", [](int n, NounFlags) { return std::to_string(n) + "\ubc88\uc9f8"; }},
        {"ja", [](int n, NounFlags) { return std::to_string(n) + "\u756a\u76ee"; }},
    };
    return processors;
}

std::string OrdinalLocalizer::Localize(int number, const std::string& languageCode, NounFlags nounFlags) {
    // "en-US" becomes "en". Without a separator find_first_of returns npos, and substr then keeps
    // the whole code.
    std::string language = languageCode.substr(0, languageCode.find_first_of("-_"));
    // The cast to unsigned char matters because tolower is undefined for negative char values
    // other than EOF.
    for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto& processors = Processors();
    auto it = processors.find(language);
    if (it == processors.end()) return std::to_string(number);
    return it->second(number, nounFlags);
}

} // namespace KestrumGames::Localization
