/*
 * Turns a variable's boxed value into label text. Update runs each frame: it reads the box, has
 * Convert format it by displayStyle, compares the result with cachedValue and writes the label on
 * a difference. Convert reports failure as an empty optional and lets no standard exception out,
 * so Update has a single failure path, which warns and leaves both label and cache alone.
 */
#include "framework/atoms/VariableTextController.h"

#include "engine/text/Format.h"
#include "engine/text/FormatNumber.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/core/FieldCodecs.h"
#include "framework/collections/LooseConvert.h"

#include <nlohmann/json.hpp>

namespace KestrumGames::Atoms {
namespace {

using KestrumGames::Collections::Extensions::LooseConvert;

// The boxed kinds a variable holds, as the loose value the standard conversions take.
std::optional<nlohmann::json> Loose(const std::any& boxed) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the kinds
    // can be tried in turn; a box of another type ends as nullopt.
    if (auto* b = std::any_cast<bool>(&boxed)) return nlohmann::json(*b);
    if (auto* i = std::any_cast<int>(&boxed)) return nlohmann::json(*i);
    if (auto* f = std::any_cast<float>(&boxed)) return nlohmann::json(*f);
    if (auto* s = std::any_cast<std::string>(&boxed)) return nlohmann::json(*s);
    return std::nullopt;
}

std::optional<std::string> OwnText(const std::any& boxed) {
    if (auto* b = std::any_cast<bool>(&boxed)) return engine::ToString(*b);
    if (auto* i = std::any_cast<int>(&boxed)) return engine::ToString(*i);
    if (auto* f = std::any_cast<float>(&boxed)) return engine::ToString(*f);
    if (auto* s = std::any_cast<std::string>(&boxed)) return *s;
    return std::nullopt;
}

} // namespace

void VariableTextController::Reflect(engine::FieldVisitor& v) {
    v("variable", variable);
    v("text", text);
    v("displayStyle", displayStyle);
    v("format", format);
}

void VariableTextController::Awake() {
    // A reference set in the asset data wins; the lookup on the own object is only the fallback.
    if (!text.IsSet()) text = gameObject()->GetComponent<engine::ui::TextComponent>();
}

void VariableTextController::Start() {
    // cachedValue starts empty, so a first text that is empty would be skipped by Update and leave
    // the authored label showing. Clearing the label first keeps the two in step.
    if (text) text->SetText("");
    Update();
}

std::optional<std::string> VariableTextController::Convert(const std::any& boxed) const {
    const auto& culture = *engine::NumberFormatInfo::CurrentInfo();
    try {
        switch (displayStyle) {
        case Style::Normal: return OwnText(boxed);
        case Style::WholeNumber: {
            auto loose = Loose(boxed);
            if (!loose) return std::nullopt;
            // The value is made an integer before formatting, so the rounding is that of ToInt32
            // and not of the number format. 1234567 becomes "1,234,567" in a culture that groups
            // with commas.
            return engine::ToString(LooseConvert::ToInt32(*loose), "n0", culture);
        }
        case Style::Decimal1Number:
        case Style::Decimal2Number: {
            auto loose = Loose(boxed);
            if (!loose) return std::nullopt;
            return engine::ToString(LooseConvert::ToSingle(*loose), displayStyle == Style::Decimal1Number ? "n1" : "n2",
                                    culture);
        }
        case Style::Format: {
            // The box is opened to its real type before the call, so a numeric format specifier is
            // applied to a number and not to text.
            if (auto* b = std::any_cast<bool>(&boxed)) return engine::Format(culture, format, *b);
            if (auto* i = std::any_cast<int>(&boxed)) return engine::Format(culture, format, *i);
            if (auto* f = std::any_cast<float>(&boxed)) return engine::Format(culture, format, *f);
            if (auto* s = std::any_cast<std::string>(&boxed)) return engine::Format(culture, format, *s);
            return std::nullopt;
        }
        default: return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void VariableTextController::Update() {
    if (!variable) return;
    const std::any boxed = variable->BaseValue();
    if (!boxed.has_value()) return;
    auto converted = Convert(boxed);
    if (!converted) {
        engine::Debug::LogWarning("VariableTextController: Could not convert value to string - " + variable->name(),
                                  this);
        return;
    }
    if (*converted == cachedValue) return;
    // The cache is updated even when there is no label, so it records the last converted text and
    // not necessarily one that was shown.
    cachedValue = *converted;
    if (text) text->SetText(cachedValue);
}

} // namespace KestrumGames::Atoms
