// The world library: map contents and the engine seam of the world.
#pragma once

#include "vlengine/MapContents.h"
#include "vlengine/WorldEngine.h"
