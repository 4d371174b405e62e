/*
 * Start takes the label's text as the source and runs a coroutine that writes longer and longer
 * prefixes of it back.
 */
#include "game/hud/TypewriterEffect.h"

#include "engine/core/FieldCodecs.h"
#include "engine/ui/Utf16.h"

namespace Orvane::Hud {

void TypewriterEffect::Reflect(engine::FieldVisitor& v) {
    v("typedTextLabel", typedTextLabel);
    v("typingSpeed", typingSpeed);
    v("fullText", fullText);
}

void TypewriterEffect::Start() {
    auto* label = typedTextLabel.Get();
    if (!label) return;
    // The text must be copied before the label is emptied, or nothing would be left to type.
    fullText = label->text();
    label->SetText("");
    StartCoroutine(TypeText());
}

engine::Routine TypewriterEffect::TypeText() {
    // Counted in UTF-16 units, not bytes: three plain letters take three steps, a surrogate pair
    // two.
    const size_t units = engine::ui::Utf16Length(fullText);
    for (size_t typed = 1; typed <= units; ++typed) {
        // Half a surrogate pair stays out until its other half is typed.
        if (auto* label = typedTextLabel.Get()) label->SetText(engine::ui::Utf16Prefix(fullText, typed));
        co_yield engine::WaitForSeconds(typingSpeed);
    }
}

} // namespace Orvane::Hud
