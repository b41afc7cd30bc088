// The ground cover drawn near the camera: grass tufts and small flora meshes grown per 10 x 10-unit ground
// cell of the 7 x 7 cells around the camera, in 72 fading slots, from the flora the ground cover picks for
// each cell's surface. Cells grow the same geometry each time they enter the window.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/CommandHandler.h"
#include "utils/InternedName.h"
#include "vlengine/DetailCell.h"
#include "vlengine/FloraMesh.h"

#include <cstdint>
#include <memory>
#include <vector>

class FloraDefinition;
class GroundCover;
class GroundHeightCache;
class MapQuery;
class WarpgateDecals;
class WorldEngine;

class DetailObjects final : public CommandHandler {
public:
    static constexpr int32_t kCellSize = 10;
    static constexpr int32_t kWindowRadius = 3;
    static constexpr int32_t kSlotCount = 72;
    // Tufts and mesh points are dropped on ground steeper than this normal z.
    static constexpr float kSteepestNormalZ = 0.87f;
    static constexpr uint32_t kTuftSetMask = 0x4084;
    static constexpr uint32_t kTuftClearMask = 0x342;
    static constexpr uint32_t kMeshSetMask = 0x4086;
    static constexpr uint32_t kMeshClearMask = 0x340;

    // The ground cover and the warpgates default to the process's.
    DetailObjects(WorldEngine* engine, MapQuery& query, GroundCover* cover = nullptr,
                  WarpgateDecals* warpgates = nullptr);
    ~DetailObjects() override;

    void CommandCallback(int id, const std::vector<std::string>& args) override;

    // One frame: detailSetting is the detail-flora option (level = setting / 64), seaLevel the map's.
    void Update(const Vector3d& camera, float dt, int32_t detailSetting, float seaLevel);

    // The budgets of a level: density scale, mesh vertices, tuft vertices (all 0 for level 0).
    static void Budgets(int32_t level, int32_t& densityScale, int32_t& meshVertices, int32_t& tuftVertices);

    int32_t Level() const { return m_level; }
    int32_t ActiveCount() const { return int32_t(m_active.size()); }
    const DetailCell& Slot(int32_t index) const { return m_slots[index]; }
    const DetailCell* FindCell(int32_t cellX, int32_t cellY) const;
    // Regenerates the cell's geometry into the slot now (as a rebuild does).
    void RebuildCell(DetailCell& cell);
    DetailCell& MutableSlot(int32_t index) { return m_slots[index]; }

private:
    void ReleaseAll();
    float FindGroundHeight(const Vector3d& camera);
    void UpdateCell(DetailCell& cell, float dt, float heightFactor);
    void ChooseFlora(DetailCell& cell);
    void GrowTufts(DetailCell& cell);
    void GrowMeshes(DetailCell& cell);
    bool EmitQuad(DetailCell& cell, const FloraDefinition& flora, int32_t tuftCell, float x, float y,
                  int32_t angle, float w, float h);
    // The corner's colour from the surface under it; false on missing, base, road or lake-bed ground.
    bool CornerColour(float x, float y, uint32_t& colour) const;
    bool NearWarpgate(float x, float y) const;

    WorldEngine* m_engine;
    MapQuery& m_query;
    GroundCover* m_cover;
    WarpgateDecals* m_warpgates;
    std::unique_ptr<GroundHeightCache> m_probe;
    std::vector<DetailCell*> m_active;
    DetailCell m_slots[kSlotCount];
    bool m_reload = false;
    bool m_override = false;
    InternedName m_overrideName{"null"};
    Vector3d m_lastSearch{1.0e9f, 1.0e9f, 1.0e9f};
    Vector3d m_camera;
    int32_t m_frame = 0;
    float m_lastGroundHeight = 0.0f;
    int32_t m_level = -1;

    // Shared by the slots: scratch arrays sized by the level, the water line and the budgets.
    std::vector<FloraVertex> m_tufts;
    std::vector<FloraVertex> m_sortedTufts;
    std::vector<FloraVertex> m_meshVertices;
    float m_waterThreshold = 0.0f;
    int32_t m_densityScale = 0;
    int32_t m_meshBudget = 0;
    int32_t m_tuftBudget = 0;
};
