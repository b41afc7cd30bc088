// The in-world targets' seeds: objects made by a test object manager over the in-world classes and written by
// the object model's writer, and the world server's messages about them packed by their own packers.
#include "InWorldSeeds.h"

#include "InWorldClasses.h"

#include "../game_objects/support/ObjectCreateBytes.h"
#include "../game_objects/support/TestObjectManager.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "messages/ActionMessages.h"
#include "messages/AttachmentMessages.h"
#include "messages/AttributeMessages.h"
#include "messages/AvatarStateMessages.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/CombatReportMessages.h"
#include "messages/DamageReportMessages.h"
#include "messages/DropPodMessages.h"
#include "messages/EnvironmentMessages.h"
#include "messages/HitMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectProgressMessages.h"
#include "messages/ObjectStateMessages.h"
#include "messages/ServiceMessages.h"
#include "messages/SpawnMessages.h"
#include "messages/TerminalMessages.h"
#include "messages/WeaponMessages.h"
#include "messages/WorldStateMessages.h"
#include "utils/FileBuffer.h"
#include "utils/ResourceDatabase.h"
#include "game_engine/core/Engine3d.h"
#include "messages/CharacterMessages.h"
#include "platform/sys/FileSystem.h"
#include "utils/IniFile.h"
#include "vlclient/hud/HUDAlarm.h"
#include "vlclient/map/HUDRadar.h"
#include "vlclient/social/ChatCommandTable.h"
#include "vlclient/social/HUDChat.h"
#include "vlengine/TrainingGroundsWriter.h"
#include "vlengine/TrainingMapWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <utility>

