#pragma once
// The object pools library: the advanced pool with its named and data-asset forms,
// and the poolable-component pool.
#include "framework/pools/DataAssetObjectPool.h"
#include "framework/pools/DictionaryObjectPool.h"
#include "framework/pools/ObjectPool.h"
#include "framework/pools/PoolEvents.h"
#include "framework/pools/ZrtObjectPool.h"
