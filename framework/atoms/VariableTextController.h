#pragma once
// Shows a variable of any kind as text, polling it every frame. The styles: the value's
// own text (Normal), a whole number with grouped thousands (WholeNumber, "n0"), one or
// two decimals (Decimal1Number, Decimal2Number), or `format` with the value as argument
// 0 (Format); numbers in the current culture. The time, match-time and localized styles
// are not supported here: like a value that cannot be converted or a bad format, they
// log "VariableTextController: Could not convert value to string - " and the variable's
// name every frame and keep the previous text. The label is written only when the text
// changes.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/TextComponent.h"
#include "framework/atoms/AtomBaseVariable.h"

#include <cstdint>
#include <optional>
#include <string>

namespace KestrumGames::Atoms {

class VariableTextController : public engine::Behaviour {
    ENGINE_COMPONENT(VariableTextController)
public:
    enum class Style : std::int32_t {
        Normal = 0, TimeSeconds = 1, TimeMinutes = 2, CeilingTimeSeconds = 3, WholeNumber = 4,
        Decimal1Number = 5, Decimal2Number = 6, MatchTime = 7, LocalizedFormat = 8, Format = 9,
    };

    void Reflect(engine::FieldVisitor& v) override;

    engine::Ref<AtomBaseVariable<>> variable;
    // Taken from the own object when none was set.
    engine::Ref<engine::ui::TextComponent> text;
    Style displayStyle = Style::Normal;
    std::string format;
    std::string cachedValue;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    std::optional<std::string> Convert(const std::any& boxed) const;
};

} // namespace KestrumGames::Atoms
