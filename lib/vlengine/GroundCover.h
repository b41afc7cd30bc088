// The ground cover's data: the flora definitions read from the "groundcover" resources, the distributions of
// flora over surface types defined by the "df_" commands of "distribution.lst", and the noise that picks a
// flora for each ground cell.
#pragma once

#include "utils/CommandHandler.h"
#include "utils/GradientNoise.h"
#include "utils/InternedName.h"
#include "vlengine/FloraDefinition.h"
#include "vlengine/FloraDistribution.h"
#include "vlengine/FloraMeshCache.h"

#include <map>
#include <memory>

class ResourceDatabase;
class WorldEngine;

class GroundCover final : public CommandHandler {
public:
    enum Command { kBegin, kFlora, kMesh, kEnd };

    // The process's ground cover (made by the world controller), or null.
    static GroundCover* Instance();

    // Registers the "df_" commands, makes the process's flora mesh cache and runs "distribution.lst" with the
    // parser restricted to this handler. The definitions come from the database when one is given, else from
    // the "groundcover" database made on first need.
    GroundCover(WorldEngine* engine, ResourceDatabase* database = nullptr);
    ~GroundCover() override;

    void CommandCallback(int id, const std::vector<std::string>& args) override;

    // The definition of that flora, read on first request; null for "null", "base", "road" and "lakebed"
    // (in any letter case).
    FloraDefinition* GetFlora(InternedName name);
    // The flora (or the mesh flora) of the surface type's distribution for a ground cell; "null" when none.
    InternedName PickFlora(InternedName surface, int32_t cellX, int32_t cellY);
    InternedName PickMeshFlora(InternedName surface, int32_t cellX, int32_t cellY);
    // Reads every definition made so far again.
    void ReloadFlora();

    const FloraDistribution* FindDistribution(InternedName name) const;
    FloraMeshCache& MeshCache() { return m_meshCache; }

    // Copied here by the detail display's "df_test".
    bool overrideFlora = false;
    InternedName overrideName{"null"};

private:
    ResourceDatabase* Database();
    void ParseFlora(FloraDefinition& flora);
    InternedName Pick(GradientNoise& noise, bool meshes, InternedName surface, int32_t cellX, int32_t cellY);

    WorldEngine* m_engine;
    ResourceDatabase* m_database;
    std::unique_ptr<ResourceDatabase> m_ownedDatabase;
    FloraMeshCache m_meshCache;
    std::map<InternedName, std::unique_ptr<FloraDefinition>> m_flora;
    GradientNoise m_floraNoise{6, 12.0f, 1.0f, 0};
    GradientNoise m_meshNoise{6, 8.0f, 1.0f, 43};
    FloraDistribution* m_current = nullptr;
    std::map<InternedName, std::unique_ptr<FloraDistribution>> m_distributions;
};
