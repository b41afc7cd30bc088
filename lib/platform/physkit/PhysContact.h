// One contact point as the contact callback of a material pair sees it, and the callback's type.
#pragma once

#include "platform/physkit/PhysContactParams.h"

#include <cstdint>

namespace platform {

class PhysBody;
class PhysModel;

// Model 1 is pushed along the normal, model 2 against it. A fixed model has no body. The parameters start as
// the pair's and may be changed by the callback for this contact alone.
struct PhysContact {
    PhysModel* model1 = nullptr;
    PhysModel* model2 = nullptr;
    PhysBody* body1 = nullptr;
    PhysBody* body2 = nullptr;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 1.0f};
    float penetration = 0.0f;
    // The touched element of each side's geometry (a triangle of a triangle list), -1 when there is none.
    int element1 = -1;
    int element2 = -1;
    PhysContactParams params;
    uint32_t userWord = 0;
};

// Called once per contact point during the collision stage of a step, with the context given when the
// callback was set. True keeps the contact; false drops it.
using PhysContactCallback = bool (*)(void* context, PhysContact& contact);

} // namespace platform
