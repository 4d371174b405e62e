#pragma once
// The authored term lists of the profanity filter. A screen that filters often keeps
// the filter it made instead of asking for a new one each time.
#include "engine/assets/Asset.h"
#include "engine/core/FieldCodecs.h"
#include "framework/textfilter/ProfanityFilter.h"

#include <string>
#include <vector>

namespace KestrumGames::TextFilter {

class ProfanityFilterSO : public engine::Asset {
    ENGINE_ASSET(ProfanityFilterSO)
public:
    std::vector<std::string> disallowedTerms;
    std::vector<std::string> allowedTerms;

    void Reflect(engine::FieldVisitor& v) override {
        v("disallowedTerms", disallowedTerms);
        v("allowedTerms", allowedTerms);
    }

    // A new filter from the two lists at every call.
    ProfanityFilter CreateFilter() const { return ProfanityFilter(disallowedTerms, allowedTerms); }
};

// Registers the asset type with the content loader.
void RegisterTextFilterTypes();

} // namespace KestrumGames::TextFilter