namespace fuzzseeds {

namespace {

using Bytes = std::vector<uint8_t>;

// A record: the message's length, low byte first, then the message.
void AppendRecord(Bytes& payload, const Bytes& message)
{
    // The length takes two bytes, so a message may be at most 65535 bytes long. One of 300 bytes
    // (0x012C) starts with 0x2C, 0x01. An empty message would come out as the same two zero bytes
    // as AppendFrameBreak writes, so callers must not pass one as an ordinary record.
    payload.push_back(static_cast<uint8_t>(message.size()));
    payload.push_back(static_cast<uint8_t>(message.size() >> 8));
    payload.insert(payload.end(), message.begin(), message.end());
}
void AppendMessage(Bytes& payload, GameMessage& message)
{
    // Pack has to run before the bytes and their count are read, since it is what fills them from
    // the message's fields. The bytes are copied into a temporary, so the payload keeps nothing
    // that belongs to the message.
    message.Pack();
    AppendRecord(payload, Bytes(message.GetBytes(), message.GetBytes() + message.GetByteLength()));
}
// The empty record that ends a payload: what follows arrives a frame later.
void AppendFrameBreak(Bytes& payload)
{
    // Two zero bytes read as a record of length zero, in the same framing AppendRecord uses.
    payload.push_back(0);
    payload.push_back(0);
}

// The guids of the world's objects, beside the player.
enum Guid : uint16_t {
    // The values run on from 1000 without gaps, so the rifle is 1001 and kBot at the end is 1037.
    // The order matters: AppendAll writes the records by rising guid, and a name put in the middle
    // shifts the guids after it and so the bytes of the seeds that carry them. New names are best
    // added at the end.
    kSoldier = 1000,
    kSoldierRifle,
    kRound,
    kSeeker,
    kBuggy,
    kAircraft,
    kHover,
    kHut,
    kTerminal,
    kDoor,
    kLauncher,
    kGrenade,
    kApplicator,
    kMedkit,
    kBandage,
    kCapture,
    kMedical,
    kImplants,
    kTube,
    kVehiclePad,
    kShuttlePad,
    kWarpgate,
    kWarpZone,
    kSilo,
    kGenerator,
    kLocker,
    kTrade,
    kBank,
    kRek,
    kUplink,
    kSensor,
    kBoomer,
    kTrigger,
    kDispenser,
    kLock,
    kMine,
    kCampfire,
    kBot,
};

// Pairs a class name with the guid its object gets. The World constructor walks a table of these,
// and the class name must be one that InWorldClassLines defines, or no object comes of the row.
struct Placed {
    const char* className;
    uint16_t guid;
};

// One of each kind of object, top-level, in a ring around the player's spot.
const Placed kPlaced[] = {
    {TrainingGroundsWriter::kBuggy, kBuggy},
    {TrainingGroundsWriter::kAircraft, kAircraft},
    {TrainingGroundsWriter::kHover, kHover},
    {TrainingGroundsWriter::kBuilding, kHut},
    {TrainingGroundsWriter::kTerminal, kTerminal},
    {TrainingGroundsWriter::kDoor, kDoor},
    {"range_launcher", kLauncher},
    {"range_grenade", kGrenade},
    {"range_applicator", kApplicator},
    {"range_medkit", kMedkit},
    {"range_bandage", kBandage},
    {"range_capture", kCapture},
    {"range_medical", kMedical},
    {"range_implants", kImplants},
    {"range_tube", kTube},
    {"range_vehicle_pad", kVehiclePad},
    {"range_shuttle_pad", kShuttlePad},
    {"range_warpgate", kWarpgate},
    {"range_warp_zone", kWarpZone},
    {"range_silo", kSilo},
    {"range_generator", kGenerator},
    {"range_locker", kLocker},
    {"range_trade", kTrade},
    {"range_bank", kBank},
    {"range_rek", kRek},
    {"range_uplink", kUplink},
    {"range_sensor", kSensor},
    {"range_boomer", kBoomer},
    {"range_trigger", kTrigger},
    {"range_dispenser", kDispenser},
    {"range_lock", kLock},
    {"range_mine", kMine},
    {"range_campfire", kCampfire},
    {"avatar_bot", kBot},
};

// The world's objects as the world server describes them.
class World {
public:
    // Builds the whole world at once: the classes go into the database, then each object is
    // created, given its state and written to bytes straight away. The database starts from a
    // buffer of zero length, so its classes come from the lines fed in below. That buffer is a
    // temporary and is gone once the member is initialized.
    World()
        : m_database(InternedName("game_objects"),
                     *std::make_unique<FileBuffer>(InternedName("game_objects.adb"), nullptr, 0u))
    {
        // Each line is cut at single spaces. The loop takes the words that have a space after them
        // and the push_back behind it takes the last one, so "a b c" gives two words from the loop
        // and one after it. Two spaces in a row would give an empty word between them.
        for (const std::string& line : InWorldClassLines()) {
            std::vector<std::string> words;
            size_t start = 0;
            for (size_t end; (end = line.find(' ', start)) != std::string::npos; start = end + 1)
                words.push_back(line.substr(start, end - start));
            words.push_back(line.substr(start));
            // The keyword stays in the list as word 0. Any first word other than "add_resource" is
            // handed on as a property, so a misspelt keyword is not caught here.
            m_database.CommandCallback(words[0] == "add_resource" ? ResourceDatabase::kAddResource
                                                                  : ResourceDatabase::kAddProperty,
                                       words);
        }
        // The manager works on the database by reference, and the objects below are created by
        // class name, so the class lines have to be in before the first Create.
        m_manager = std::make_unique<testkit::TestObjectManager>(m_database);
        const Vector3d start = TrainingMapWriter::kStart;
        // Another soldier of another empire, a rifle in his hand.
        auto* soldier = static_cast<Avatar*>(m_manager->Create(kInWorldPlayerClass, kSoldier));
        // The cast above is unchecked: kInWorldPlayerClass must be defined by the class lines and
        // must make an Avatar. All of the soldier's state is set before ObjectCreateBytes runs,
        // because his record is a snapshot of that moment.
        soldier->mEmpire = GameObject::kEmpireNC;
        soldier->SetSex(Avatar::kSexFemale);
        soldier->SetArmorType(Avatar::kArmorLite, 0);
        soldier->SetName(u"Other");
        soldier->SetPosition({start.x + 6.0f, start.y, start.z});
        // The rifle gets no entry of its own in m_records. It is attached and put in hand before
        // the soldier is written, and the seeds that use kSoldierRifle list only kSoldier among
        // their creates.
        GameObject* rifle = m_manager->Create("training_rifle", kSoldierRifle);
        soldier->AddChild(rifle, 0);
        soldier->SetHeldObject(rifle);
        m_records[kSoldier] = testkit::ObjectCreateBytes(*soldier, true);
        // His shots in flight.
        for (const auto& [className, guid] : {std::pair{"training_rifle_round", kRound}, {"range_seeker", kSeeker}}) {
            // Both shots start one unit in front of the soldier, who stands at +6, and fly at 40
            // units along negative x, towards the player's start.
            GameObject* shot = m_manager->Create(className, guid);
            shot->SetPosition({start.x + 5.0f, start.y, start.z + 1.5f});
            shot->mVelocity = {-40.0f, 0.0f, 0.0f};
            m_records[guid] = testkit::ObjectCreateBytes(*shot, true);
        }
        int ring = 0;
        for (const Placed& placed : kPlaced) {
            GameObject* object = m_manager->Create(placed.className, placed.guid);
            // A class that makes no object is passed over without a record and without using up a
            // place in the ring. AppendCreates then skips its guid as well.
            if (object == nullptr)
                continue;
            // The step is 0.18 radians, and the table's 34 objects end at 33 * 0.18 = 5.94, just
            // short of a full circle (6.28). Index 35 would come to 6.30 and land almost on top of
            // the first object, so a longer table needs a smaller step.
            const float angle = float(ring++) * 0.18f;
            object->SetPosition({start.x + 12.0f * std::cos(angle), start.y + 12.0f * std::sin(angle), start.z});
            // ring has already moved on by one here, so the empires go 1, 2, 0, 1 and so on,
            // starting with 1 for the first object.
            object->mEmpire = ring % 3;
            m_records[placed.guid] = testkit::ObjectCreateBytes(*object, true);
        }
    }
    // The manager is emptied while the database its objects were made from still exists.
    ~World() { m_manager->Reset(); }

