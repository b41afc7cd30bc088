// The world receive dispatcher and its table: for every message type the client acts on, by its name, the
// part of the client that acts on it; the class each type is unpacked into comes from the table of message
// types.
#include "vlclient/comm/VlComm.h"

#include "messages/MessageTable.h"
#include "utils/CommandParser.h"
#include "utils/LogDeviceManager.h"
#include "utils/LogSink.h"
#include "utils/PacketPlayer.h"
#include "vlclient/comm/CommFrontEnd.h"
#include "vlclient/comm/DispatchCase.h"
#include "vlclient/comm/NetConnection.h"
#include "vlclient/comm/VorlaneUIFrontEnd.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/PlayerStatistics.h"
#include "vlclient/map/BattlePlanManager.h"
#include "vlclient/social/FriendsList.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/terminals/CommandUplink.h"
#include "vlclient/terminals/HUDCSManagement.h"

#include <cstring>
#include <string>

namespace {

using dispatch::Case;
using dispatch::CaseFunction;
using dispatch::CaseRow;
using dispatch::kCommon;
using dispatch::kNoLog;
using dispatch::kNoTest;
using dispatch::LogError;
using dispatch::Record;

// Being generic, it is instantiated once per message class, and overload resolution then picks the
// matching OnReceive of VorlaneGame. A class without a matching overload stops the build instead
// of being dropped at run time.
constexpr auto kOnReceive = [](VorlaneGame& game, auto& message) { game.OnReceive(message); };
// The handler of a case whose message is unpacked, logged and tested, and nothing more.
constexpr auto kNothing = [](VlComm&, auto&) {};

// The operation is a template argument and not a captured value, so the resulting lambda has no
// captures and can itself be handed to Case as a template argument.
template <auto Operation>
constexpr auto kToGame = [](VlComm& comm, auto& message) {
    // The pointer is read again for each message: the table of cases is a compile-time constant
    // shared by all VlComm objects, while the targets belong to one of them and may be null.
    if (VorlaneGame* game = comm.GetTargets().game)
        Operation(*game, message);
};
// Target is a pointer to a data member of WorldMessageTargets and Operation a pointer to a member
// function of the part it points at. For PPT_FRIENDSRESPONSE, with &WorldMessageTargets::friends
// and &FriendsList::HandleServerReply, the body amounts to
// targets.friends->HandleServerReply(message), run only if friends is not null.
template <auto Target, auto Operation>
constexpr auto kToTarget = [](VlComm& comm, auto& message) {
    if (auto* target = comm.GetTargets().*Target)
        (target->*Operation)(message);
};

// A case whose handler is the game controller's: its OnReceive for the class unless another operation is
// given. Without a game controller the message is only logged.
template <int Type, auto Operation = kOnReceive, int Flags = kCommon> constexpr CaseRow GameCase()
{
    // The message class is not named here, as Case derives it from Type. Flags given by a row
    // replace kCommon, and since they are the third parameter, a row that needs them must also
    // spell out the operation, as in GameCase<PPT_OBJECTCREATE, kOnReceive, kNoTest>.
    return Case<Type, kToGame<Operation>, Flags>();
}

// A case whose handler belongs to another part of the client, reached only while the program has made that
// part; without it the message is only logged.
template <int Type, auto Target, auto Operation> constexpr CaseRow TargetCase()
{
    // There is no parameter for flags, so these rows take the default of Case. A row for another
    // part of the client that needs kNoTest or kNoLog has to use Case directly with its own
    // lambda, as PPT_SETCHATFILTER and PPT_CSASSIST do.
    return Case<Type, kToTarget<Target, Operation>>();
}

// A text from the server as a log line may show it: at most 64 characters, each unprintable one as "?".
std::string Printable(const std::string& text)
{
    // Cutting first bounds the loop below to 64 steps however long the server's text is. A shorter
    // or empty text is taken whole, since substr from position 0 cannot throw.
    std::string shown = text.substr(0, 64);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            c = '?';
    return shown;
}

} // namespace

