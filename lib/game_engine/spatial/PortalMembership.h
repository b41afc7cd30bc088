// The portal membership that sphere packs hold and the renderer's sphere test reads; it lives with the engine
// core, which keeps it up to date as its object moves.
#pragma once

#include "game_engine/core/PortalMembership.h"
