#pragma once
// The tween engine: tweens, sequences and value tweens, their manager, the fluent
// builders and the easing curves.
#include "framework/tweens/AnimatedHorizontalTicker.h"
#include "framework/tweens/Ease.h"
#include "framework/tweens/EasingFunctions.h"
#include "framework/tweens/GraphicTween.h"
#include "framework/tweens/RectTransformTween.h"
#include "framework/tweens/Sequence.h"
#include "framework/tweens/TransformTween.h"
#include "framework/tweens/Tween.h"
#include "framework/tweens/TweenExtensions.h"
#include "framework/tweens/TweenManager.h"
#include "framework/tweens/TweenUtils.h"
