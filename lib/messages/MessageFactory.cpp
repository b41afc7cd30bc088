// The type id -> message class table. Ids whose class is not built yet are commented out.
#include "messages/MessageFactory.h"

#include "messages/ActionMessages.h"
#include "messages/AttachmentMessages.h"
#include "messages/AttributeMessages.h"
#include "messages/AvatarStateMessages.h"
#include "messages/CharacterMessages.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/CombatReportMessages.h"
#include "messages/DamageReportMessages.h"
#include "messages/DeployObjectMessage.h"
#include "messages/DropPodMessages.h"
#include "messages/EnvironmentMessages.h"
#include "messages/HitMessages.h"
#include "messages/IntegrityBlockMessage.h"
#include "messages/InventoryMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/LoginMessages.h"
#include "messages/MapOverlayMessages.h"
#include "messages/MountMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectProgressMessages.h"
#include "messages/ObjectStateMessages.h"
#include "messages/ServiceMessages.h"
#include "messages/SpawnMessages.h"
#include "messages/TerminalMessages.h"
#include "messages/WeaponMessages.h"
#include "messages/WorldStateMessages.h"

std::unique_ptr<GameMessage> CreateMessage(int type)
{
    switch (type) {
    case 1:
        return std::make_unique<LoginMessage>();
    case 2:
        return std::make_unique<LoginRespMessage>();
    case 3:
        return std::make_unique<ConnectToWorldRequestMessage>();
    case 4:
        return std::make_unique<ConnectToWorldMessage>();
    case 5:
        return std::make_unique<WorldStatusMessage>();
    case 8:
        return std::make_unique<PlayerStateMessage>();
    case 9:
        return std::make_unique<HitMessage>();
    case 10:
        return std::make_unique<HitNoticeMessage>();
    case 11:
        return std::make_unique<DamageMessage>();
    case 12:
        return std::make_unique<DestroyMessage>();
    case 13:
        return std::make_unique<ReloadMessage>();
    case 14:
        return std::make_unique<MountVehicleMessage>();
    case 15:
        return std::make_unique<DismountVehicleMessage>();
    case 16:
        return std::make_unique<UseItemMessage>();
    case 17:
        return std::make_unique<MoveItemMessage>();
    // case 18: ChatMessage
    case 19:
        return std::make_unique<CharacterNoRecordMessage>();
    case 20:
        return std::make_unique<CharacterInfoMessage>();
    case 22:
        return std::make_unique<BindPlayerMessage>();
    case 23:
        return std::make_unique<ObjectCreateMessage>();
    case 24:
        return std::make_unique<ObjectCreateMessage>();
    case 25:
        return std::make_unique<ObjectDeleteMessage>();
    case 26:
        return std::make_unique<PingMessage>();
    case 27:
        return std::make_unique<VehicleStateMessage>();
    case 28:
        return std::make_unique<GenericObjectStateMessage>();
    case 29:
        return std::make_unique<ChildObjectStateMessage>();
    case 30:
        return std::make_unique<ActionResultMessage>();
    case 32:
        return std::make_unique<ActionProgressMessage>();
    case 33:
        return std::make_unique<ActionCancelMessage>();
    case 34:
        return std::make_unique<ActionCancelAcknowledgeMessage>();
    case 35:
        return std::make_unique<SetEmpireMessage>();
    // case 36: EmoteMessage
    case 37:
        return std::make_unique<UnuseItemMessage>();
    case 38:
        return std::make_unique<ObjectDetachMessage>();
    case 39:
        return std::make_unique<CreateShortcutMessage>();
    case 40:
        return std::make_unique<ObjectAttachMessage>();
    case 42:
        return std::make_unique<SetAttributeMessage>();
    case 43:
        return std::make_unique<RequestDestroyMessage>();
    case 45:
        return std::make_unique<CharacterCreateRequestMessage>();
    case 46:
        return std::make_unique<CharacterRequestMessage>();
    case 47:
        return std::make_unique<LoadMapMessage>();
    case 48:
        return std::make_unique<SetCurrentAvatarMessage>();
    case 49:
        return std::make_unique<ObjectHeldMessage>();
    case 50:
        return std::make_unique<WeaponFireMessage>();
    case 51:
        return std::make_unique<AvatarJumpMessage>();
    case 52:
        return std::make_unique<PickupItemMessage>();
    case 53:
        return std::make_unique<DropItemMessage>();
    case 54:
        return std::make_unique<InventoryStateMessage>();
    case 55:
        return std::make_unique<ChangeFireStateMessage>();
    case 57:
        return std::make_unique<AirVehicleImpactMessage>();
    case 58:
        return std::make_unique<GroundVehicleImpactMessage>();
    case 59:
        return std::make_unique<QuantityUpdateMessage>();
    case 60:
        return std::make_unique<ArmorChangedMessage>();
    case 61:
        return std::make_unique<ProjectileStateMessage>();
    case 62:
        return std::make_unique<MountVehicleCargoMessage>();
    case 63:
        return std::make_unique<DismountVehicleCargoMessage>();
    case 64:
        return std::make_unique<CargoMountPointStatusMessage>();
    case 65:
        return std::make_unique<BeginZoningMessage>();
    case 66:
        return std::make_unique<ItemTransactionMessage>();
    case 67:
        return std::make_unique<ItemTransactionResponseMessage>();
    case 68:
        return std::make_unique<ChangeFireModeMessage>();
    case 69:
        return std::make_unique<ChangeAmmoTypeMessage>();
    case 70:
        return std::make_unique<TimeOfDayMessage>();
    case 72:
        return std::make_unique<SpawnRequestMessage>();
    case 73:
        return std::make_unique<DeployRequestMessage>();
    case 75:
        return std::make_unique<RepairMessage>();
    case 76:
        return std::make_unique<VehicleOverrideMessage>();
    case 77:
        return std::make_unique<LashMessage>();
    case 78:
        return std::make_unique<TargetingInfoMessage>();
    case 79:
        return std::make_unique<TriggerEffectMessage>();
    case 80:
        return std::make_unique<StealthMessage>();
    case 81:
        return std::make_unique<WeaponDryFireMessage>();
    case 82:
        return std::make_unique<DropPodLaunchMessage>();
    case 83:
        return std::make_unique<HackObjectMessage>();
    case 84:
        return std::make_unique<DropPodLaunchResponseMessage>();
    case 85:
        return std::make_unique<GenericObjectActionMessage>();
    case 86:
        return std::make_unique<AvatarVehicleTimerMessage>();
    case 87:
        return std::make_unique<AvatarImplantActionMessage>();
    case 89:
        return std::make_unique<DelayedPathMountMessage>();
    case 90:
        return std::make_unique<OrbitalShuttleTimeMessage>();
    case 91:
        return std::make_unique<AIDamageMessage>();
    case 92:
        return std::make_unique<DeployObjectMessage>();
    case 93:
        return std::make_unique<InventoryFavoritesMessage>();
    case 94:
        return std::make_unique<ObjectDetectedMessage>();
    case 95:
        return std::make_unique<InventoryFavoritesRequestMessage>();
    case 96:
        return std::make_unique<InventoryFavoritesResponseMessage>();
    case 97:
        return std::make_unique<SplashHitMessage>();
    // case 98: SetChatFilterMessage
    // case 99: AvatarSearchCriteriaMessage
    // case 100: AvatarSearchStateMessage
    // case 101: AvatarSearchRequestMessage
    // case 102: AvatarSearchResponseMessage
    case 103:
        return std::make_unique<WeaponJammedMessage>();
    case 104:
        return std::make_unique<LinkDeadAwarenessMessage>();
    case 105:
        return std::make_unique<DropPodFreeFallingMessage>();
    case 106:
        return std::make_unique<AvatarFirstTimeEventMessage>();
    case 107:
        return std::make_unique<AggravatedDamageMessage>();
    case 108:
        return std::make_unique<TriggerSoundMessage>();
    case 109:
        return std::make_unique<LootItemMessage>();
    case 110:
        return std::make_unique<VehicleSubStateMessage>();
    // case 111: SquadMembershipRequestMessage
    // case 112: SquadMembershipResponseMessage
    // case 113: SquadMemberEventMessage
    // case 114: FriendsRequestMessage
    // case 115: FriendsResponseMessage
    case 116:
        return std::make_unique<TriggerEnvironmentalDamageMessage>();
    case 117:
        return std::make_unique<TrainingZoneMessage>();
    case 118:
        return std::make_unique<DeployableObjInfoMessage>();
    // case 119: SquadStateMessage
    case 120:
        return std::make_unique<OxygenStateMessage>();
    // case 121: TradeMessage
    case 123:
        return std::make_unique<DamageFeedbackMessage>();
    case 124:
        return std::make_unique<DismountBuildingMessage>();
    case 125:
        return std::make_unique<MountBuildingMessage>();
    case 127:
        return std::make_unique<AvatarStatisticsMessage>();
    case 128:
        return std::make_unique<GenericObjectAction2Message>();
    case 129:
        return std::make_unique<DestroyDisplayMessage>();
    case 130:
        return std::make_unique<TriggerBotActionMessage>();
    // case 131: SquadWaypointRequestMessage
    // case 132: SquadWaypointEventMessage
    case 133:
        return std::make_unique<OffshoreVehicleMessage>();
    case 134:
        return std::make_unique<ObjectDeployedMessage>();
    case 135:
        return std::make_unique<ObjectDeployedCountMessage>();
    case 136:
        return std::make_unique<WeaponDelayFireMessage>();
    // case 137: BugReportMessage
    case 138:
        return std::make_unique<PlayerStasisMessage>();
    case 139:
        return std::make_unique<AddInventoryRequestMessage>();
    // case 140: OutfitMembershipRequestMessage
    // case 141: OutfitMembershipResponseMessage
    // case 142: OutfitRequestMessage
    // case 143: OutfitEventMessage
    // case 144: OutfitMemberEventMessage
    // case 145: OutfitMemberUpdateMessage
    case 146:
        return std::make_unique<SetStringAttributeMessage>();
    case 147:
        return std::make_unique<MedicalTerminalUseMessage>();
    case 148:
        return std::make_unique<IntegrityBlockMessage>(type);
    case 149:
        return std::make_unique<IntegrityBlockMessage>(type);
    case 150:
        return std::make_unique<WeatherMessage>();
    case 151:
        return std::make_unique<IntegrityBlockMessage>(type);
    case 152:
        return std::make_unique<IntegrityBlockMessage>(type);
    // case 153: OutfitListEventMessage
    case 154:
        return std::make_unique<EmpireIncentivesMessage>();
    case 155:
        return std::make_unique<VehicleOnInvalidTerrainMessage>();
    case 156:
        return std::make_unique<NSyncMessage>();
    case 157:
        return std::make_unique<DebugDrawMessage>();
    case 158:
        return std::make_unique<SoulmarkMessage>();
    case 159:
        return std::make_unique<UplinkPositionEventMessage>();
    case 160:
        return std::make_unique<HotspotUpdateMessage>();
    case 161:
        return std::make_unique<BuildingInfoUpdateMessage>();
    case 162:
        return std::make_unique<ProjectileLaunchMessage>();
    // case 163: UplinkRequestMessage
    case 164:
        return std::make_unique<UplinkResponseMessage>();
    // case 165: WarpgateRequestMessage
    case 166:
        return std::make_unique<DamageWithPositionMessage>();
    case 167:
        return std::make_unique<GenericActionMessage>();
    case 168:
        return std::make_unique<ContinentalLockUpdateMessage>();
    case 169:
        return std::make_unique<AvatarGrenadeStateMessage>();
    case 172:
        return std::make_unique<ReleaseAvatarRequestMessage>();
    case 173:
        return std::make_unique<AvatarDeadStateMessage>();
    case 174:
        return std::make_unique<CSAssistMessage>();
    case 175:
        return std::make_unique<VoiceHostRequestMessage>();
    case 176:
        return std::make_unique<VoiceHostKillMessage>();
    // case 177: VoiceHostInfoMessage
    case 178:
        return std::make_unique<BattlePlanMessage>();
    default:
        return nullptr;
    }
}