// Shared with the other dispatcher code through the dispatch namespace, so that errors found while
// handling a message reach the log in one way.
void dispatch::LogError(const char* category, const char* source, const char* text)
{
    // The device is fetched for each text and not kept; without a default device the text is
    // dropped.
    if (LogDevice* device = LogDeviceManager::Instance()->GetDefaultDevice())
        device->LogText(LOG_ERROR, category, source, text);
}

// Gives the handler of a type, or null when the client does not act on it. A new message type
// needs a row in kRows; if that row uses kOwnSteps, it also needs a case in the switch of
// DispatchOwnSteps, or the message ends in the default there without being unpacked or logged.
CaseFunction VlComm::FindCase(int type)
{
    // The cases that compute values for their handler, look objects up or call several operations.
    constexpr CaseFunction kOwnSteps = [](VlComm& comm, const Record& record) {
        // One function serves all the rows with kOwnSteps, so the type goes along for its switch
        // to choose by. The record's fromLoginServer is not passed on, so those cases cannot tell
        // which server sent the message.
        comm.DispatchOwnSteps(record.type, record.bytes, record.length);
    };
    // Rows made by Case, GameCase and TargetCase get an unpacked message object. Rows written as a
    // type and a function get only the raw record, and what they call has to do its own unpacking
    // and logging. The order of rows carries no meaning, because the lookup goes through an index
    // by type.
    static constexpr CaseRow kRows[] = {
        {PPT_CONNECTTOWORLD,
         [](VlComm& comm, const Record& record) {
             // Only the login server names a world server to connect to.
             if (record.fromLoginServer) {
                 // ConnectToWorld unpacks and logs the message itself, so this path returns before
                 // the logging below, which would otherwise write the message a second time.
                 comm.ConnectToWorld(record.bytes, record.length);
                 return;
             }
             // From the world connection the order is read only as a plain GameMessage, enough to
             // log it. Its address and port are never unpacked, and the current connection is left
             // alone.
             GameMessage base;
             base.UnpackFrom(record.bytes, static_cast<size_t>(record.length));
             comm.LogDownstream(base);
             LogError("VorlaneComm", "OnReceive",
                      "Ignored a world connection order that did not come from the login server");
         }},
        GameCase<PPT_PLAYERSTATE>(),
        GameCase<HitNoticeMessage::kType, kOnReceive, kNoTest>(),
        GameCase<PPT_DAMAGE>(),
        GameCase<PPT_DESTROY>(),
        GameCase<PPT_RELOAD>(),
        GameCase<PPT_MOUNTVEHICLE,
                 [](VorlaneGame& game, MountVehicleMessage& m) {
                     game.MountVehicle(m.GetMountingGuid(), m.GetVehicleGuid(), m.GetSeat());
                 }>(),
        GameCase<PPT_DISMOUNTVEHICLE,
                 [](VorlaneGame& game, DismountVehicleMessage& m) {
                     game.DismountVehicle(m.GetGuid(), m.GetBail());
                 }>(),
        GameCase<PPT_USEITEM,
                 [](VorlaneGame& game, UseItemMessage& m) {
                     game.OnUseItem(m.GetUserGuid(), m.GetUsedItemGuid(), m.GetTargetGuid());
                 }>(),
        {PPT_CHAT, kOwnSteps},
        Case<PPT_CHARACTERNORECORD,
             [](VlComm& comm, CharacterNoRecordMessage&) { comm.FrontEnd().ShowSelectEmpire(); }, kNoTest>(),
        Case<PPT_CHARACTERINFO,
             [](VlComm& comm, CharacterInfoMessage& m) {
                 // FrontEnd() returns a reference and falls back to a default, so this row and the
                 // one for PPT_CHARACTERNORECORD need no null test, unlike the rows that go to a
                 // target.
                 comm.FrontEnd().ShowCharacterManagement(static_cast<int32_t>(m.GetCharacterId()),
                                                         m.GetGuid(), static_cast<int32_t>(m.GetZoneId()));
             },
             kNoTest>(),
        {PPT_DISCONNECT,
         [](VlComm& comm, const Record&) {
             // No message object and no downstream log: the server ends the world connection.
             if (CommandParser* parser = CommandParser::Global();
                 parser && parser->HasToken(InternedName("vlcomm_disconnect")))
                 parser->ExecuteLine("vlcomm_disconnect");
             else
                 comm.CommandCallback(kCommandDisconnect, {"vlcomm_disconnect"});
         }},
        GameCase<PPT_BINDPLAYER>(),
        GameCase<PPT_OBJECTCREATE, kOnReceive, kNoTest>(),
        GameCase<PPT_OBJECTCREATEDETAILED, kOnReceive, kNoTest>(),
        GameCase<PPT_OBJECTDELETE>(),
        {PPT_PING, kOwnSteps},
        GameCase<PPT_VEHICLESTATE, kOnReceive, kNoTest>(),
        GameCase<PPT_GENERICOBJECTSTATE>(),
        GameCase<PPT_CHILDOBJECTSTATE>(),
        GameCase<PPT_ACTIONRESULT,
                 [](VorlaneGame& game, ActionResultMessage& m) {
                     game.OnActionResultMsg(m.GetSuccess(), m.GetErrorCode());
                 }>(),
        GameCase<PPT_ACTIONPROGRESS>(),
        GameCase<PPT_ACTIONCANCEL>(),
        GameCase<PPT_ACTIONCANCELACKNOWLEDGE>(),
        GameCase<PPT_SETEMPIRE>(),
        GameCase<PPT_EMOTE,
                 [](VorlaneGame& game, EmoteMessage& m) { game.Emote(m.GetAvatarGuid(), m.GetEmote()); }>(),
        GameCase<PPT_UNUSEITEM,
                 [](VorlaneGame& game, UnuseItemMessage& m) {
                     game.OnUnuseItem(m.GetUserGuid(), m.GetItemGuid());
                 }>(),
        GameCase<PPT_OBJECTDETACH>(),
        {PPT_CREATESHORTCUT, kOwnSteps},
        GameCase<PPT_OBJECTATTACH,
                 [](VorlaneGame& game, ObjectAttachMessage& m) {
                     game.AttachObjects(m.GetParentGuid(), m.GetChildGuid(), m.GetAttachmentSlot());
                 }>(),
        {PPT_SETATTRIBUTE, kOwnSteps},
        {PPT_LOADMAP, [](VlComm& comm, const Record& record) { comm.LoadMap(record.bytes, record.length); }},
        GameCase<PPT_SETCURRENTAVATAR,
                 [](VorlaneGame& game, SetCurrentAvatarMessage& m) { game.SetPlayerObject(m.GetGuid()); }>(),
        GameCase<PPT_OBJECTHELD>(),
        GameCase<PPT_WEAPONFIRE>(),
        GameCase<PPT_INVENTORYSTATE>(),
        GameCase<PPT_CHANGEFIRESTATE,
                 [](VorlaneGame& game, ChangeFireStateMessage& m) { game.ChangeFireState(m); }>(),
        GameCase<PPT_QUANTITYUPDATE, kOnReceive, kNoTest>(),
        GameCase<PPT_ARMORCHANGED, kOnReceive, kNoTest>(),
        GameCase<PPT_PROJECTILESTATE>(),
        GameCase<PPT_MOUNTVEHICLE_CARGO,
                 [](VorlaneGame& game, MountVehicleCargoMessage& m) {
                     game.MountVehicleCargo(m.GetAvatarGuid(), m.GetCargoGuid(), m.GetCarrierGuid(),
                                            m.GetMountPoint());
                 }>(),
        GameCase<PPT_DISMOUNTVEHICLE_CARGO,
                 [](VorlaneGame& game, DismountVehicleCargoMessage& m) {
                     game.DismountVehicleCargo(m.GetAvatarGuid(), m.GetCargoGuid(), m.GetBail());
                 }>(),
        GameCase<PPT_CARGOMOUNTPOINTSTATUS>(),
        {PPT_BEGINZONING, [](VlComm& comm, const Record&) { comm.BeginZoning(); }},
        GameCase<PPT_ITEMTRANSACTIONRESPONSE>(),
        GameCase<PPT_CHANGEFIREMODE,
                 [](VorlaneGame& game, ChangeFireModeMessage& m) { game.ChangeFireMode(m); }>(),
        GameCase<PPT_CHANGEAMMOTYPE,
                 [](VorlaneGame& game, ChangeAmmoTypeMessage& m) { game.ChangeAmmo(m); }>(),
        {PPT_TIMEOFDAY, kOwnSteps},
        // The handler (for a spawn guid above 0) is an empty operation.
        Case<PPT_SPAWNREQUEST, kNothing>(),
        GameCase<PPT_DEPLOYREQUEST>(),
        GameCase<PPT_REPAIR>(),
        {PPT_VEHICLEOVERRIDE, kOwnSteps},
        GameCase<PPT_TARGETINGINFO, kOnReceive, kNoTest>(),
        GameCase<PPT_TRIGGEREFFECT>(),
        {PPT_STEALTH, kOwnSteps},
        GameCase<PPT_WEAPONDRYFIRE>(),
        {PPT_HACKOBJECT, kOwnSteps},
        GameCase<PPT_DROPPODLAUNCHRESPONSE>(),
        GameCase<PPT_GENERICOBJECTACTION>(),
        GameCase<PPT_AVATARVEHICLETIMER>(),
        GameCase<PPT_AVATARIMPLANTACTION>(),
        GameCase<PPT_DELAYEDPATHMOUNT, kOnReceive, kNoLog>(),
        GameCase<PPT_ORBITALSHUTTLETIME>(),
        {PPT_INVENTORYFAVORITESMESSAGE, kOwnSteps},
        GameCase<PPT_OBJECTDETECTED>(),
        GameCase<PPT_INVENTORYFAVORITESRESPONSE>(),
        Case<PPT_SETCHATFILTER,
             [](VlComm& comm, SetChatFilterMessage& m) {
                 // Chat settings live in the HUD, which may not exist yet when the filter arrives;
                 // the message then has no effect beyond its logging.
                 if (HUD* hud = comm.GetTargets().hud)
                     hud->ApplyChatSettings(m);
             },
             kNoTest>(),
        {PPT_AVATARSEARCHCRITERIAMESSAGE, kOwnSteps},
        {PPT_AVATARSEARCHRESPONSE, kOwnSteps},
        GameCase<PPT_WEAPONJAMMED>(),
        GameCase<PPT_LINKDEADAWARENESS>(),
        GameCase<PPT_DROPPODFREEFALLING>(),
        {PPT_AVATARFIRSTTIMEEVENTMESSAGE, kOwnSteps},
        GameCase<PPT_AGGRAVATEDDAMAGE>(),
        Case<PPT_TRIGGERSOUND,
             [](VlComm& comm, TriggerSoundMessage& m) {
                 // The number comes from the server and may match no sound. Testing it before
                 // looking for the game means that OnReceive sees only numbers that have a name,
                 // and that a bad number is logged even without a game controller.
                 if (!TriggerSoundMessage::FindSoundName(m.GetSound())) {
                     LogError("VorlaneComm", "OnReceive",
                              "Ignored a sound trigger with no sound of that number");
                     return;
                 }
                 if (VorlaneGame* game = comm.GetTargets().game)
                     game->OnReceive(m);
             }>(),
        TargetCase<PPT_SQUADMEMBERSHIPRESPONSE, &WorldMessageTargets::squads,
                   &SquadManager::HandleSquadReply>(),
        TargetCase<PPT_SQUADMEMBEREVENT, &WorldMessageTargets::squads, &SquadManager::HandleSquadEvent>(),
        TargetCase<PPT_FRIENDSRESPONSE, &WorldMessageTargets::friends, &FriendsList::HandleServerReply>(),
        Case<PPT_TRIGGERENVIRONMENTALDAMAGE,
             [](VlComm& comm, TriggerEnvironmentalDamageMessage& m) {
                 // The same gate as for sounds: an environment type without a name is logged and
                 // goes no further, so the game controller has to deal only with known types.
                 if (!TriggerEnvironmentalDamageMessage::FindEnvironmentName(m.GetEnvironmentType())) {
                     LogError("VorlaneComm", "OnReceive",
                              "Ignored environmental damage of no known environment type");
                     return;
                 }
                 if (VorlaneGame* game = comm.GetTargets().game)
                     game->OnReceive(m);
             }>(),
        {PPT_TRAININGZONE, kOwnSteps},
        GameCase<PPT_DEPLOYABLEOBJINFO>(),
        TargetCase<PPT_SQUADSTATE, &WorldMessageTargets::squads, &SquadManager::HandleSquadState>(),
        GameCase<PPT_OXYGENSTATE>(),
        {PPT_TRADEMESSAGE, kOwnSteps},
        GameCase<PPT_DAMAGEFEEDBACKMESSAGE>(),
        TargetCase<PPT_AVATARSTATISTICSMESSAGE, &WorldMessageTargets::statistics, &PlayerStatistics::Apply>(),
        GameCase<PPT_GENERICOBJECTACTION2>(),
        {PPT_DESTROYDISPLAYMESSAGE, kOwnSteps},
        GameCase<PPT_TRIGGERBOTACTION>(),
        TargetCase<PPT_SQUADWAYPOINTEVENT, &WorldMessageTargets::squads,
                   &SquadManager::HandleWaypointEvent>(),
        GameCase<PPT_OFFSHOREVEHICLE>(),
        GameCase<PPT_OBJECTDEPLOYED>(),
        GameCase<PPT_OBJECTDEPLOYEDCOUNT>(),
        {PPT_PLAYER_STASIS, kOwnSteps},
        TargetCase<PPT_OUTFITMEMBERSHIPRESPONSE, &WorldMessageTargets::outfits,
                   &OutfitManager::HandleMembershipResponse>(),
        TargetCase<PPT_OUTFITEVENT, &WorldMessageTargets::outfits, &OutfitManager::HandleOutfitEvent>(),
        TargetCase<PPT_OUTFITMEMBEREVENT, &WorldMessageTargets::outfits, &OutfitManager::HandleMemberEvent>(),
        TargetCase<PPT_OUTFITMEMBERUPDATE, &WorldMessageTargets::outfits,
                   &OutfitManager::HandleMemberUpdate>(),
        {PPT_SETSTRINGATTRIBUTE, kOwnSteps},
        GameCase<PPT_MEDICALTERMINALUSE, kOnReceive, kNoTest | kNoLog>(),
        {PPT_WEATHER, kOwnSteps},
        TargetCase<PPT_OUTFITLISTEVENT, &WorldMessageTargets::outfits, &OutfitManager::HandleListEvent>(),
        GameCase<PPT_EMPIREINCENTIVES>(),
        GameCase<PPT_NSYNC>(),
        Case<PPT_DEBUGDRAW, kNothing>(),
        GameCase<PPT_SOULMARK>(),
        TargetCase<PPT_UPLINKPOSITIONEVENT, &WorldMessageTargets::uplink,
                   &CommandUplink::HandlePositionEvent>(),
        TargetCase<PPT_HOTSPOTUPDATE, &WorldMessageTargets::zoneData,
                   &ClientZoneDataManager::OnHotSpotUpdate>(),
        TargetCase<PPT_BUILDINGINFOUPDATE, &WorldMessageTargets::zoneData,
                   &ClientZoneDataManager::OnBuildingInfoUpdate>(),
        GameCase<ProjectileLaunchMessage::kType, kOnReceive, kNoTest>(),
        TargetCase<PPT_UPLINKRESPONSE, &WorldMessageTargets::uplink, &CommandUplink::HandleResponse>(),
        GameCase<PPT_DAMAGE_WITH_POSITION>(),
        GameCase<PPT_GENERIC_ACTION>(),
        TargetCase<PPT_CONTINENTAL_LOCK_UPDATE, &WorldMessageTargets::zoneData,
                   &ClientZoneDataManager::OnContinentalLockUpdate>(),
        GameCase<PPT_AVATARGRENADESTATE>(),
        GameCase<PPT_AVATARDEADSTATE>(),
        Case<PPT_CSASSIST,
             [](VlComm& comm, CSAssistMessage& m) {
                 // Two things may be missing here, the HUD and its customer service window. The
                 // conditional below keeps GetCustomerServiceWindow from being called on a null
                 // HUD, and the if then covers a HUD without the window.
                 HUD* hud = comm.GetTargets().hud;
                 if (HUDCSManagement* window = hud != nullptr ? hud->GetCustomerServiceWindow() : nullptr)
                     window->HandleAppealMessage(m);
             },
             kNoLog>(),
        GameCase<PPT_VOICEHOSTINFO, kOnReceive, kNoLog>(),
        TargetCase<PPT_BATTLEPLANMESSAGE, &WorldMessageTargets::battlePlans,
                   &BattlePlanManager::HandleMessage>(),
    };
    // The index has a single slot per type, so a second row for the same type could not be reached
    // as well. Such a duplicate stops the build here.
    static_assert(dispatch::HasDistinctTypes(kRows), "each type has one case");
    // Computed at compile time, so a lookup costs a range test and one array access however many
    // rows there are. Slots of types without a row have to be null, because ActsOn and
    // DispatchMessage take null to mean that there is no case.
    static constexpr dispatch::CaseIndex kCases = dispatch::IndexByType(kRows);
    // Accepts any int: -1, or a number equal to or above the size of the index, yields null and
    // never reaches the array.
    return type >= 0 && static_cast<size_t>(type) < kCases.size() ? kCases[static_cast<size_t>(type)]
                                                                  : nullptr;
}

