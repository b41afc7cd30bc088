// A map loaded as the program loads one: the input is a continent's contents file, which the world controller
// reads through the file database in its phased load (terrain and water sections, lakes, ocean, objects,
// flair, sky) over a recording engine that holds a mesh for every name the contents give. Then the map's
// objects are made as the game makes them: every object of the contents is a leaf of the object tree with a
// door inside, and the loader makes a game object of each leaf and part whose class is defined.
#include "ClassDefinitions.h"
#include "ScratchIndexedFile.h"

#include "../tests/game_objects/support/TestObjectManager.h"
#include "../tests/testkit/RecordingWorldEngine.h"
#include "../tests/vlengine/WorldTestWorld.h"
#include "game_objects/model/GameObject.h"
#include "platform/sys/FileSystem.h"
#include "utils/DatabaseManager.h"
#include "utils/FatalError.h"
#include "utils/FileBuffer.h"
#include "utils/IdPool.h"
#include "utils/LogSink.h"
#include "utils/ResourceDatabase.h"
#include "utils/SinCosTables.h"
#include "vlclient/game/MapObjectLoader.h"
#include "vlengine/MapContents.h"
#include "vlengine/WeatherManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kMap = "map05";
// Load steps per input: a map of many sections takes one step per 64.
constexpr int kMaxSteps = 4096;

// A fatal error in a damaged map stops that load, not the run.
void KeepGoing(const char*)
{
}

// The object classes the seeds' maps name: a building whose doors take its own door class, and a tree.
class Definitions {
public:
    Definitions()
        : m_database(std::make_unique<ResourceDatabase>(
              InternedName("game_objects"),
              *std::make_unique<FileBuffer>(InternedName("game_objects.adb"), nullptr, 0u)))
    {
        Define("bunker", {{"type", "building"}, {"child_remap", "door_generic door_bunker"}});
        Define("door_bunker", {{"type", "door"}});
        Define("door_generic", {{"type", "door"}});
        Define("tree", {{"type", "generic"}});
    }
    ResourceDatabase& Database() { return *m_database; }

private:
    void Define(const char* name, const std::vector<std::pair<std::string, std::string>>& properties)
    {
        DefineClassLines(*m_database, name, properties);
    }

    std::unique_ptr<ResourceDatabase> m_database;
};

// The contents as the world controller will read them, so that the engine has a mesh for every name.
std::unique_ptr<MapContents> ReadContents(const uint8_t* data, size_t size)
{
    auto copy = std::make_unique<uint8_t[]>(size > 0 ? size : 1);
    if (size > 0)
        std::memcpy(copy.get(), data, size);
    FileBuffer file(InternedName(MapContents::FileName(kMap).c_str()), std::move(copy),
                    static_cast<uint32_t>(size), true);
    auto contents = std::make_unique<MapContents>(kMap);
    contents->Read(file);
    return contents;
}

void LoadWorld(const MapContents& contents)
{
    worldtest::WorldRig rig;
    for (InternedName name : contents.names)
        rig.engine.AddMesh(name.Text());
    for (int32_t code : contents.sections)
        rig.engine.AddMesh(contents.SectionMeshName(code, false));
    for (int32_t code : contents.waterSections)
        rig.engine.AddMesh(contents.SectionMeshName(code, true));
    if (rig.world.LoadMap(InternedName(kMap)) != nullptr)
        rig.StepAll(kMaxSteps);
}

void LoadObjects(const MapContents& contents, testkit::TestObjectManager& objects)
{
    testkit::RecordingWorldEngine engine;
    EngineHandle* tree = engine.NewHandle();
    uint32_t id = 0;
    for (const MapObjectRecord& record : contents.objects) {
        QuadTreeLeafInfo info;
        info.name = contents.GetMeshName(record);
        info.id = ++id;
        info.position = record.position;
        info.scale = record.scale;
        for (int i = 0; i < 3; ++i)
            info.angles[i] = record.rotation[i];
        EngineHandle* leaf = engine.AddLeaf(tree, info);
        engine.AddMeshState(tree, {leaf, "door_generic", true, record.position, {0, 0, 0}, -1});
    }
    IdPool ids(1000, 4096, false);
    MapObjectLoader loader(&objects, &ids, &engine);
    MapObjectRecordList records;
    loader.CollectRecords(tree, &records);
    loader.LoadMapObjects(records);
    for (const auto& record : records)
        if (record->object != nullptr && record->object->mMapObjectId != int32_t(record->mapId & 0xFFFF))
            __builtin_trap();
    MapObjectLoader::ReleaseRecords(records);
    objects.Reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink quiet;
    SetLogSink(&quiet);
    // The process's sky and weather, made once and without an engine (the weather is not what these inputs
    // search): each input's world uses them rather than building its own.
    static const bool ready = (BuildSinCosTables(), SetFatalErrorHandler(KeepGoing),
                               WeatherManager::Create(nullptr, nullptr), true);
    (void)ready;
    // The contents file in a folder of its own, indexed by a new file database for each input.
    static ScratchIndexedFile folder(MapContents::FileName(kMap));
    static Definitions* definitions = new Definitions;
    // The map's objects are made by one manager, emptied after each input.
    static testkit::TestObjectManager* objects =
        new testkit::TestObjectManager(definitions->Database(), true);
    if (size > 0xFFFFFFFFu)
        return 0;
    folder.Write(data, size);
    const std::unique_ptr<MapContents> contents = ReadContents(data, size);
    LoadWorld(*contents);
    LoadObjects(*contents, *objects);
    return 0;
}
