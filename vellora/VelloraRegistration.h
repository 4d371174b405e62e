#pragma once

namespace Vellora {

// Registers the publisher's component types by name, for content scenes.
void RegisterVelloraTypes();

} // namespace Vellora
