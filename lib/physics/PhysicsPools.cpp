// The one set of physics pools.
#include "physics/PhysicsPools.h"

PhysicsPools& PhysicsPools::Get()
{
    static PhysicsPools pools;
    return pools;
}
