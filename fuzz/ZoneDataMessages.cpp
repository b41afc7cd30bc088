// The world server's zone-data messages (hot spots, building updates, continent locks) into the client's zone
// data, over maps that the map contents writer made and a HUD whose overhead map takes the markers. The
// input begins with the contents file of the first zone's map behind its length (two bytes, low byte
// first), which the zone data loads with the other zones' maps, so that its buildings come from arbitrary
// bytes; the rest is a run of messages (ObjectCreateWorld's framing), each unpacked by its type byte as the
// dispatcher does and handed to the zone data. Then every zone is asked for its names, locks and nearest hot
// spot, and the markers and links are drawn again.
#include "ClassDefinitions.h"

#include "../tests/game_objects/support/ObjectCreateWorld.h"
#include "../tests/game_objects/support/TestObjectManager.h"
#include "../tests/testkit/vlclient/StubHUD.h"
#include "messages/MapOverlayMessages.h"
#include "messages/MessageFactory.h"
#include "messages/MessageTypes.h"
#include "messages/WorldStateMessages.h"
#include "platform/sys/FileSystem.h"
#include "ui/widgets/UIImageStyle.h"
#include "utils/DatabaseManager.h"
#include "utils/FileBuffer.h"
#include "utils/LogSink.h"
#include "utils/ResourceDatabase.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/ZoneTable.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlengine/MapContents.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Messages per input: every building update redraws the zone's links.
constexpr size_t kMaxMessages = 64;
constexpr int32_t kInputZone = 1;

class OverheadMap final : public HUDOverheadMap {
public:
    // One layer per zone and layer index, as the map keeps them: the hot-spot refresh empties its own only.
    OHI_UIOverlayLayer* GetOverlayLayer(int32_t zoneId, int32_t index) override
    {
        return &layers[{zoneId, index}];
    }
    UIImageStyle* GetHotSpotImage() override { return &image; }
    void OnContinentLockChanged(int32_t, int32_t) override {}

    std::map<std::pair<int32_t, int32_t>, OHI_UIOverlayLayer> layers;
    UIImageStyle image;
};

class MapHUD final : public testkit::StubHUD {
public:
    HUDOverheadMap* GetOverheadMap() override { return &map; }
    void AddChatMessage(ChatMessage&) override {}
    OverheadMap map;
};

// Buildings by mesh name and instance name ("" for none), each at x = its map guid.
bool WriteMap(const std::string& directory, const char* map,
              const std::vector<std::pair<const char*, const char*>>& objects)
{
    MapContents contents(map);
    for (const auto& [mesh, instance] : objects) {
        MapObjectRecord record;
        contents.names.emplace_back(mesh);
        record.nameIndex = static_cast<uint16_t>(contents.names.size() - 1);
        if (*instance != '\0') {
            contents.names.emplace_back(instance);
            record.instanceIndex = static_cast<int16_t>(contents.names.size());
        }
        record.position.x = static_cast<float>(contents.objects.size() + 1);
        contents.objects.push_back(record);
    }
    return contents.Write(directory);
}

// The maps of every zone in a folder of their own, the first zone's rewritten for each input; the maps'
// definitions link the first zone's buildings to each other and its warpgate to the second zone's.
class World {
public:
    World()
        : m_folder(
              (std::filesystem::temp_directory_path() / ("zonefuzz" + std::to_string(getpid()))).string()),
          m_database(std::make_unique<ResourceDatabase>(
              InternedName("game_objects"),
              *std::make_unique<FileBuffer>(InternedName("game_objects.adb"), nullptr, 0u)))
    {
        std::filesystem::create_directories(m_folder);
        const std::vector<int32_t> zones = ZoneTable::GetZoneIds();
        for (int32_t zone : zones) {
            if (IsOrbitalStationZone(zone))
                continue;
            const char* map = ZoneTable::GetMapNameById(zone);
            Define(map, {});
            if (zone != kInputZone)
                WriteMap(m_folder, map, {{"warpgate", "WG"}, {"amp_station", "Amp"}, {"tower_b", ""}});
        }
        const char* first = ZoneTable::GetMapNameById(kInputZone);
        Define(first, {{"type", "building"},
                       {"building_link_1", "Amp TP_A"},
                       {"building_link_2", "TP_A T"},
                       {"warpgate1", std::string("WG ") + ZoneTable::GetShortNameById(2) + " WG"}});
        m_inputFile = m_folder + "/" + MapContents::FileName(first);
        m_objects = std::make_unique<testkit::TestObjectManager>(*m_database, true);
    }
    ~World() { std::filesystem::remove_all(m_folder); }

