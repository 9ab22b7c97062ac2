#pragma once

// The animation package: animators with named states and events, clip animations and tweens.
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ClipAnimation.h"
#include "platform/animation/Tween.h"
#include "platform/animation/TweenAnimation.h"

namespace furrow {

class Assets;

// Registers Animator, ClipAnimation and TweenAnimation and their enums with the type registry,
// once per process.
void RegisterAnimationTypes();
// Lets the assets folder load AnimatorController (*.controller.json) and AnimationClip
// (*.clip.json) assets.
void RegisterAnimationLoaders(Assets& assets);

}  // namespace furrow
