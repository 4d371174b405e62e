#pragma once
// Public header of the text filter library.
#include "framework/textfilter/ProfanityFilter.h"
#include "framework/textfilter/ProfanityFilterSO.h"
#include "framework/textfilter/DashFormatter.h"
