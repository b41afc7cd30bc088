// The installed pack factory, with the built-in one as the default.
#include "utils/PackFile.h"

#include "utils/LzoPackFile.h"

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
    return g_packFactory != nullptr ? g_packFactory : &LzoPackFactory::Instance();
}
