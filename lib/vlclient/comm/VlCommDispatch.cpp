// The world receive dispatcher's table: for every message type, the class it is unpacked into and the part
// of the client that acts on it.
#include "vlclient/comm/VlComm.h"

#include "messages/ActionMessages.h"
#include "messages/AttachmentMessages.h"
#include "messages/AttributeMessages.h"
#include "messages/AvatarStateMessages.h"
#include "messages/CharacterMessages.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/ChatMessages.h"
#include "messages/CombatReportMessages.h"
#include "messages/DamageReportMessages.h"
#include "messages/DropPodMessages.h"
#include "messages/EnvironmentMessages.h"
#include "messages/FriendsResponseMessage.h"
#include "messages/HitMessages.h"
#include "messages/InventoryMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/MapOverlayMessages.h"
#include "messages/MountMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectProgressMessages.h"
#include "messages/ObjectStateMessages.h"
#include "messages/OutfitMessages.h"
#include "messages/PlayerSearchMessages.h"
#include "messages/ServiceMessages.h"
#include "messages/SocialCommandMessages.h"
#include "messages/SpawnMessages.h"
#include "messages/SquadMessages.h"
#include "messages/TerminalMessages.h"
#include "messages/WeaponMessages.h"
#include "messages/WorldStateMessages.h"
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

namespace {

using dispatch::Handle;
using dispatch::kCommon;
using dispatch::kNoLog;
using dispatch::kNoTest;
using dispatch::LogError;

// A case whose handler is the game controller's OnReceive for the class.
template <class M> void ToGame(VlComm& comm, const uint8_t* bytes, int length, int flags)
{
    Handle<M>(comm, bytes, length, flags, [&comm](M& message) {
        if (VorlaneGame* game = comm.GetTargets().game)
            game->OnReceive(message);
    });
}

// A case whose handler belongs to another part of the client, reached only when that part exists.
template <class M, class Target, class Operation>
void ToTarget(VlComm& comm, const uint8_t* bytes, int length, int flags, Target* target, Operation operation)
{
    Handle<M>(comm, bytes, length, flags, [&](M& message) {
        if (target)
            (target->*operation)(message);
    });
}

// A text from the server as a log line may show it: at most 64 characters, each unprintable one as "?".
std::string Printable(const std::string& text)
{
    std::string shown = text.substr(0, 64);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            c = '?';
    return shown;
}

} // namespace

void dispatch::LogError(const char* category, const char* source, const char* text)
{
    if (LogDevice* device = LogDeviceManager::Instance()->GetDefaultDevice())
        device->LogText(LOG_ERROR, category, source, text);
}

