// The one-shot positional sounds of placed objects: doors, locks and the like.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

// Plays the sound once at the point with the range and volume at the ordinary object priority; a sound named
// "null" or nothing, or no sound service, plays nothing. The velocity form gives the voice a velocity.
void PlayPlacedObjectSound(InternedName name, const Vector3d& point, float range, float volume);
void PlayPlacedObjectSound(InternedName name, const Vector3d& point, const Vector3d& velocity, float range,
                           float volume);