    // The create records of the objects, in guid order.
    void AppendCreates(Bytes& payload, const std::vector<uint16_t>& guids) const
    {
        // The records follow the order of the list given, so the caller decides which object is
        // made first. A guid without a record is left out silently, which covers the rifle and any
        // class that made no object.
        for (uint16_t guid : guids) {
            const auto found = m_records.find(guid);
            if (found != m_records.end())
                AppendRecord(payload, found->second);
        }
    }
    void AppendAll(Bytes& payload) const
    {
        // The map is sorted by guid, so the soldier comes first, then his shots, then the ring.
        for (const auto& [guid, record] : m_records)
            AppendRecord(payload, record);
    }
    // Gives the live object, for the messages whose constructors take an object and not a guid. It
    // also finds the rifle, which has no record.
    GameObject* Object(uint16_t guid) const { return m_manager->GetObject(guid); }

private:
    // The manager is built on this database, so the database is declared first: members are
    // destroyed in reverse order, and the manager must go before it.
    ResourceDatabase m_database;
    std::unique_ptr<testkit::TestObjectManager> m_manager;
    // The create records by guid, as taken in the constructor. A later change to an object does
    // not alter its record.
    std::map<uint16_t, Bytes> m_records;
};

// Positions are offsets from the player's start, in step with where World puts things: Near(6, 0,
// 1.5f) is at the soldier, and Near(12, 0, 0) is at the buggy, which is first in the ring at angle
// 0.
MessageVector Near(float dx, float dy, float dz)
{
    const Vector3d start = TrainingMapWriter::kStart;
    return {start.x + dx, start.y + dy, start.z + dz};
}

} // namespace

void WriteWorldMessageSeeds(const SeedSaver& save)
{
    // One world serves every seed below. Each seed picks from it only the create records its
    // messages need.
    const World world;
    const uint16_t player = kInWorldPlayerGuid;
    // A seed is one payload: first the creates, in the order listed, then whatever the callback
    // appends. The creates must lead, because the messages refer to those objects by guid. Unless
    // the callback adds a break, everything arrives in the same frame.
    const auto seed = [&](const std::string& name, const std::vector<uint16_t>& creates,
                          const std::function<void(Bytes&)>& messages) {
        Bytes payload;
        world.AppendCreates(payload, creates);
        messages(payload);
        save("WorldMessages", name, payload);
    };
    // Lets a message be built right in the call. Inside the lambda the parameter has a name and so
    // is an lvalue, which AppendMessage needs for its non-const reference.
    const auto add = [](Bytes& payload, GameMessage&& message) { AppendMessage(payload, message); };

    // This payload holds creates alone, without messages or frame breaks.
    Bytes all;
    world.AppendAll(all);
    save("WorldMessages", "every_kind", all);

    // Another player's shots: made, then a state a frame apart, the last one a hit on the player.
    seed("shots_followed", {kSoldier, kRound, kSeeker}, [&](Bytes& p) {
        // The break comes first in each step, so the creates have a frame to themselves before the
        // first state. The round's x offset goes 5, 3, 1, -1, passing the player's start on the
        // last step, while the seeker moves sideways by one unit a step and turns as it goes. Only
        // step 3 sets the final flag and names what was hit: the player for the round, the buggy
        // for the seeker.
        for (int step = 0; step < 4; ++step) {
            AppendFrameBreak(p);
            const bool last = step == 3;
            add(p, ProjectileStateMessage(kRound, Near(5.0f - 2.0f * step, 0, 1.5f), {-40.0f, 0, 0}, {0, 0, 8192},
                                          0, last, last ? player : 0));
            add(p, ProjectileStateMessage(kSeeker, Near(5.0f, 1.0f * step, 1.5f), {0, 30.0f, 2.0f},
                                          {0, 1024 * step, 0}, 1, last, last ? kBuggy : 0));
        }
    });
    seed("weapon_events", {kSoldier}, [&](Bytes& p) {
        // These messages take the rifle object itself, while the reload and fire mode messages
        // below take its guid. Listing kSoldier as the only create is enough for both.
        add(p, WeaponDryFireMessage(*world.Object(kSoldierRifle)));
        add(p, WeaponJammedMessage(*world.Object(kSoldierRifle)));
        add(p, ReloadMessage(kSoldierRifle, 30, 0));
        add(p, ChangeFireModeMessage(kSoldierRifle, 1));
        add(p, ObjectHeldMessage(0, kSoldier, true));
        add(p, AvatarGrenadeStateMessage(kSoldier, 1));
        add(p, ProjectileLaunchMessage(kSoldierRifle, Near(6, 0, 1.5f), {0, 0, 0}, 1, {-30, 0, 0}));
    });
    seed("damage_to_player", {kSoldier}, [&](Bytes& p) {
        add(p, HitNoticeMessage(kSoldier, player));
        add(p, DamageMessage(player, 25, kSoldier, false));
        add(p, DamageWithPositionMessage(10, Near(6, 0, 1)));
        add(p, AggravatedDamageMessage(player, 5));
        add(p, TriggerEnvironmentalDamageMessage(1, player, 7));
        add(p, OxygenStateMessage(player, 0.5f, true));
        // The source is given by guid and the target by name, so both ways of naming a party are
        // packed in the same message.
        DamageFeedbackParty source;
        source.isGuid = true;
        source.guid = kSoldier;
        DamageFeedbackParty target;
        target.isName = true;
        target.name = u"Tester";
        for (int32_t kind = 0; kind < 4; ++kind)
            add(p, DamageFeedbackMessage(kind, source, target, kind, 12, kind));
    });
    seed("destroy_and_dead", {kSoldier, kBuggy}, [&](Bytes& p) {
        // The buggy is destroyed first and then the player, and only after that do the two dead
        // states follow, with state 1 before state 2.
        add(p, DestroyMessage(kBuggy, kSoldier, kSoldierRifle, Near(12, 0, 0)));
        add(p, DestroyMessage(player, kSoldier, kSoldierRifle, Near(0, 0, 0)));
        add(p, AvatarDeadStateMessage(1, 10000, 5000, Near(0, 0, 0), 0));
        add(p, AvatarDeadStateMessage(2, 10000, 0, Near(0, 0, 0), 0));
    });
    seed("object_actions", {kBuggy, kHut, kVehiclePad, kSoldier, kBot}, [&](Bytes& p) {
        // The bound is the message's own count, so an action added there is covered here without a
        // change. Each action goes to both an avatar and a vehicle.
        for (int32_t action = 0; action < GenericObjectActionMessage::kActionTypeCount; ++action) {
            add(p, GenericObjectActionMessage(world.Object(kSoldier), action));
            add(p, GenericObjectActionMessage(world.Object(kBuggy), action));
        }
        add(p, GenericObjectActionMessage(world.Object(kVehiclePad), 5));
        for (int32_t action = 0; action < 8; ++action)
            add(p, GenericObjectAction2Message(action, world.Object(kSoldier), world.Object(kBuggy)));
        add(p, TriggerBotActionMessage(kBot, 1, 0, 0));
    });
    seed("detection", {kSoldier, kSensor, kBuggy}, [&](Bytes& p) {
        // Each type is sent in both forms of the message, with and without the third object. The
        // objects are dereferenced, so the sensor, the soldier and the buggy must all have been
        // created in World.
        for (int32_t type = 0; type < 6; ++type) {
            add(p, ObjectDetectedMessage(*world.Object(kSensor), *world.Object(kSoldier), type));
            add(p, ObjectDetectedMessage(*world.Object(kSoldier), *world.Object(kSensor), *world.Object(kBuggy),
                                         type));
        }
    });
    seed("actions_in_progress", {kSoldier, kMedical, kTerminal}, [&](Bytes& p) {
        // Every type from 0 to 11 is reported at 50 and then cancelled before the next one starts.
        for (int32_t type = 0; type < 12; ++type) {
            add(p, ActionProgressMessage(type, 50));
            add(p, ActionCancelMessage(type, player, kMedical));
        }
        // The same terminal is taken into use and then released, so the second message has a use
        // to end.
        add(p, MedicalTerminalUseMessage(player, kMedical, true));
        add(p, MedicalTerminalUseMessage(player, kMedical, false));
    });
    seed("deployed", {kHut}, [&](Bytes& p) {
        for (int32_t status = 0; status < 5; ++status)
            add(p, ObjectDeployedMessage(status, InternedName("range_mine"), status, 10, kHut));
        add(p, ObjectDeployedCountMessage(kHut, {{0, 2}, {3, 1}}));
    });
    seed("empire_and_zone", {kSoldier, kBuggy}, [&](Bytes& p) {
        // The values run from -1 to 3, one below and one above the 0 to 2 that World gives its
        // ring of objects. The buggy and the soldier end on 3, and the player is set to 1
        // afterwards.
        for (int32_t empire = -1; empire < 4; ++empire) {
            add(p, SetEmpireMessage(kBuggy, empire));
            add(p, SetEmpireMessage(kSoldier, empire));
        }
        add(p, SetEmpireMessage(player, 1));
        // The loop goes one past kExpelledForRank, so the value just after that constant is also
        // sent.
        for (int32_t zone = 0; zone <= TrainingZoneMessage::kExpelledForRank + 1; ++zone)
            add(p, TrainingZoneMessage(player, zone));
    });
    seed("vehicles", {kBuggy, kAircraft, kHover, kSoldier}, [&](Bytes& p) {
        add(p, CargoMountPointStatusMessage(kAircraft, kBuggy, kBuggy, 0, 1, 1));
        add(p, DeployRequestMessage(player, kBuggy, 0, 2));
        add(p, OffshoreVehicleMessage(player, kHover, 1));
        add(p, LinkDeadAwarenessMessage(kSoldier, kBuggy, 1));
        add(p, RepairMessage(kBuggy, 40));
        add(p, QuantityUpdateMessage(kBuggy, 3));
        add(p, AvatarVehicleTimerMessage(world.Object(kSoldier), InternedName(TrainingGroundsWriter::kBuggy), 60));
        add(p, DelayedPathMountMessage(player, kBuggy, 0, true));
        // This one has a name because SetVehicle must be called before the message is packed.
        // std::move is only there so that it binds to the rvalue parameter of add. The damage seed
        // sends the same message without a vehicle part.
        OxygenStateMessage oxygen(player, 1.0f, false);
        oxygen.SetVehicle(kHover, 0.25f, true);
        add(p, std::move(oxygen));
    });
    seed("objects_moved", {kSoldier, kBuggy, kBandage, kLocker}, [&](Bytes& p) {
        // The order counts: the rifle gets its state as the soldier's child before it is detached
        // from him.
        add(p, ChildObjectStateMessage(kSoldierRifle, 100, -200));
        add(p, ObjectDetachMessage(kSoldier, kSoldierRifle, Near(6, 1, 0), {0, 0, 0}));
        add(p, InventoryStateMessage(kBandage, 0, kLocker, 2));
        add(p, ArmorChangedMessage(kSoldier, 2, 1));
        add(p, ArmorChangedMessage(player, 1, 0));
        add(p, TriggerEffectMessage(kBuggy, "training_spray_water", Near(12, 0, 0), {0, 0, 0}, true, true, 500));
        add(p, TriggerSoundMessage(3, Near(2, 2, 0), 50, 0.8f));
        // The bandage was moved into the locker above, so this deletes an object that already sits
        // in another's inventory.
        add(p, ObjectDeleteMessage(kBandage, true));
    });
    seed("implants_and_incentives", {kSoldier}, [&](Bytes& p) {
        for (int32_t action = 0; action < 4; ++action)
            add(p, AvatarImplantActionMessage(world.Object(kSoldier), action, 0, action));
        add(p, EmpireIncentivesMessage({0.1f, 0.2f, 0.0f}, {0.0f, 0.5f, 1.0f}, {30.0f, 40.0f, 30.0f}));
        add(p, NSyncMessage());
        add(p, GenericActionMessage());
    });
}

namespace {

// A file that cannot be opened reads as empty and raises no error, so the caller would save a seed
// without contents. Binary mode keeps the bytes as they are on disk.
Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies by the string's length, not up to a zero, so a zero byte inside the text would be kept.
Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace

void WriteMapOrderSeeds(const SeedSaver& save, const std::string& scratch)
{
    namespace fs = std::filesystem;
    // The folder is emptied first because the seeds refer to files by their index in it: one left
    // over from an earlier run would shift the indexes. Everything under this path is deleted, so
    // it must hold nothing else of use.
    const std::string folder = scratch + "/map_order";
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    bool written = false;
    {
        // The engine lives in its own block so that it is gone before DestroySingletons is called.
        // The map's files are on disk by then and are read back below.
        Engine3d engine{EngineInitParams{}};
        engine.InitResources();
        std::string reason;
        written = TrainingMapWriter::Write(engine, folder, reason);
    }
    Engine3d::DestroySingletons();
    // Without a map no seed of this target is saved, not even the orders alone, and the reason is
    // dropped.
    if (!written)
        return;
    // Directory order is unspecified, so the list is sorted to give each file a stable index. That
    // index goes into the input, so whoever reads the input has to build the list with the same
    // filter and the same order.
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && IsLooseTrainingMapFile(entry.path().filename().string()))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    const std::string map = TrainingMapWriter::kMapName;
    // An order is two records in one frame: the start of zoning, then the map to load. Both
    // messages are named locals because AppendMessage takes a non-const reference.
    const auto order = [](const std::string& mapName, const std::string& zone, uint16_t idBase, uint32_t idCount,
                          bool combat, uint32_t option, uint32_t checksum) {
        Bytes payload;
        BeginZoningMessage zoning;
        AppendMessage(payload, zoning);
        LoadMapMessage load(mapName, zone, idBase, idCount, combat, option, checksum);
        AppendMessage(payload, load);
        return payload;
    };
    // The input's layout is one byte for the file index, two for the order's length with the low
    // byte first, then the order and the file's contents. File 3 with an order of 300 bytes begins
    // 3, 44, 1. The contents carry no length of their own and run to the end of the input.
    const auto input = [](size_t file, const Bytes& orderPayload, const Bytes& contents) {
        Bytes bytes{static_cast<uint8_t>(file), static_cast<uint8_t>(orderPayload.size()),
                    static_cast<uint8_t>(orderPayload.size() >> 8)};
        bytes.insert(bytes.end(), orderPayload.begin(), orderPayload.end());
        bytes.insert(bytes.end(), contents.begin(), contents.end());
        return bytes;
    };
    // Each file of the map as written, under the plain order: of the sections' files only the first
    // section's (the others are alike), and of the overhead map's images their first 4 KB (the header and the
    // start of the pixels: whole, they would make every input the fuzzer tries as long).
    const Bytes plain = order(map, map, 1, 2, false, 0, 0xFFFFFFFFu);
    const std::string firstSection = map + "0000.";
    // The index must fit one byte, and stopping below 255 keeps that value free for the orders
    // saved at the end, which go with no file from the list and have empty contents.
    for (size_t i = 0; i < files.size() && i < 255; ++i) {
        const std::string name = files[i].filename().string();
        // The size test comes first so that the character after the map's name can be read. For a
        // map called demo, demo0000.abc is a section's file and kept, demo0001.abc is one and
        // skipped, and demo.abc is no section's file and kept.
        const bool section = name.size() > firstSection.size() && name.rfind(map, 0) == 0 &&
                             std::isdigit(static_cast<unsigned char>(name[map.size()]));
        if (section && name.rfind(firstSection, 0) != 0)
            continue;
        Bytes contents = ReadFile(files[i]);
        if (files[i].extension() == ".dds" && contents.size() > 4096)
            contents.resize(4096);
        // i counts the skipped files too, so it stays the file's place in the sorted list and not
        // the number of the seed.
        save("MapOrder", "file_" + name, input(i, plain, contents));
    }
    // The orders alone: a combat zone with a wrong checksum, the training switch, ids at the ends of their
    // range, a map of the zone table the data does not hold, and a name no map may have.
    save("MapOrder", "order_combat_checksum", input(255, order(map, map, 1, 2, true, 0, 1234), {}));
    save("MapOrder", "order_training", input(255, order(map, "home1", 1, 2, false, 1, 0xFFFFFFFFu), {}));
    save("MapOrder", "order_id_ends", input(255, order(map, map, 0, 0xFFFFFFFFu, false, 0, 0xFFFFFFFFu), {}));
    save("MapOrder", "order_other_map", input(255, order("map05", "map05", 100, 50, true, 0, 0), {}));
    save("MapOrder", "order_unsafe_name", input(255, order("../map14", "z", 1, 2, false, 0, 0), {}));
}

void WriteChatWindowSeeds(const SeedSaver& save, const std::string& dataFolder)
{
    // The command words of the shipped string table ("@ChatSquad=/squad").
    std::map<std::string, std::string> texts;
    // If the table cannot be opened the map stays empty. The commands whose names start with '@'
    // then find no word and are left out of the seeds.
    std::ifstream table(dataFolder + "/startup/english.str");
    for (std::string line; std::getline(table, line);) {
        // The line is cut at its first '=', so a text may contain more of them. The key keeps its
        // '@', which is how the command rows name it.
        const size_t equals = line.find('=');
        if (!line.empty() && line[0] == '@' && equals != std::string::npos)
            texts[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // A name without '@' is the command word itself and is returned as it stands. One with '@' is
    // looked up, and an empty string tells the caller that the table has no text for it.
    const auto word = [&texts](const char* name) {
        const std::string key = name;
        const auto found = texts.find(key);
        return key[0] != '@' ? key : found != texts.end() ? found->second : std::string();
    };
    // Arguments for the commands that take them, by id; others are typed alone and with one word.
    const std::map<int32_t, std::string> arguments = {
        {kCmdTell, "Bob hello"},        {kCmdSquad, "regroup"},       {kCmdEmote, "wave"},
        {kCmdFriends, "add Bob"},       {kCmdFoes, "add Eve"},        {kCmdIgnore, "Eve"},
        {kCmdCreateMacro, "Go! move out"}, {kCmdSetTime, "12:30"},    {kCmdSetTimeSpeed, "4"},
        {kCmdWarp, "520 512 2"},        {kCmdCreateVehicle, TrainingGroundsWriter::kBuggy},
        {kCmdSetHealth, "50"},          {kCmdSetStamina, "20"},       {kCmdArmor, "h"},
        {kCmdSetBattleExperience, "100000"}, {kCmdAddCertification, "medium_assault"},
        {kCmdAddImplant, "surge"},      {kCmdSetFavorite, "1 rifle"}, {kCmdUseFavorite, "1"},
        {kCmdTrainingZone, "1"},        {kCmdFirstTimeEvent, "saw_tower"}, {kCmdGameMaster, "hello all"},
    };
    // Two lines of plain chat come first, before the commands, so the first input mixes both.
    std::vector<std::string> lines = {"hello there", "\\escaped line\\"};
    for (const ChatCommandRow& row : ChatCommandTable::Rows()) {
        // The null test has to come before word(), which makes a std::string from the name. The
        // row for quitting is left out, so no seed types that command.
        if (row.name == nullptr || row.id == kCmdQuit)
            continue;
        const std::string command = word(row.name);
        if (command.empty())
            continue;
        // Each command is added once: with its argument if its id is in the map above, such as the
        // tell command followed by "Bob hello", and otherwise alone.
        const auto argument = arguments.find(row.id);
        lines.push_back(argument != arguments.end() ? command + " " + argument->second : command);
    }
    // Eight lines to an input, as the target types them.
    for (size_t first = 0; first < lines.size(); first += 8) {
        std::string text;
        for (size_t i = first; i < std::min(lines.size(), first + 8); ++i)
            text += (i > first ? "\n" : "") + lines[i];
        char name[32];
        std::snprintf(name, sizeof(name), "commands_%02zu", first / 8);
        save("ChatWindowLines", name, TextBytes(text));
    }
    // A line of wide characters (two bytes after 0xFF), and the longest line the console takes.
    Bytes wide = TextBytes("/tell ");
    // Iterating over the literal also visits its closing zero, which the test below drops. Each
    // unit goes low byte first: U+4E2D becomes FF 2D 4E. The space and the letters after it are
    // written in the same wide form, although they would fit one byte.
    for (char16_t unit : u"\u00e9\u4e2d\u0416 hi")
        if (unit != 0) {
            wide.push_back(0xFF);
            wide.push_back(static_cast<uint8_t>(unit));
            wide.push_back(static_cast<uint8_t>(unit >> 8));
        }
    save("ChatWindowLines", "wide_characters", wide);
    save("ChatWindowLines", "long_console_line", TextBytes("/" + std::string(1100, 'x')));
}

void WriteMissionWorldSeeds(const SeedSaver& save)
{
    const Vector3d at = TrainingMapWriter::kStart;
    // Gives a position as the three words a script line expects, with the height taken from the
    // start. For a start at 100, 200, 5, place(10, 0) is "110.000000 200.000000 5.000000".
    const auto place = [&at](float dx, float dy) {
        return std::to_string(at.x + dx) + " " + std::to_string(at.y + dy) + " " + std::to_string(at.z);
    };
    // Objects 2000 to 2002 are created before the lines that change them, as those lines refer to
    // them by number. The wait separates the changes from the destruction of 2001 and 2002, and
    // 2000 is left standing.
    save("MissionScriptWorld", "objects.txt",
         TextBytes("$begin objects\n"
                   "$create_object " + std::string(TrainingGroundsWriter::kBuggy) + " " + place(10, 0) +
                   " 2000 1\n"
                   "$create_object crate " + place(4, 4) + " 2001 1\n"
                   "$create_avatar avatar_bot " + place(-6, 0) + " 2002 nc m lite 0\n"
                   "$set_avatar_armor 2002 h\n"
                   "$set_avatar_name 2002 Sparring\n"
                   "$set_empire 2002 vs\n"
                   "$set_orientation 2002 8192\n"
                   "$set_position 2000 " + place(12, 2) + " 1\n"
                   "$set_position 15010 " + place(1, 1) + "\n"
                   "$wait 32\n"
                   "$destroy_object 2001\n"
                   "$destroy_object 2002\n"
                   "$end\n"));
    // The waypoint is set before the script waits on it. This script creates no objects and needs
    // none by number.
    save("MissionScriptWorld", "staging.txt",
         TextBytes("$begin staging\n"
                   "$building_info " + std::string(TrainingGroundsWriter::kBuilding) + " 1 2\n"
                   "$set_waypoint " + place(20, 0) + " 14\n"
                   "$wait_waypoint 5\n"
                   "$change_spawn_point 1 on " + place(-20, 0) + "\n"
                   "$set_key_location 1 " + place(0, 20) + "\n"
                   "$move_from_location 3\n"
                   "$select_continent 14\n"
                   "$map_zoom 3\n"
                   "$radar_range 100\n"
                   "$zone 14\n"
                   "$show_respawn\n"
                   "$show_droppod_ui 14\n"
                   "$show_mission_selection\n"
                   "$end\n"));
    // The number 2000 is the one objects.txt gives its buggy; this script creates no object
    // itself. The player is frozen while the text, the certification and the equipment are handed
    // out, and thawed before the waits.
    save("MissionScriptWorld", "player.txt",
         TextBytes("$begin player\n"
                   "$freeze\n"
                   "$text @OfflineMission0 40\n"
                   "$add_certification medium_assault\n"
                   "$add_inventory training_rifle\n"
                   "$equip training_rifle 1\n"
                   "$deploy_vehicle 2000 1\n"
                   "$levelup\n"
                   "$thaw\n"
                   "$wait_until_facing 2000 10\n"
                   "$wait_until_destroyed 2000 1\n"
                   "$wait_on_respawn 1\n"
                   "$launch_droppod\n"
                   "$end\n"));
}

void WriteLayoutFileSeeds(const SeedSaver& save, const std::string& scratch)
{
    // The settings as the windows save them, each in its page's section, with their places.
    const std::string path = scratch + "/layout_ui.lst";
    // A file left by an earlier run is removed first, so the seed holds only what is written
    // below.
    std::remove(path.c_str());
    {
        // The block ends the IniFile's life before ReadFile opens the same path. Nothing here
        // saves the file explicitly, so reading it back inside the block could miss settings.
        IniFile file(path);
        // The windows are freshly made, so what they save are the settings they start with.
        HUDAlarm alarm;
        alarm.SaveSettings("Alarm", file);
        HUDRadar radar;
        radar.SaveSettings("Radar", file);
        HUDChat chat;
        chat.SaveSettings("Chat", file);
        // The section names must match those passed to SaveSettings above, so that the place ends
        // up beside each window's own settings. Only the chat window gets a width and a height as
        // well.
        for (const char* section : {"Alarm", "Radar", "Chat"}) {
            file.WriteInt(section, "alignment", 4);
            file.WriteInt(section, "x", 10);
            file.WriteInt(section, "y", -20);
            file.WriteBool(section, "minimized", false);
        }
        file.WriteInt("Chat", "w", 420);
        file.WriteInt("Chat", "h", 240);
    }
    save("HUDLayoutFile", "windows_saved", ReadFile(path));
    // The seed has its own copy of the bytes by now, so the scratch file is no longer needed.
    std::remove(path.c_str());
    // Values past what the windows take.
    save("HUDLayoutFile", "out_of_range",
         TextBytes("[Alarm]\nminutes=-5\nhours=99\nmessage=\nusetime=true\ntime=25:99\n"
                   "[Radar]\ndistance=1e39\ninside_range=nan\nbase_range=5\noutside_range=1001\nmode=maybe\n"
                   "[Chat]\nMode0=4 -9999 9999 0 -1 7\nMode1=1 2 3\nmode=false\nw=-1\nh=100000\n"));
}

} // namespace fuzzseeds
