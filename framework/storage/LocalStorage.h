#pragma once
// The local file storage library.
#include "framework/storage/ILocalStorage.h"
#include "framework/storage/PersistentDataLocalStorage.h"
