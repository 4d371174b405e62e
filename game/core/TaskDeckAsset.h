#pragma once
// A deck of tasks as a mission's settings name it. The settings belong to the session, the
// cards and their dealing to the match above it; the match's deck derives from this.
#include "engine/assets/Asset.h"

namespace Orvane::Core {

class TaskDeckAsset : public engine::Asset {};

} // namespace Orvane::Core