// Answers from the same table that dispatches, so the two cannot disagree. It is also true for the
// rows with kNothing, such as PPT_DEBUGDRAW, whose handler does nothing.
bool VlComm::ActsOn(int type)
{
    return FindCase(type) != nullptr;
}

// Entry point for one received record from either server. It reads the type, records and counts
// the bytes, then runs the type's case before returning. The Record handed to the case only points
// at the bytes, so the caller must keep them valid until this call ends.
void VlComm::DispatchMessage(const uint8_t* bytes, int length, Source source)
{
    // The try covers the handlers as well as the first read, so an underflow while a message class
    // unpacks ends that one message and the next can still be dispatched. Whatever was done before
    // the throw, such as counting the bytes, stays done.
    try {
        GameMessage base;
        base.UnpackFrom(bytes, static_cast<size_t>(length)); // the type byte; an empty record over-reads
        // Recording comes before handling, so a world record that later fails to unpack is still
        // in the recording. Records from the login server are not recorded.
        if (source == Source::World)
            PacketPlayer::Instance().RecordPacket(kRecordWorld, bytes, length);
        // Login and world records are counted together. A record whose type could not be read has
        // already left through the exception and is not counted.
        m_bytesReceived += length;

        const int type = base.GetType();
        if (const CaseFunction handle = FindCase(type)) {
            // The source is reduced to a flag in the Record, which the PPT_CONNECTTOWORLD row uses
            // to refuse orders from the world connection. The return skips the logging below,
            // since logging a handled type is the business of its case.
            handle(*this, Record{bytes, length, type, source == Source::Login});
            return;
        }
        // Logged only: the ids without a case and those that no protocol uses, which are also refused. The
        // integrity challenges are among the first: the client has no integrity check to hand them to.
        LogDownstream(base);
        // Two tables are in play: FindCase knows what the client acts on, FindMessageType what the
        // protocol defines. A defined type without a case gets only the downstream log line, an
        // undefined one gets the error as well.
        if (FindMessageType(type) == nullptr)
            LogWrite(LOG_ERROR, "VorlaneComm", "OnReceive", "Refused a message of unknown type %d", type);
    } catch (const BitStream::EBufferUnderflow&) {
        // Only the underflow of the bit stream is caught; any other exception passes through to
        // the caller.
        LogError("VorlaneComm", "OnReceive", "Received malformed packet, buffer underflowed");
    }
}