void VlComm::DispatchMessage(const uint8_t* bytes, int length, Source source)
{
    try {
        GameMessage base;
        base.UnpackFrom(bytes, static_cast<size_t>(length)); // the type byte; an empty record over-reads
        if (source == Source::World)
            PacketPlayer::Instance().RecordPacket(kRecordWorld, bytes, length);
        m_bytesReceived += length;

        VorlaneGame* const game = m_targets.game;
        const int type = base.GetType();
        switch (type) {
        case 4:
            // Only the login server names a world server to connect to.
            if (source == Source::Login) {
                ConnectToWorld(bytes, length);
            } else {
                LogDownstream(base);
                LogError("VorlaneComm", "OnReceive",
                         "Ignored a world connection order that did not come from "
                         "the login server");
            }
            break;
        case 14:
            Handle<MountVehicleMessage>(*this, bytes, length, kCommon, [game](MountVehicleMessage& m) {
                if (game)
                    game->MountVehicle(m.GetMountingGuid(), m.GetVehicleGuid(), m.GetSeat());
            });
            break;
        case 15:
            Handle<DismountVehicleMessage>(*this, bytes, length, kCommon, [game](DismountVehicleMessage& m) {
                if (game)
                    game->DismountVehicle(m.GetGuid(), m.GetBail());
            });
            break;
        case 16:
            Handle<UseItemMessage>(*this, bytes, length, kCommon, [game](UseItemMessage& m) {
                if (game)
                    game->OnUseItem(m.GetUserGuid(), m.GetUsedItemGuid(), m.GetTargetGuid());
            });
            break;
        case 19:
            Handle<CharacterNoRecordMessage>(
                *this, bytes, length, kNoTest,
                [this](CharacterNoRecordMessage&) { FrontEnd().ShowSelectEmpire(); });
            break;
        case 20:
            Handle<CharacterInfoMessage>(*this, bytes, length, kNoTest, [this](CharacterInfoMessage& m) {
                FrontEnd().ShowCharacterManagement(static_cast<int32_t>(m.GetCharacterId()), m.GetGuid(),
                                                   static_cast<int32_t>(m.GetZoneId()));
            });
            break;
        case 21:
            // No message object and no downstream log: the server ends the world connection.
            if (CommandParser* parser = CommandParser::Global();
                parser && parser->HasToken(InternedName("vlcomm_disconnect")))
                parser->ExecuteLine("vlcomm_disconnect");
            else
                CommandCallback(kCommandDisconnect, {"vlcomm_disconnect"});
            break;
        case 23:
        case 24:
            ToGame<ObjectCreateMessage>(*this, bytes, length, kNoTest);
            break;
        case 30:
            Handle<ActionResultMessage>(*this, bytes, length, kCommon, [game](ActionResultMessage& m) {
                if (game)
                    game->OnActionResultMsg(m.GetSuccess(), m.GetErrorCode());
            });
            break;
        case 36:
            Handle<EmoteMessage>(*this, bytes, length, kCommon, [game](EmoteMessage& m) {
                if (game)
                    game->Emote(m.GetAvatarGuid(), m.GetEmote());
            });
            break;
        case 37:
            Handle<UnuseItemMessage>(*this, bytes, length, kCommon, [game](UnuseItemMessage& m) {
                if (game)
                    game->OnUnuseItem(m.GetUserGuid(), m.GetItemGuid());
            });
            break;
        case 40:
            Handle<ObjectAttachMessage>(*this, bytes, length, kCommon, [game](ObjectAttachMessage& m) {
                if (game)
                    game->AttachObjects(m.GetParentGuid(), m.GetChildGuid(), m.GetAttachmentSlot());
            });
            break;
        case 47:
            LoadMap(bytes, length);
            break;
        case 48:
            Handle<SetCurrentAvatarMessage>(*this, bytes, length, kCommon,
                                            [game](SetCurrentAvatarMessage& m) {
                                                if (game)
                                                    game->SetPlayerObject(m.GetGuid());
                                            });
            break;
        case 55:
            Handle<ChangeFireStateMessage>(*this, bytes, length, kCommon, [game](ChangeFireStateMessage& m) {
                if (game)
                    game->ChangeFireState(m);
            });
            break;
        case 62:
            Handle<MountVehicleCargoMessage>(
                *this, bytes, length, kCommon, [game](MountVehicleCargoMessage& m) {
                    if (game)
                        game->MountVehicleCargo(m.GetAvatarGuid(), m.GetCargoGuid(), m.GetCarrierGuid(),
                                                m.GetMountPoint());
                });
            break;
        case 63:
            Handle<DismountVehicleCargoMessage>(
                *this, bytes, length, kCommon, [game](DismountVehicleCargoMessage& m) {
                    if (game)
                        game->DismountVehicleCargo(m.GetAvatarGuid(), m.GetCargoGuid(), m.GetBail());
                });
            break;
        case 65:
            BeginZoning();
            break;
        case 68:
            Handle<ChangeFireModeMessage>(*this, bytes, length, kCommon, [game](ChangeFireModeMessage& m) {
                if (game)
                    game->ChangeFireMode(m);
            });
            break;
        case 69:
            Handle<ChangeAmmoTypeMessage>(*this, bytes, length, kCommon, [game](ChangeAmmoTypeMessage& m) {
                if (game)
                    game->ChangeAmmo(m);
            });
            break;
        case 72:
            // Unpacked, logged and tested; the handler (for a spawn guid above 0) is an empty operation.
            Handle<SpawnRequestMessage>(*this, bytes, length, kCommon, [](SpawnRequestMessage&) {});
            break;
        case 98:
            Handle<SetChatFilterMessage>(*this, bytes, length, kNoTest, [this](SetChatFilterMessage& m) {
                if (m_targets.hud)
                    m_targets.hud->ApplyChatSettings(m);
            });
            break;
        case 108:
            Handle<TriggerSoundMessage>(*this, bytes, length, kCommon, [game](TriggerSoundMessage& m) {
                if (!TriggerSoundMessage::FindSoundName(m.GetSound())) {
                    LogError("VorlaneComm", "OnReceive",
                             "Ignored a sound trigger with no sound of that number");
                    return;
                }
                if (game)
                    game->OnReceive(m);
            });
            break;
        case 112:
            ToTarget<SquadMembershipResponseMessage>(*this, bytes, length, kCommon, m_targets.squads,
                                                     &SquadManager::HandleSquadReply);
            break;
        case 113:
            ToTarget<SquadMemberEventMessage>(*this, bytes, length, kCommon, m_targets.squads,
                                              &SquadManager::HandleSquadEvent);
            break;
        case 115:
            ToTarget<FriendsResponseMessage>(*this, bytes, length, kCommon, m_targets.friends,
                                             &FriendsList::HandleServerReply);
            break;
        case 116:
            Handle<TriggerEnvironmentalDamageMessage>(
                *this, bytes, length, kCommon, [game](TriggerEnvironmentalDamageMessage& m) {
                    if (!TriggerEnvironmentalDamageMessage::FindEnvironmentName(m.GetEnvironmentType())) {
                        LogError("VorlaneComm", "OnReceive",
                                 "Ignored environmental damage of no known environment type");
                        return;
                    }
                    if (game)
                        game->OnReceive(m);
                });
            break;
        case 119:
            ToTarget<SquadStateMessage>(*this, bytes, length, kCommon, m_targets.squads,
                                        &SquadManager::HandleSquadState);
            break;
        case 127:
            ToTarget<AvatarStatisticsMessage>(*this, bytes, length, kCommon, m_targets.statistics,
                                              &PlayerStatistics::Apply);
            break;
        case 132:
            ToTarget<SquadWaypointEventMessage>(*this, bytes, length, kCommon, m_targets.squads,
                                                &SquadManager::HandleWaypointEvent);
            break;
        case 141:
            ToTarget<OutfitMembershipResponseMessage>(*this, bytes, length, kCommon, m_targets.outfits,
                                                      &OutfitManager::HandleMembershipResponse);
            break;
        case 143:
            ToTarget<OutfitEventMessage>(*this, bytes, length, kCommon, m_targets.outfits,
                                         &OutfitManager::HandleOutfitEvent);
            break;
        case 144:
            ToTarget<OutfitMemberEventMessage>(*this, bytes, length, kCommon, m_targets.outfits,
                                               &OutfitManager::HandleMemberEvent);
            break;
        case 145:
            ToTarget<OutfitMemberUpdateMessage>(*this, bytes, length, kCommon, m_targets.outfits,
                                                &OutfitManager::HandleMemberUpdate);
            break;
        case 153:
            ToTarget<OutfitListEventMessage>(*this, bytes, length, kCommon, m_targets.outfits,
                                             &OutfitManager::HandleListEvent);
            break;
        case 157:
            Handle<DebugDrawMessage>(*this, bytes, length, kCommon, [](DebugDrawMessage&) {});
            break;
        case 159:
            ToTarget<UplinkPositionEventMessage>(*this, bytes, length, kCommon, m_targets.uplink,
                                                 &CommandUplink::HandlePositionEvent);
            break;
        case 160:
            ToTarget<HotspotUpdateMessage>(*this, bytes, length, kCommon, m_targets.zoneData,
                                           &ClientZoneDataManager::OnHotSpotUpdate);
            break;
        case 161:
            ToTarget<BuildingInfoUpdateMessage>(*this, bytes, length, kCommon, m_targets.zoneData,
                                                &ClientZoneDataManager::OnBuildingInfoUpdate);
            break;
        case 164:
            ToTarget<UplinkResponseMessage>(*this, bytes, length, kCommon, m_targets.uplink,
                                            &CommandUplink::HandleResponse);
            break;
        case 168:
            ToTarget<ContinentalLockUpdateMessage>(*this, bytes, length, kCommon, m_targets.zoneData,
                                                   &ClientZoneDataManager::OnContinentalLockUpdate);
            break;
        case 174:
            Handle<CSAssistMessage>(*this, bytes, length, kNoLog, [this](CSAssistMessage& m) {
                if (HUDCSManagement* window =
                        m_targets.hud ? m_targets.hud->GetCustomerServiceWindow() : nullptr)
                    window->HandleAppealMessage(m);
            });
            break;
        case 178:
            ToTarget<BattlePlanMessage>(*this, bytes, length, kCommon, m_targets.battlePlans,
                                        &BattlePlanManager::HandleMessage);
            break;
        case 8:
            ToGame<PlayerStateMessage>(*this, bytes, length, kCommon);
            break;
        case 10:
            ToGame<HitNoticeMessage>(*this, bytes, length, kNoTest);
            break;
        case 11:
            ToGame<DamageMessage>(*this, bytes, length, kCommon);
            break;
        case 12:
            ToGame<DestroyMessage>(*this, bytes, length, kCommon);
            break;
        case 13:
            ToGame<ReloadMessage>(*this, bytes, length, kCommon);
            break;
        case 22:
            ToGame<BindPlayerMessage>(*this, bytes, length, kCommon);
            break;
        case 25:
            ToGame<ObjectDeleteMessage>(*this, bytes, length, kCommon);
            break;
        case 27:
            ToGame<VehicleStateMessage>(*this, bytes, length, kNoTest);
            break;
        case 28:
            ToGame<GenericObjectStateMessage>(*this, bytes, length, kCommon);
            break;
        case 29:
            ToGame<ChildObjectStateMessage>(*this, bytes, length, kCommon);
            break;
        case 32:
            ToGame<ActionProgressMessage>(*this, bytes, length, kCommon);
            break;
        case 33:
            ToGame<ActionCancelMessage>(*this, bytes, length, kCommon);
            break;
        case 34:
            ToGame<ActionCancelAcknowledgeMessage>(*this, bytes, length, kCommon);
            break;
        case 35:
            ToGame<SetEmpireMessage>(*this, bytes, length, kCommon);
            break;
        case 38:
            ToGame<ObjectDetachMessage>(*this, bytes, length, kCommon);
            break;
        case 49:
            ToGame<ObjectHeldMessage>(*this, bytes, length, kCommon);
            break;
        case 50:
            ToGame<WeaponFireMessage>(*this, bytes, length, kCommon);
            break;
        case 54:
            ToGame<InventoryStateMessage>(*this, bytes, length, kCommon);
            break;
        case 59:
            ToGame<QuantityUpdateMessage>(*this, bytes, length, kNoTest);
            break;
        case 60:
            ToGame<ArmorChangedMessage>(*this, bytes, length, kNoTest);
            break;
        case 61:
            ToGame<ProjectileStateMessage>(*this, bytes, length, kCommon);
            break;
        case 64:
            ToGame<CargoMountPointStatusMessage>(*this, bytes, length, kCommon);
            break;
        case 67:
            ToGame<ItemTransactionResponseMessage>(*this, bytes, length, kCommon);
            break;
        case 73:
            ToGame<DeployRequestMessage>(*this, bytes, length, kCommon);
            break;
        case 75:
            ToGame<RepairMessage>(*this, bytes, length, kCommon);
            break;
        case 78:
            ToGame<TargetingInfoMessage>(*this, bytes, length, kNoTest);
            break;
        case 79:
            ToGame<TriggerEffectMessage>(*this, bytes, length, kCommon);
            break;
        case 81:
            ToGame<WeaponDryFireMessage>(*this, bytes, length, kCommon);
            break;
        case 84:
            ToGame<DropPodLaunchResponseMessage>(*this, bytes, length, kCommon);
            break;
        case 85:
            ToGame<GenericObjectActionMessage>(*this, bytes, length, kCommon);
            break;
        case 86:
            ToGame<AvatarVehicleTimerMessage>(*this, bytes, length, kCommon);
            break;
        case 87:
            ToGame<AvatarImplantActionMessage>(*this, bytes, length, kCommon);
            break;
        case 89:
            ToGame<DelayedPathMountMessage>(*this, bytes, length, kNoLog);
            break;
        case 90:
            ToGame<OrbitalShuttleTimeMessage>(*this, bytes, length, kCommon);
            break;
        case 94:
            ToGame<ObjectDetectedMessage>(*this, bytes, length, kCommon);
            break;
        case 96:
            ToGame<InventoryFavoritesResponseMessage>(*this, bytes, length, kCommon);
            break;
        case 103:
            ToGame<WeaponJammedMessage>(*this, bytes, length, kCommon);
            break;
        case 104:
            ToGame<LinkDeadAwarenessMessage>(*this, bytes, length, kCommon);
            break;
        case 105:
            ToGame<DropPodFreeFallingMessage>(*this, bytes, length, kCommon);
            break;
        case 107:
            ToGame<AggravatedDamageMessage>(*this, bytes, length, kCommon);
            break;
        case 118:
            ToGame<DeployableObjInfoMessage>(*this, bytes, length, kCommon);
            break;
        case 120:
            ToGame<OxygenStateMessage>(*this, bytes, length, kCommon);
            break;
        case 123:
            ToGame<DamageFeedbackMessage>(*this, bytes, length, kCommon);
            break;
        case 128:
            ToGame<GenericObjectAction2Message>(*this, bytes, length, kCommon);
            break;
        case 130:
            ToGame<TriggerBotActionMessage>(*this, bytes, length, kCommon);
            break;
        case 133:
            ToGame<OffshoreVehicleMessage>(*this, bytes, length, kCommon);
            break;
        case 134:
            ToGame<ObjectDeployedMessage>(*this, bytes, length, kCommon);
            break;
        case 135:
            ToGame<ObjectDeployedCountMessage>(*this, bytes, length, kCommon);
            break;
        case 147:
            ToGame<MedicalTerminalUseMessage>(*this, bytes, length, kNoTest | kNoLog);
            break;
        case 154:
            ToGame<EmpireIncentivesMessage>(*this, bytes, length, kCommon);
            break;
        case 156:
            ToGame<NSyncMessage>(*this, bytes, length, kCommon);
            break;
        case 158:
            ToGame<SoulmarkMessage>(*this, bytes, length, kCommon);
            break;
        case 162:
            ToGame<ProjectileLaunchMessage>(*this, bytes, length, kNoTest);
            break;
        case 166:
            ToGame<DamageWithPositionMessage>(*this, bytes, length, kCommon);
            break;
        case 167:
            ToGame<GenericActionMessage>(*this, bytes, length, kCommon);
            break;
        case 169:
            ToGame<AvatarGrenadeStateMessage>(*this, bytes, length, kCommon);
            break;
        case 173:
            ToGame<AvatarDeadStateMessage>(*this, bytes, length, kCommon);
            break;
        case 177: {
            // Built without a host, as for receiving; handed over unlogged.
            VoiceHostInfoMessage message(VoiceHostInfoMessage::kNoHost);
            message.UnpackFrom(bytes, static_cast<size_t>(length));
            if (message.IsValid() && game)
                game->OnReceive(message);
            break;
        }
        case 18:
        case 26:
        case 39:
        case 42:
        case 70:
        case 76:
        case 80:
        case 83:
        case 93:
        case 99:
        case 102:
        case 106:
        case 117:
        case 121:
        case 129:
        case 138:
        case 146:
        case 150:
            DispatchOwnSteps(type, bytes, length);
            break;
        default:
            // Logged only: the ids without a case of their own and those outside 4..178. The integrity
            // challenges (148, 151) are among them: the client has no integrity check to hand them to.
            LogDownstream(base);
            break;
        }
    } catch (const BitStream::EBufferUnderflow&) {
        LogError("VorlaneComm", "OnReceive", "Received malformed packet, buffer underflowed");
    }
}

