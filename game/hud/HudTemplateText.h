#pragma once
// Translated templates filled with their arguments for HUD labels. A template that is
// malformed or names a missing argument never throws: the template itself is shown, and the
// fault is logged once per template text (a content slip, not a frame-by-frame flood).
// Names and other text from players go in as arguments only, never as the template.
#include "engine/text/Format.h"

#include <string>

namespace Orvane::Hud {

// Logs "HUD template does not fit its arguments: …" the first time `templ` is seen here.
void ReportTemplateFault(const std::string& templ);

template <class... Args>
std::string FormatTemplateOrFallBack(const std::string& templ, const Args&... args) {
    if (auto text = engine::TryFormat(templ, args...)) return *std::move(text);
    ReportTemplateFault(templ);
    return templ;
}

} // namespace Orvane::Hud
