#pragma once
// A level reaching up into the shell: the layer check must name this file.
#include "engine/core/component.h"
#include "missions/semi_mission.h"
#include "shell/local_game_manager.h"
