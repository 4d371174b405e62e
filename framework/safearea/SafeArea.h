#pragma once
// Public header of the safe-area library.
#include "framework/safearea/SafeAreaComponents.h"
#include "framework/safearea/SafeAreaUtility.h"
