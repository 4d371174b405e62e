#pragma once
// A data asset holding a list of texts, with an override set at run time (not saved).
#include "engine/assets/Asset.h"

#include <optional>
#include <string>
#include <vector>

namespace Orvane::Utilities {

class StringListSO : public engine::Asset {
    ENGINE_ASSET(StringListSO)
public:
    std::vector<std::string> list;
    std::optional<std::vector<std::string>> runtimeOverride;

    void Reflect(engine::FieldVisitor& v) override;

    // The override when it holds at least one entry, else the authored list.
    const std::vector<std::string>& List() const {
        return runtimeOverride && !runtimeOverride->empty() ? *runtimeOverride : list;
    }
    // None or an empty list falls back to the authored one.
    void SetRuntimeOverride(std::optional<std::vector<std::string>> overrideList) {
        runtimeOverride = std::move(overrideList);
    }
};

} // namespace Orvane::Utilities
