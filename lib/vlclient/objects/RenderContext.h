// What one rendered view tells every client object that it draws.
#pragma once

#include "game_engine/core/Vector3d.h"

class ClientGameObject;

struct RenderContext {
    float seconds = 0.0f; // the frame time
    Vector3d eye;
    ClientGameObject* viewer = nullptr; // the player's client object, or null
    bool applyOffset = false;
    bool darkLightVision = false; // the viewer's dark-light vision is on
};
