// A continent map's contents file "contents_<map>.mpo": the header values, the name table, the lake meshes,
// the terrain and water section codes and every placed map object.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <string>
#include <vector>

class ChunkWriter;
class FileBuffer;
class MapContents;

// One placed object: 40 bytes in the file, little-endian.
struct MapObjectRecord {
    static constexpr uint32_t kFileSize = 40;

    uint16_t nameIndex = 0;    // 0-based index into the name table of the mesh name
    int16_t instanceIndex = 0; // 1-based index of the instance name; 0 for none
    Vector3d position;
    Vector3d scale;
    int32_t rotation[3] = {0, 0, 0}; // 16384 per turn

    // Field by field; a field past the data keeps its value.
    void Read(FileBuffer& file);
    void Write(ChunkWriter& writer) const;
    // A report of the record to the debug trace.
    void Trace(int number, const MapContents& contents) const;
};

class MapContents {
public:
    // The sea level stands here until a header is read.
    static constexpr float kDefaultSeaLevel = 8.0f;

    explicit MapContents(const char* mapName = "");

    // "contents_<name>.mpo"; empty when the name is not a safe map name.
    static std::string FileName(const char* mapName);
    // Whether a load of the map would find its contents file through the file database: in a pack already
    // open, in the map's own pack where the load opens it ("maps/<name>.pak"), or loose in the data folder
    // while the database reads loose files. False for an unsafe name.
    static bool IsOnThisMachine(const char* mapName);

    // Reads the contents file of the map through the file database. False for an unsafe map name, a missing
    // file or a missing chunk. A header chunk of another version than 1.0 leaves the contents empty and
    // succeeds. Truncated chunks read counts 0, names "null" and fields 0.
    bool Load();
    // Reads the contents from a buffer already open (chunk navigation on).
    bool Read(FileBuffer& file);
    // Writes "contents_<name>.mpo" into the directory (the working directory when empty), replacing a file
    // there only once the whole new one is written. False for an unsafe name or a file that can't be made.
    bool Write(const std::string& directory = "") const;

    // The mesh name of a section code: "<map>%02d%02d" (terrain) or "<map>_oc%02d%02d" (water), column
    // code & 31, row code / 32.
    std::string SectionMeshName(int32_t code, bool water) const;
    // The names of a record; "null" for an index outside the table. The instance name is the mesh name when
    // the record has none.
    InternedName GetMeshName(const MapObjectRecord& record) const;
    InternedName GetInstanceName(const MapObjectRecord& record) const;
    bool HasValidNames(const MapObjectRecord& record) const;

    void Clear();

    InternedName name;
    float headerValue1 = kDefaultSeaLevel; // the sea level
    int32_t headerValue2 = 0;
    std::vector<InternedName> names;
    std::vector<InternedName> lakes;
    std::vector<int32_t> sections;
    std::vector<int32_t> waterSections;
    std::vector<MapObjectRecord> objects;
};
