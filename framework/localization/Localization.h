#pragma once
// The localization utilities: term holders, lookups, formats and ordinals.
#include "framework/localization/LocalizationUtilities.h"
#include "framework/localization/LocalizedString.h"
#include "framework/localization/OrdinalLocalizer.h"