    // Writes the first zone's map and indexes the folder again.
    void SetInputMap(const uint8_t* bytes, size_t size)
    {
        if (std::FILE* out = std::fopen(m_inputFile.c_str(), "wb")) {
            if (size > 0)
                std::fwrite(bytes, 1, size, out);
            std::fclose(out);
        }
        const std::string start = platform::CurrentDirectory();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_folder);
        DatabaseManager::Instance()->DiskReadAllowed = 1;
        platform::ChangeDirectory(start);
    }

    GameObjectManager* Objects() { return m_objects.get(); }

private:
    void Define(const char* name, const std::vector<std::pair<std::string, std::string>>& properties)
    {
        DefineClassLines(*m_database, name, properties);
    }

    std::string m_folder;
    std::string m_inputFile;
    std::unique_ptr<ResourceDatabase> m_database;
    std::unique_ptr<testkit::TestObjectManager> m_objects;
};

void Deliver(ClientZoneDataManager& zones, const uint8_t* bytes, size_t size)
{
    if (size == 0)
        return;
    const int type = bytes[0];
    if (type != PPT_HOTSPOTUPDATE && type != PPT_BUILDINGINFOUPDATE && type != PPT_CONTINENTAL_LOCK_UPDATE)
        return;
    std::unique_ptr<GameMessage> message = CreateMessage(type);
    try {
        if (!message || !message->UnpackFrom(bytes, size))
            return;
    } catch (const BitStream::EBufferUnderflow&) {
        return;
    }
    if (type == PPT_HOTSPOTUPDATE)
        zones.OnHotSpotUpdate(static_cast<HotspotUpdateMessage&>(*message));
    else if (type == PPT_BUILDINGINFOUPDATE)
        zones.OnBuildingInfoUpdate(static_cast<BuildingInfoUpdateMessage&>(*message));
    else
        zones.OnContinentalLockUpdate(static_cast<ContinentalLockUpdateMessage&>(*message));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    SetLogSink(&sink);
    static World* world = new World; // kept for the whole run
    if (size < 2)
        return 0;
    const size_t length = data[0] | static_cast<size_t>(data[1]) << 8;
    const size_t mapBytes = length < size - 2 ? length : size - 2;
    world->SetInputMap(data + 2, mapBytes);
    {
        // The HUD outlives the zone data, which draws in its map. As the program's instance, the zone data
        // goes on whether or not its maps all loaded.
        MapHUD hud;
        ClientZoneDataManager zones(world->Objects(), nullptr);
        zones.Initialize();
        zones.SetHud(&hud);
        const uint8_t* messages = data + 2 + mapBytes;
        for (const testkit::MessageFrame& frame :
             testkit::SplitMessages(messages, size - 2 - mapBytes, kMaxMessages))
            Deliver(zones, frame.bytes, frame.size);

        zones.RefreshHotSpotMarkers(true);
        zones.RefreshAllBuildingLinks();
        for (int32_t zone : ZoneTable::GetZoneIds()) {
            int32_t empire = 0;
            bool sanctuary = false;
            zones.GetZoneLockInfo(zone, empire, sanctuary);
            zones.UpdateAmpStationBenefits(zone);
            const ClientZoneDataManager::HotSpot* nearest = zones.FindNearestHotSpot(zone, Vector3d{1, 1, 0});
            if (nearest != nullptr && nearest->zoneId != zone)
                __builtin_trap();
            for (int32_t guid = 0; guid <= 6; ++guid)
                zones.GetBuildingName(zone, guid);
        }
        zones.ClearHotSpots();
    }
    return 0;
}
