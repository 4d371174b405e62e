#pragma once
// One term key, authored inside assets and components; translated when shown.
#include "engine/core/Reflect.h"

#include <string>

namespace KestrumGames::Localization {

struct LocalizedString {
    std::string Key;

    void Reflect(engine::FieldVisitor& v);
    bool operator==(const LocalizedString&) const = default;
};

} // namespace KestrumGames::Localization
