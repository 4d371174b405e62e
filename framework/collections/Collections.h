#pragma once
// The collections library: extensions, loose dictionaries, dates, serializable dictionaries.
#include "framework/collections/CollectionExtensions.h"
#include "framework/collections/CollectionsUtil.h"
#include "framework/collections/DateTimeExtensions.h"
#include "framework/collections/DictionaryExtensions.h"
#include "framework/collections/EnumerableExtensions.h"
#include "framework/collections/ListUtils.h"
#include "framework/collections/LooseConvert.h"
#include "framework/collections/SerializableDictionary.h"
