#pragma once
// The common utilities library.
#include "framework/utilities/Attributes.h"
#include "framework/utilities/DeterministicRandom.h"
#include "framework/utilities/HashUtility.h"
#include "framework/utilities/NameUtility.h"
#include "framework/utilities/TransformExtensions.h"
