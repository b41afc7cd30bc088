// Creation, set-up and release of fast-physics worlds.
#include "game_engine/spatial/FastPhysics.h"

#include <new>

FastPhysics* FastPhysics::Create(bool useWorldZone, int gridPower)
{
    auto* world = new FastPhysics();
    if (!world->SetUp(useWorldZone, gridPower)) {
        world->Release();
        return nullptr;
    }
    return world;
}

bool FastPhysics::SetUp(bool useWorldZone, int gridPower)
{
    // A world zone is a collision zone, which this engine cannot make yet.
    if (useWorldZone)
        return false;
    if (gridPower < 0 || gridPower > kMaxGridPower)
        return false;
    m_gridPower = gridPower;
    m_dimension = 1 << gridPower;
    m_cells.reset(new (std::nothrow) Cell[static_cast<size_t>(m_dimension) * m_dimension]);
    return m_cells != nullptr;
}

void FastPhysics::Release()
{
    m_released = true;
    delete this;
}

FastPhysics::~FastPhysics()
{
    m_released = true;
    if (s_global == this)
        s_global = nullptr;
}
