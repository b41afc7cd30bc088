// The installed pack factory.
#include "utils/PackFile.h"

namespace {
PackFactory* g_packFactory = nullptr;
}

PackFactory* SetPackFactory(PackFactory* factory)
{
    PackFactory* previous = g_packFactory;
    g_packFactory = factory;
    return previous;
}

PackFactory* GetPackFactory()
{
    return g_packFactory;
}
