/*
 * Rebuilds the approval line from the user manager's state at enable and on each frame, and writes
 * it to the text only when it differs.
 */
#include "vellora/ui/VelloraDeviceCodeLabel.h"

#include "engine/core/FieldCodecs.h"
#include "engine/ui/TextComponent.h"
#include "vellora/user/VelloraUserManager.h"

namespace Vellora::Common {

void VelloraDeviceCodeLabel::Reflect(engine::FieldVisitor& v) { v("label", label); }

std::string VelloraDeviceCodeLabel::TextFor(const VelloraUserManager* account) {
    if (!account || account->verificationStatus != VerificationStatus::Pending || account->UserCode().empty()) return {};
    return "Or open " + account->VerificationPage() + " and enter the code " + account->UserCode();
}

void VelloraDeviceCodeLabel::Refresh() {
    engine::ui::TextComponent* text = label.Get();
    if (!text) return;
    // Find, unlike Instance, does not create a manager, so showing a label cannot start a sign-in;
    // TextFor turns null into an empty text.
    const std::string shown = TextFor(VelloraUserManager::Find());
    // Page and code come from the service's answer: shown as they are, never as markup.
    if (text->richText()) text->SetRichText(false);
    if (text->text() != shown) text->SetText(shown);
}

} // namespace Vellora::Common
