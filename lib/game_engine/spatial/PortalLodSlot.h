// A level-of-detail slot of a portal system: the simplified outside geometry of one level.
#pragma once

#include "utils/InternedName.h"

class Mesh;

struct PortalLodSlot {
    InternedName name{"null"}; // "null" when unused
    // Stored and read back, used by nothing.
    float reserved1 = 1.0e9f;
    float reserved2 = 1.0e9f;
    Mesh* mesh = nullptr;
};
