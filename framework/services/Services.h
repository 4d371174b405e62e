#pragma once
// The service registry library: contract, registry, published instance, start-up component.
#include "framework/services/AppServices.h"
#include "framework/services/Disposable.h"
#include "framework/services/DynamicServiceRegistry.h"
#include "framework/services/IServiceRegistry.h"
#include "framework/services/RuntimeAppServicesInitializer.h"
#include "framework/services/ServiceExceptions.h"
#include "framework/services/ServiceRegistryExtensions.h"
