/*
 * Starts the fade to the configured scene with this component's duration and colour.
 */
#include "core_kit/scene_transition.h"

#include "core_kit/transition.h"

void SceneTransition::PerformTransition() { Transition::LoadLevel(scene, duration, color); }
