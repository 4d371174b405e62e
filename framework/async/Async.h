#pragma once
// The async library: main-thread dispatcher, polling, continuations and task helpers.
#include "framework/async/AsyncUtil.h"
#include "framework/async/MainThreadDispatcher.h"
#include "framework/async/TaskExtension.h"
#include "framework/async/TaskExtensions.h"
#include "framework/async/UnanimousCancellationTokenSource.h"
