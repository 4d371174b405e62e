#pragma once
// Layers and masks live with the content that names them; physics code keeps this include.
#include "engine/assets/LayerMask.h"
