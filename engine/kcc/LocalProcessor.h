#pragma once
// A processor that is a plain scene behaviour (force volumes without networked state).
#include "engine/core/Behaviour.h"
#include "engine/kcc/Processor.h"

namespace engine::kcc {

class LocalProcessor : public Behaviour, public IProcessor {};

} // namespace engine::kcc
