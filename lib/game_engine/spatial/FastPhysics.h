// The engine's simple fixed-step physics world of small sphere bodies.
#pragma once

#include <cstdint>
#include <memory>

// A world is made by Create and lives until Release. The engine keeps one global world, made at start-up;
// bodies, stepping and contacts come with the physics itself.
class FastPhysics {
public:
    // Grids beyond 1024 cells a side are refused.
    static constexpr int kMaxGridPower = 10;

    // A world with a square grid of 2^gridPower cells a side, with or without a world collision zone. Null
    // when the set-up fails: a grid power outside 0..10, a world zone that cannot be had (collision zones are
    // not available here) or cells that cannot be allocated.
    static FastPhysics* Create(bool useWorldZone, int gridPower);
    // Drops the creator's reference and destroys the world.
    void Release();

    // The global world, or null when there is none.
    static FastPhysics* GetGlobal() { return s_global; }
    static void SetGlobal(FastPhysics* world) { s_global = world; }

    int GetGridPower() const { return m_gridPower; }
    int GetGridDimension() const { return m_dimension; }

private:
    struct Cell {
        void* head = nullptr;
        void* tail = nullptr;
        Cell* nextActive = nullptr;
        Cell* previousActive = nullptr;
    };

    FastPhysics() = default;
    ~FastPhysics();
    bool SetUp(bool useWorldZone, int gridPower);

    int m_gridPower = 0;
    int m_dimension = 0;
    std::unique_ptr<Cell[]> m_cells;
    bool m_released = false;

    static inline FastPhysics* s_global = nullptr;
};
