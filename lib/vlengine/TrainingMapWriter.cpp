// Building and writing the training map.
#include "vlengine/TrainingMapWriter.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/mesh/VertexFormat.h"
#include "platform/sys/FileSystem.h"
#include "utils/InternedName.h"
#include "vlengine/MapContents.h"
#include "vlengine/SurfaceTile.h"
#include "vlengine/TerrainSurfaces.h"

#include <cstdio>
#include <cstring>

namespace {

// Opens, fills and saves the mesh systems of the map in the working directory.
class MeshSystems {
public:
    explicit MeshSystems(Engine3d& engine) : m_engine(engine) {}
    ~MeshSystems()
    {
        if (m_collision != nullptr)
            m_engine.ReleaseCollisionRepresentation(m_collision);
        if (m_open != nullptr)
            m_engine.ReleaseMeshSystem(m_open);
    }
    MeshSystems(const MeshSystems&) = delete;
    MeshSystems& operator=(const MeshSystems&) = delete;

    bool Begin(const char* name)
    {
        m_name = name;
        m_open = m_engine.CreateMeshSystem(InternedName(name), false);
        return m_open != nullptr;
    }
    // A quad of two triangles; with a collision primitive named, its triangles also go into the system's
    // collision representation.
    void Quad(const char* material, const Vector3d corners[4], uint32_t colour,
              const char* primitive = nullptr)
    {
        if (primitive != nullptr) {
            if (m_collision == nullptr)
                m_collision = m_engine.CreateCollisionRepresentation(InternedName(m_name.c_str()));
            const InternedName name(primitive);
            m_engine.AddToCollisionRepresentation(m_collision, name, corners[0], corners[1], corners[2]);
            m_engine.AddToCollisionRepresentation(m_collision, name, corners[0], corners[2], corners[3]);
        }
        LitVertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = LitVertex{corners[i].x, corners[i].y, corners[i].z, colour, 0.0f, 0.0f};
        m_engine.AddTri(m_open, m_name.c_str(), material, VertexFormat::kLit, &v[0], &v[1], &v[2]);
        m_engine.AddTri(m_open, m_name.c_str(), material, VertexFormat::kLit, &v[0], &v[2], &v[3]);
    }
    // An axis-aligned box, each face wound both ways so that it shows from within as from without; its
    // outside faces make the collision primitive when one is named.
    void Box(const char* material, const Vector3d& low, const Vector3d& high, uint32_t colour,
             const char* primitive = nullptr)
    {
        const auto at = [&](int i) {
            return Vector3d{(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z};
        };
        static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (const auto& face : kFaces) {
            const Vector3d corners[4] = {at(face[0]), at(face[1]), at(face[2]), at(face[3])};
            const Vector3d reversed[4] = {corners[3], corners[2], corners[1], corners[0]};
            Quad(material, corners, colour, primitive);
            Quad(material, reversed, colour);
        }
    }
    // Saves the open system as "<name>.msh", with its collision representation "<name>.crp" when it has
    // one, and releases both.
    bool End()
    {
        const bool withCollision = m_collision != nullptr;
        bool saved = !withCollision || m_engine.SaveCollisionRepresentation(m_collision, nullptr);
        saved = m_engine.SaveMeshSystem(m_open, withCollision, 0) && saved;
        if (withCollision)
            m_engine.ReleaseCollisionRepresentation(m_collision);
        m_engine.ReleaseMeshSystem(m_open);
        m_collision = nullptr;
        m_open = nullptr;
        return saved && platform::IsRegularFile(m_name + ".msh");
    }

private:
    Engine3d& m_engine;
    std::string m_name;
    EngineHandle* m_open = nullptr;
    EngineHandle* m_collision = nullptr;
};

std::string SectionName(int column, int row)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%s%02d%02d", TrainingMapWriter::kMapName, column, row);
    return name;
}

bool WriteMeshes(Engine3d& engine, std::string& error)
{
    MeshSystems meshes(engine);
    const float size = TrainingMapWriter::kSectionSize;
    for (int row = 0; row < TrainingMapWriter::kSectionsPerSide; ++row) {
        for (int column = 0; column < TrainingMapWriter::kSectionsPerSide; ++column) {
            const std::string name = SectionName(column, row);
            if (!meshes.Begin(name.c_str())) {
                error = "could not make the mesh system " + name;
                return false;
            }
            const float x0 = size * float(column);
            const float y0 = size * float(row);
            const Vector3d ground[4] = {
                {x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}};
            // A checkerboard of two greens shows the player moving.
            meshes.Quad(TrainingMapWriter::kGroundMaterial, ground,
                        ((row + column) & 1) ? TrainingMapWriter::kGrassLightColour
                                             : TrainingMapWriter::kGrassColour,
                        "cdtri_ground");
            if (!meshes.End()) {
                error = "could not save " + name + ".msh";
                return false;
            }
        }
    }
    if (!meshes.Begin("crate")) {
        error = "could not make the mesh system crate";
        return false;
    }
    meshes.Box(TrainingMapWriter::kCrateMaterial, {-4, -4, 0}, {4, 4, 8}, TrainingMapWriter::kCrateColour,
               "cdbox_crate");
    if (!meshes.End()) {
        error = "could not save crate.msh";
        return false;
    }
    if (!meshes.Begin("skydome1")) {
        error = "could not make the mesh system skydome1";
        return false;
    }
    meshes.Box(TrainingMapWriter::kSkyMaterial, {-60, -60, -60}, {60, 60, 60}, TrainingMapWriter::kSkyColour);
    if (!meshes.End()) {
        error = "could not save skydome1.msh";
        return false;
    }
    return true;
}

bool WriteContents(const std::string& directory, std::string& error)
{
    MapContents contents(TrainingMapWriter::kMapName);
    contents.headerValue1 = -10.0f; // the sea level, below the ground
    for (int row = 0; row < TrainingMapWriter::kSectionsPerSide; ++row)
        for (int column = 0; column < TrainingMapWriter::kSectionsPerSide; ++column)
            contents.sections.push_back(row * 32 + column);
    contents.names = {InternedName("crate")};
    for (const Vector3d& at : TrainingMapWriter::CratePositions()) {
        MapObjectRecord record;
        record.nameIndex = 0;
        record.position = at;
        record.scale = {1, 1, 1};
        contents.objects.push_back(record);
    }
    if (!contents.Write(directory)) {
        error = "could not write " + MapContents::FileName(TrainingMapWriter::kMapName);
        return false;
    }
    return true;
}

// One surface, grass, over every cell of every section.
bool WriteSurfaces(const std::string& directory, std::string& error)
{
    const std::string base = directory + "/" + TrainingMapWriter::kMapName;
    if (!TerrainSurfaces::WriteNames(base, {"grass"})) {
        error = "could not write the surface names";
        return false;
    }
    for (int row = 0; row < TrainingMapWriter::kSectionsPerSide; ++row) {
        for (int column = 0; column < TrainingMapWriter::kSectionsPerSide; ++column) {
            SurfaceTile tile;
            tile.originX = column * SurfaceTile::kTileSize;
            tile.originY = row * SurfaceTile::kTileSize;
            for (int y = 0; y < SurfaceTile::kCellsPerSide; ++y)
                for (int x = 0; x < SurfaceTile::kCellsPerSide; ++x)
                    tile.CellAtIndex(x, y)[0] = 1;
            if (!tile.Write(directory + "/" + SectionName(column, row))) {
                error = "could not write the surface tile " + SectionName(column, row);
                return false;
            }
        }
    }
    return true;
}

} // namespace

std::vector<Vector3d> TrainingMapWriter::CratePositions()
{
    return {{560, 512, 0}, {560, 528, 0}, {512, 580, 0}, {460, 470, 0}, {600, 440, 0}};
}

bool TrainingMapWriter::Write(Engine3d& engine, const std::string& directory, std::string& error)
{
    if (!platform::IsDirectory(directory)) {
        error = "no directory " + directory;
        return false;
    }
    const std::string start = platform::CurrentDirectory();
    if (!platform::ChangeDirectory(directory)) {
        error = "could not enter " + directory;
        return false;
    }
    const bool meshes = WriteMeshes(engine, error);
    platform::ChangeDirectory(start);
    return meshes && WriteContents(directory, error) && WriteSurfaces(directory, error);
}