// Never yields null: a front end set in the targets takes precedence, otherwise the shared
// VorlaneUIFrontEnd serves. Callers may use the result without a test.
CommFrontEnd& VlComm::FrontEnd() const
{
    if (m_targets.frontEnd)
        return *m_targets.frontEnd;
    return VorlaneUIFrontEnd::Instance();
}

// Handles the login server's order to move on to a world server. An order that fails to unpack or
// is not valid returns before any state changes; after that the upstream is suspended, the world
// name stored and the connection attempt started.
void VlComm::ConnectToWorld(const uint8_t* bytes, int length)
{
    ConnectToWorldMessage message;
    message.UnpackFrom(bytes, static_cast<size_t>(length));
    // Logged before the validity test, so a rejected order still shows up in the downstream log.
    LogDownstream(message);
    if (!message.IsValid())
        return;
    RunUICommand("ui_setprop Dialogs.ConnectingToWorldServer.Progress.Progress 0.5\n");
    // From here the upstream counts as suspended; LoadMap clears the flag once the world has named
    // a map to load.
    m_upstreamSuspended = true;
    if (!m_connection) {
        LogError("VorlaneComm", "OnReceive", "No world connection to make: the client is offline");
        return;
    }
    m_connection->SetActive();
    // std::string::copy writes no terminating zero, so the buffer is cleared first. Otherwise
    // copying "Abc" over an earlier "Abcdef" would leave "Abcdef". At most kWorldNameSize - 1
    // characters are copied, which keeps the last byte zero; a longer name is cut.
    std::memset(m_worldName, 0, sizeof m_worldName);
    message.GetWorld().copy(m_worldName, kWorldNameSize - 1);
    if (m_connection->Connect(message.GetAddress().c_str(), message.GetPort(), true) != 0) {
        // No attempt was started (the address does not resolve, or the transport refused it): nothing will
        // ever report back, so the attempt fails here.
        const std::string line = "Could not start the connection to the world server at " +
                                 Printable(message.GetAddress()) + ":" + std::to_string(message.GetPort());
        LogError("VorlaneComm", "OnReceive", line.c_str());
        OnConnectFailed();
    }
}