CommFrontEnd& VlComm::FrontEnd() const
{
    if (m_targets.frontEnd)
        return *m_targets.frontEnd;
    return VorlaneUIFrontEnd::Instance();
}

void VlComm::ConnectToWorld(const uint8_t* bytes, int length)
{
    ConnectToWorldMessage message;
    message.UnpackFrom(bytes, static_cast<size_t>(length));
    LogDownstream(message);
    if (!message.IsValid())
        return;
    RunUICommand("ui_setprop Dialogs.ConnectingToWorldServer.Progress.Progress 0.5\n");
    m_upstreamSuspended = true;
    if (!m_connection) {
        LogError("VorlaneComm", "OnReceive", "No world connection to make: the client is offline");
        return;
    }
    m_connection->SetActive();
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

void VlComm::LoadMap(const uint8_t* bytes, int length)
{
    LoadMapMessage message;
    message.UnpackFrom(bytes, static_cast<size_t>(length));
    LogDownstream(message);
    if (!message.IsValid())
        return;
    // The map name becomes file names and console lines, the zone name only texts.
    if (!message.HasSafeNames()) {
        RefuseMapLoad(message);
        return;
    }
    if (VorlaneGame* game = m_targets.game)
        game->RequestLoadMap(message.GetMapName(), message.GetZoneName(), message.GetNumber1(),
                             message.GetRequestNumber2(), message.GetRequestFlag(), message.IsOptionSet(),
                             message.GetChecksum());
    m_upstreamSuspended = false;
    LogNetwork("NetToServerLog", "Status Message", "Completed Zone Transfer.  Upstream resumed.");
}

void VlComm::RefuseMapLoad(const LoadMapMessage& message)
{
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
    Send(reply, true);
    if (VorlaneGame* game = m_targets.game)
        game->OnBeginZoning();
    m_upstreamSuspended = true;
    LogNetwork("NetToServerLog", "Status Message", "Beginning Zone Transfer.  Upstream suspended.");
}
