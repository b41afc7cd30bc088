// The contact pool and running counter every simple-physics world shares.
#include "game_engine/spatial/FastPhysicsContact.h"

namespace {

FastPhysicsShared* g_shared = nullptr;

} // namespace

FastPhysicsShared& FastPhysicsShared::Get()
{
    if (!g_shared)
        g_shared = new FastPhysicsShared(); // kept for the life of the process
    return *g_shared;
}

void FastPhysicsShared::Reset()
{
    FastPhysicsShared& shared = Get();
    shared.count = 0;
    shared.running = 0;
    shared.listedContacts.count = 0;
}