// The other half of BeginZoning: it passes the map request to the game controller and resumes the
// upstream. A message that is not valid changes nothing, so an upstream suspended by BeginZoning
// stays suspended.
void VlComm::LoadMap(const uint8_t* bytes, int length)
{
    LoadMapMessage message;
    message.UnpackFrom(bytes, static_cast<size_t>(length));
    LogDownstream(message);
    if (!message.IsValid())
        return;
    // The map name becomes file names and console lines, the zone name only texts.
    if (!message.HasSafeNames()) {
        // Names that fail the check never reach RequestLoadMap. The early return also leaves the
        // upstream flag alone, as the refusal ends the connection instead of resuming it.
        RefuseMapLoad(message);
        return;
    }
    if (VorlaneGame* game = m_targets.game)
        game->RequestLoadMap(message.GetMapName(), message.GetZoneName(), message.GetNumber1(),
                             message.GetRequestNumber2(), message.GetRequestFlag(), message.IsOptionSet(),
                             message.GetChecksum());
    // Cleared as soon as the request has been handed over, and also when there is no game
    // controller to take it.
    m_upstreamSuspended = false;
    LogNetwork("NetToServerLog", "Status Message", "Completed Zone Transfer.  Upstream resumed.");
}

void VlComm::RefuseMapLoad(const LoadMapMessage& message)
{
    // Both names are quoted through Printable because they come from the server, and one of them
    // may be the very reason for the refusal.
    const std::string line = "Refused the map load of map '" + Printable(message.GetMapName()) +
                             "' in zone '" + Printable(message.GetZoneName()) +
                             "': the names cannot be loaded; leaving the world";
    LogError("VorlaneComm", "OnReceive", line.c_str());
    // The zoning has begun and the loading page waits for this map: without it the world cannot be entered,
    // so the connection ends as if the player had asked, which takes the pages back to the login.
    CommandCallback(kCommandDisconnect, {});
    FrontEnd().ShowDialog("@MapLoadRefused", nullptr);
}

void VlComm::BeginZoning()
{
    // The received message is not unpacked beyond its type and not logged; the client answers with its own.
    BeginZoningMessage reply;
    // The reply goes out before the flag is set below, and so does anything the game controller
    // sends from OnBeginZoning. Setting the flag first would put both behind the suspension.
    Send(reply, true);
    if (VorlaneGame* game = m_targets.game)
        game->OnBeginZoning();
    // Set even without a game controller. LoadMap clears it when the server names the map.
    m_upstreamSuspended = true;
    LogNetwork("NetToServerLog", "Status Message", "Beginning Zone Transfer.  Upstream suspended.");
}
