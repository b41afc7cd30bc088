// The dispatch table over every type id: a packed message of the id's class (its type byte alone where it
// has none) reaches its handler, or the downstream log only, through the world client's receive path.
#include "WorldClientFixture.h"

#include "messages/ActionMessages.h"
#include "messages/AttachmentMessages.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/ChatMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/MessageFactory.h"
#include "messages/MessageTypes.h"
#include "messages/MountMessages.h"
#include "utils/Timer.h"
#include "vlclient/comm/LoginComm.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace vlcommtest {
namespace {

// Ids acted on only by a downstream log line (with the base message's generic dump): nothing in the client
// acts on them.
const std::set<int> kLoggedOnly = {
    0, 1, 2, 3, 5, 6, 7, 9, 17, 31, 41, 43, 44, 45, 46, 51, 52, 53, 56, 57, 58, 66, 71, 74, 77, 82, 88, 91,
    92, 95, 97, 100, 101, 109, 110, 111, 114, 122, 124, 125, 126, 131, 136, 137, 139, 140, 142, 149, 152, 155,
    163, 165, 170, 171, 172, 175, 176, 179,
    // The integrity challenges: the client has no integrity check to hand them to.
    148, 151};

// Ids with a handler, and the one call each makes with a default-built message of its class.
const std::map<int, std::string> kHandled = {
    {8, "game.OnReceive(PlayerStateMessage) 8"},
    {10, "game.OnReceive(HitNoticeMessage) 10"},
    {11, "game.OnReceive(DamageMessage) 11"},
    {12, "game.OnReceive(DestroyMessage) 12"},
    {13, "game.OnReceive(ReloadMessage) 13"},
    {14, "game.MountVehicle 0,0,0"},
    {15, "game.DismountVehicle 0,0"},
    {16, "game.OnUseItem 0,0,0"},
    {18, "hud.AddChatMessage 18; game.OnReceive(ChatMessage) 18"},
    {19, "ui.ShowSelectEmpire"},
    {20, "ui.ShowCharacterManagement 0 0 0"},
    {21, "game.OnWorldConnectionClosed 1"},
    {22, "game.OnReceive(BindPlayerMessage) 22"},
    {23, "game.OnReceive(ObjectCreateMessage) 23"},
    {24, "game.OnReceive(ObjectCreateMessage) 24"},
    {25, "game.OnReceive(ObjectDeleteMessage) 25"},
    {26, "game.OnPing 0,0"},
    {27, "game.OnReceive(VehicleStateMessage) 27"},
    {28, "game.OnReceive(GenericObjectStateMessage) 28"},
    {29, "game.OnReceive(ChildObjectStateMessage) 29"},
    {30, "game.OnActionResultMsg 0,0"},
    {32, "game.OnReceive(ActionProgressMessage) 32"},
    {33, "game.OnReceive(ActionCancelMessage) 33"},
    {34, "game.OnReceive(ActionCancelAcknowledgeMessage) 34"},
    {35, "game.OnReceive(SetEmpireMessage) 35"},
    {36, "game.Emote 0,0"},
    {37, "game.OnUnuseItem 0,0"},
    {38, "game.OnReceive(ObjectDetachMessage) 38"},
    {40, "game.AttachObjects 0,0,0"},
    {48, "game.SetPlayerObject 0"},
    {49, "game.OnReceive(ObjectHeldMessage) 49"},
    {50, "game.OnReceive(WeaponFireMessage) 50"},
    {54, "game.OnReceive(InventoryStateMessage) 54"},
    {55, "game.ChangeFireState 55"},
    {59, "game.OnReceive(QuantityUpdateMessage) 59"},
    {60, "game.OnReceive(ArmorChangedMessage) 60"},
    {61, "game.OnReceive(ProjectileStateMessage) 61"},
    {62, "game.MountVehicleCargo 0,0,0,0"},
    {63, "game.DismountVehicleCargo 0,0,0"},
    {64, "game.OnReceive(CargoMountPointStatusMessage) 64"},
    {65, "game.OnBeginZoning"},
    {67, "game.OnReceive(ItemTransactionResponseMessage) 67"},
    {68, "game.ChangeFireMode 68"},
    {69, "game.ChangeAmmo 69"},
    {73, "game.OnReceive(DeployRequestMessage) 73"},
    {75, "game.OnReceive(RepairMessage) 75"},
    {76, "game.OnVehicleOverride 0,0,0,0"},
    {78, "game.OnReceive(TargetingInfoMessage) 78"},
    {79, "game.OnReceive(TriggerEffectMessage) 79"},
    {81, "game.OnReceive(WeaponDryFireMessage) 81"},
    {83, "hud.ShowProgressBar 0,0"},
    {84, "game.OnReceive(DropPodLaunchResponseMessage) 84"},
    {85, "game.OnReceive(GenericObjectActionMessage) 85"},
    {86, "game.OnReceive(AvatarVehicleTimerMessage) 86"},
    {87, "game.OnReceive(AvatarImplantActionMessage) 87"},
    {89, "game.OnReceive(DelayedPathMountMessage) 89"},
    {90, "game.OnReceive(OrbitalShuttleTimeMessage) 90"},
    {94, "game.OnReceive(ObjectDetectedMessage) 94"},
    {96, "game.OnReceive(InventoryFavoritesResponseMessage) 96"},
    {98, "hud.ApplyChatSettings 98"},
    {103, "game.OnReceive(WeaponJammedMessage) 103"},
    {104, "game.OnReceive(LinkDeadAwarenessMessage) 104"},
    {105, "game.OnReceive(DropPodFreeFallingMessage) 105"},
    {107, "game.OnReceive(AggravatedDamageMessage) 107"},
    {108, "game.OnReceive(TriggerSoundMessage) 108"},
    {112, "squads.HandleSquadReply 112"},
    {113, "squads.HandleSquadEvent 113"},
    {115, "friends.HandleServerReply 115"},
    {116, "game.OnReceive(TriggerEnvironmentalDamageMessage) 116"},
    {118, "game.OnReceive(DeployableObjInfoMessage) 118"},
    {119, "squads.HandleSquadState 119"},
    {120, "game.OnReceive(OxygenStateMessage) 120"},
    {123, "game.OnReceive(DamageFeedbackMessage) 123"},
    {127, "statistics.Apply 127"},
    {128, "game.OnReceive(GenericObjectAction2Message) 128"},
    {129, "hud.ShowKillMessage {,0,0,-1,0}{,0,0,-1,0}{,0,0,-1,0}"},
    {130, "game.OnReceive(TriggerBotActionMessage) 130"},
    {132, "squads.HandleWaypointEvent 132"},
    {133, "game.OnReceive(OffshoreVehicleMessage) 133"},
    {134, "game.OnReceive(ObjectDeployedMessage) 134"},
    {135, "game.OnReceive(ObjectDeployedCountMessage) 135"},
    {141, "outfits.HandleMembershipResponse 141"},
    {143, "outfits.HandleOutfitEvent 143"},
    {144, "outfits.HandleMemberEvent 144"},
    {145, "outfits.HandleMemberUpdate 145"},
    {147, "game.OnReceive(MedicalTerminalUseMessage) 147"},
    // A map load without names cannot be done: the world connection ends with the reason shown.
    {47, "game.OnWorldConnectionClosed 1; ui.ShowDialog @MapLoadRefused ok="},
    {150, "weather.OnWeatherMessage 150; map.ClearStorms; map.RefreshMapStorms"},
    {153, "outfits.HandleListEvent 153"},
    {154, "game.OnReceive(EmpireIncentivesMessage) 154"},
    {156, "game.OnReceive(NSyncMessage) 156"},
    {158, "game.OnReceive(SoulmarkMessage) 158"},
    {159, "uplink.HandlePositionEvent 159"},
    {160, "zones.OnHotSpotUpdate 160"},
    {161, "zones.OnBuildingInfoUpdate 161"},
    {162, "game.OnReceive(ProjectileLaunchMessage) 162"},
    {164, "uplink.HandleResponse 164"},
    {166, "game.OnReceive(DamageWithPositionMessage) 166"},
    {167, "game.OnReceive(GenericActionMessage) 167"},
    {168, "zones.OnContinentalLockUpdate 168"},
    {169, "game.OnReceive(AvatarGrenadeStateMessage) 169"},
    {173, "game.OnReceive(AvatarDeadStateMessage) 173"},
    {174, "cs.HandleAppealMessage 174"},
    {177, "game.OnReceive(VoiceHostInfoMessage) 177"},
    {178, "battleplans.HandleMessage 178"},
};

// Ids with a case that makes no call for a default-built message: an order to connect that did not come from
// the login server (4), the empty operations (72, 157), the cases about an
// object that guid 0 does not name (39, 42, 80, 93, 99, 102, 117, 138, 146), a first-time event message
// without events (106), a trade offered by nobody known (121), and the time of day without an engine (70).
const std::set<int> kNoCall = {4, 39, 42, 70, 72, 80, 93, 99, 102, 106, 117, 121, 138, 146, 157};

// Ids whose default-built message is refused with an Error line; 179 is no type at all.
const std::set<int> kRefused = {4, 47, 80, 106, 121, 179};

// Ids whose message writes no downstream line.
const std::set<int> kUnlogged = {21, 65, 89, 147, 174, 177};

Bytes DefaultRecord(int type)
{
    if (type == 23 || type == 24)
        return {static_cast<uint8_t>(type), 0x80, 0, 0, 0}; // no parent, class 0, guid 0
    std::unique_ptr<GameMessage> message = CreateMessage(type);
    if (!message)
        return {static_cast<uint8_t>(type)};
    message->Pack();
    if (message->GetByteLength() == 0)
        return {static_cast<uint8_t>(type)};
    // A receiving object packs without knowing its type: the record gets the id's.
    Bytes bytes = Packed(*message);
    bytes[0] = static_cast<uint8_t>(type);
    return bytes;
}

using DispatchTableTest = WorldClientFixture;

TEST_F(DispatchTableTest, EveryTypeIdReachesItsHandlerOrTheLogOnly)
{
    SetNetworkLogging(true);
    Timer::Instance()->SetMilliseconds(0); // a ping sent at 0 took no time
    for (int type = 0; type <= 179; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        Calls().clear();
        targets.frontEnd.steps.clear();
        toClient->Clear();
        errors->Clear();
        const Bytes message = DefaultRecord(type);
        Receive(Record(message));

        std::vector<std::string> calls = Calls();
        for (const std::string& step : targets.frontEnd.steps)
            calls.push_back("ui." + step);
        // A case that calls several handlers, in one line.
        if (calls.size() > 1) {
            std::string joined = calls[0];
            for (size_t i = 1; i < calls.size(); ++i)
                joined += "; " + calls[i];
            calls = {joined};
        }
        if (kLoggedOnly.count(type)) {
            EXPECT_TRUE(calls.empty());
            ASSERT_EQ(toClient->Records().size(), 1u);
            EXPECT_EQ(toClient->Records()[0].GetMessage(), GenericDump(message)) << "the base message's dump";
        } else if (kNoCall.count(type)) {
            EXPECT_TRUE(calls.empty());
        } else {
            const auto row = kHandled.find(type);
            if (row == kHandled.end()) {
                ADD_FAILURE() << "no row; called " << (calls.empty() ? "nothing" : calls[0]);
                continue;
            }
            EXPECT_EQ(calls, std::vector<std::string>{row->second});
            if (row->second.find(' ' + std::to_string(type)) != std::string::npos) {
                EXPECT_EQ(targets.trace.lastMessage, message) << "the record itself is handed over";
                // Object creations never count as valid, and are handed over all the same.
                EXPECT_EQ(targets.trace.lastValid, type != 23 && type != 24);
            }
        }
        if (kUnlogged.count(type)) {
            EXPECT_TRUE(toClient->Records().empty());
        } else if (!kLoggedOnly.count(type)) {
            EXPECT_EQ(toClient->Records().size(), 1u);
        }
        EXPECT_EQ(ErrorTexts().empty(), !kRefused.count(type));
    }
}

// Each row of the table of message types: a type the client receives has a case at the world dispatcher or
// the login client, and a class unless it is acted on without one; a type it only sends has a class; a type
// it neither sends nor receives has no case. Every named id has a row.
TEST(MessageTypeTable, EachTypeHasTheClassAndCaseItsFlowNeeds)
{
    size_t received = 0;
    for (const MessageTypeInfo& row : GetMessageTypes()) {
        SCOPED_TRACE(std::string(GetMessageTypeName(row.type)) + " (" + std::to_string(row.type) + ")");
        EXPECT_EQ(VlComm::ActsOn(row.type) || LoginComm::ActsOn(row.type), IsReceived(row.flow));
        if (IsSent(row.flow) || (IsReceived(row.flow) && row.type != PPT_DISCONNECT)) {
            EXPECT_NE(row.create, nullptr);
        }
        received += IsReceived(row.flow);
    }
    EXPECT_EQ(GetMessageTypes().size(), kMaxGameMessageType + 1u);
    EXPECT_GT(received, 100u);
    for (int type = 0; type <= 255; ++type) {
        SCOPED_TRACE(type);
        const MessageTypeInfo* row = FindMessageType(type);
        if (std::string(GetMessageTypeName(type)) != "Unknown") {
            EXPECT_NE(row, nullptr);
        }
        if (row == nullptr) {
            EXPECT_FALSE(VlComm::ActsOn(type) || LoginComm::ActsOn(type));
        }
    }
}

// An id that no protocol uses is logged as it came and refused with a line naming it; the ids the client
// only logs are not refused.
TEST_F(DispatchTableTest, UnknownTypesAreRefusedWithALineNamingThem)
{
    SetNetworkLogging(true);
    for (int type : {kMaxGameMessageType + 1, 200, 255}) {
        errors->Clear();
        toClient->Clear();
        const Bytes message = {static_cast<uint8_t>(type), 7};
        Receive(Record(message));
        EXPECT_EQ(ErrorTexts(),
                  std::vector<std::string>{"Refused a message of unknown type " + std::to_string(type)});
        ASSERT_EQ(toClient->Records().size(), 1u);
        EXPECT_EQ(toClient->Records()[0].GetMessage(), GenericDump(message));
    }
    errors->Clear();
    for (int type : {int{PPT_NULL}, int{PPT_LOGINRESP}, kUnnamedLoggedType, int{PPT_INTEGRITY_CHALLENGE}})
        Receive(Record({static_cast<uint8_t>(type), 7}));
    EXPECT_TRUE(ErrorTexts().empty());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(DispatchTableTest, HandlersThatTakeFieldsGetThemInOrder)
{
    struct Row {
        Bytes message;
        std::string call;
    };
    MountVehicleMessage mount(12, 300, 2);
    DismountVehicleMessage dismount(7, 1, 0);
    UseItemMessage use(4, 5, 6, 0, 0, false, nullptr, nullptr, nullptr);
    ActionResultMessage result(false, 3);
    EmoteMessage emote(9, 17);
    UnuseItemMessage unuse(10, 11);
    ObjectAttachMessage attach(20, 21, 5);
    MountVehicleCargoMessage cargo(30, 31, 32, 3);
    DismountVehicleCargoMessage uncargo(40, 41, 1, 0, 0);
    CharacterInfoMessage info(1, 6, 77, nullptr, false);
    const Row rows[] = {
        {Packed(mount), "game.MountVehicle 12,300,2"},
        {Packed(dismount), "game.DismountVehicle 7,1"},
        {Packed(use), "game.OnUseItem 4,5,6"},
        {Packed(result), "game.OnActionResultMsg 0,3"},
        {Packed(emote), "game.Emote 9,17"},
        {Packed(unuse), "game.OnUnuseItem 10,11"},
        {Packed(attach), "game.AttachObjects 20,21,5"},
        {Packed(cargo), "game.MountVehicleCargo 30,31,32,3"},
        {Packed(uncargo), "game.DismountVehicleCargo 40,41,1"},
        {Packed(info), "ui.ShowCharacterManagement 77 0 6"},
    };
    for (const Row& row : rows) {
        Calls().clear();
        targets.frontEnd.steps.clear();
        Receive(Record(row.message));
        std::vector<std::string> calls = Calls();
        for (const std::string& step : targets.frontEnd.steps)
            calls.push_back("ui." + step);
        EXPECT_EQ(calls, std::vector<std::string>{row.call});
    }
}

TEST_F(DispatchTableTest, SoundsWithoutANameAreNotHandled)
{
    for (int32_t number : {5, 7}) {
        TriggerSoundMessage sound(number, {}, 10, 0.5f);
        Receive(Record(Packed(sound)));
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(ErrorTexts().size(), 2u);
}

} // namespace
} // namespace vlcommtest
