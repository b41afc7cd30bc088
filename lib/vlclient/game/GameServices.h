// The game's process-wide questions that need no controller: the training mode and whether a file exists.
#pragma once

// True while the client option of the zone's training (set by every map load) is on, or the offline
// training is active. The physics asks it through the controller it is given.
bool IsTrainingMode();
// True when the file database can read the file (it is read whole and released again).
bool FileExists(const char* name);
