// The table of message types: every type id of the login and world protocols, by its name, with its message
// class and the way it travels between the client and its servers. The factory creates its classes from it
// and the receivers' case tables take each type's class from it.
#pragma once

#include "messages/ActionMessages.h"
#include "messages/AttachmentMessages.h"
#include "messages/AttributeMessages.h"
#include "messages/AvatarStateMessages.h"
#include "messages/BugReportMessage.h"
#include "messages/CharacterMessages.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/ChatMessages.h"
#include "messages/CombatReportMessages.h"
#include "messages/DamageReportMessages.h"
#include "messages/DeployObjectMessage.h"
#include "messages/DropPodMessages.h"
#include "messages/EnvironmentMessages.h"
#include "messages/FriendsResponseMessage.h"
#include "messages/HitMessages.h"
#include "messages/IntegrityBlockMessage.h"
#include "messages/InventoryMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/LoginMessages.h"
#include "messages/MapOverlayMessages.h"
#include "messages/MessageFactory.h"
#include "messages/MessageTypes.h"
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
#include "messages/TradeMessage.h"
#include "messages/WeaponMessages.h"
#include "messages/WorldStateMessages.h"

#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>

// One row: the type id, its message class (void: none) and its flow.
template <int Type, class M, MessageFlow Flow> struct MessageTypeRow {
    // Carries the template argument out to MessageTypeRows, which reads it while expanding its
    // pack into kTypes and kInfo. It has to be a constant expression, because both arrays are
    // built at compile time.
    static constexpr int kType = Type;
    // Goes into the flow column of kInfo, where IsSent and IsReceived can test it at run time. It
    // has no effect on Create or Creator: a Sent row with a class still gets a creator, so
    // CreateMessage(PPT_LOGIN) returns a LoginMessage although the client only sends that type.
    static constexpr MessageFlow kFlow = Flow;
    using Class = M;

    // A receiving object, built as the receivers build it; the integrity block serves several ids and takes
    // its id.
    static std::unique_ptr<GameMessage> Create()
    {
        // The branch not taken is discarded when the template is instantiated, so a message class
        // needs only the constructor that its own branch calls; a plain if would compile both.
        // Type is fixed per row, so the four integrity rows get four separate Create functions,
        // and the one of PPT_INTEGRITY_CHALLENGE2 passes exactly that id to the shared class.
        if constexpr (std::is_same_v<M, IntegrityBlockMessage>)
            return std::make_unique<M>(Type);
        else
            return std::make_unique<M>();
    }
    // Supplies the create column of kInfo. Create is static and captures nothing, so its address
    // fits the plain function pointer type MessageCreator and can be stored in a constexpr table,
    // with no registration step at start-up.
    static constexpr MessageCreator Creator()
    {
        // For void, Create must not even be named: taking its address would instantiate its body,
        // and make_unique<void> does not compile. Members of a class template are instantiated
        // only when used, so returning null here keeps a row without a class valid. CreateMessage
        // checks for that null, so a type such as PPT_DISCONNECT yields no object although
        // FindMessageType finds its row.
        if constexpr (std::is_void_v<M>)
            return nullptr;
        else
            return &Create;
    }
};

// The rows in ascending id order, each id once; a row is found by its id at compile time.
template <class... Rows> struct MessageTypeRows {
    // Besides being the array size, this is the mark for "no row": valid indexes run from 0 to
    // kCount - 1, and both IndexOf and the factory's kRowOfType use kCount for an id that is not
    // in the table. At least one row is needed, since standard C++ has no zero-length arrays.
    static constexpr size_t kCount = sizeof...(Rows);
    // The ids alone, in pack order. Entry i here, entry i of kInfo and element i of the tuple in
    // Row all describe the same row, because all three expand the same pack; IndexOf depends on
    // this when its result from this array selects a tuple element.
    static constexpr int kTypes[kCount] = {Rows::kType...};
    // The table in the form that run-time code reads. It has static storage, so the pointers from
    // FindMessageType and the span from GetMessageTypes stay valid for the whole program and need
    // no owner. The factory uses each type as an index into a 256-entry constexpr array, so a row
    // whose id lies outside 0 to 255 stops the build there.
    static constexpr MessageTypeInfo kInfo[kCount] = {{Rows::kType, Rows::kFlow, Rows::Creator()}...};

    // Serves the compile-time lookup through Row and MessageClass, where a linear search costs
    // nothing at run time. Lookups of a received id go through the factory's kRowOfType instead,
    // which is a single array access.
    static constexpr size_t IndexOf(int type)
    {
        // The first match wins, which is the only match as long as each id has one row. For
        // PPT_LOGIN, i = 0 compares with PPT_NULL and fails, i = 1 matches, and Row takes tuple
        // element 1, the Sent row with LoginMessage.
        for (size_t i = 0; i < kCount; ++i)
            if (kTypes[i] == type)
                return i;
        // One past the last row, so it can't be mistaken for a real index. Row passes it on to
        // std::tuple_element_t, which rejects an index equal to the tuple's size; that is how an
        // unknown id becomes a compile error instead of silently picking some row.
        return kCount;
    }
    // Comparing each id with its direct predecessor is enough: if every neighbouring pair rises,
    // the whole list rises and no id can occur twice, even far apart. It checks ids only, so two
    // rows may share a class.
    static constexpr bool IsAscending()
    {
        // Starts at 1 because each step looks back at i - 1. The test is >= and not >, so equal
        // ids fail too: for 3, 7, 7 the step i = 2 compares 7 with 7 and returns false, while 23,
        // 24 passes.
        for (size_t i = 1; i < kCount; ++i)
            if (kTypes[i - 1] >= kTypes[i])
                return false;
        // Also the result for a table of a single row, where the loop body never runs.
        return true;
    }

    // The row of a type id; an id without a row does not compile.
    template <int Type> using Row = std::tuple_element_t<IndexOf(Type), std::tuple<Rows...>>;
};

namespace message_rows {

// Only logged when received, and never sent (a class, when there is one, serves the logs and the tests).
template <int Type, class M = void> using Logged = MessageTypeRow<Type, M, MessageFlow::None>;
// Unlike Logged and Received, this has no default class: the client has to build what it sends, so
// leaving the class out does not compile.
template <int Type, class M> using Sent = MessageTypeRow<Type, M, MessageFlow::Sent>;
// A type without a class is acted on without unpacking.
template <int Type, class M = void> using Received = MessageTypeRow<Type, M, MessageFlow::Received>;
// IsSent and IsReceived are both true for such a row. One class serves both directions, so its
// Pack and Unpack have to agree on the field order, and a change to one needs the same change in
// the other. As with Sent, the class can't be left out.
template <int Type, class M> using Both = MessageTypeRow<Type, M, MessageFlow::Both>;

// Types 23 and 24 share their class; so do the four integrity blocks, which the client neither answers nor
// acts on: it has no integrity check to hand them to.
using Table = MessageTypeRows<
    Logged<PPT_NULL>, Sent<PPT_LOGIN, LoginMessage>, Received<PPT_LOGINRESP, LoginRespMessage>,
    Sent<PPT_CONNECTTOWORLDREQUEST, ConnectToWorldRequestMessage>,
    Received<PPT_CONNECTTOWORLD, ConnectToWorldMessage>, Received<PPT_WORLDSTATUS, WorldStatusMessage>,
    Logged<PPT_TRANSFERTOWORLDREQUEST>, Logged<PPT_TRANSFERTOWORLDRESPONSE>,
    Both<PPT_PLAYERSTATE, PlayerStateMessage>, Sent<PPT_HIT, HitMessage>,
    Both<HitNoticeMessage::kType, HitNoticeMessage>, Received<PPT_DAMAGE, DamageMessage>,
    Received<PPT_DESTROY, DestroyMessage>, Both<PPT_RELOAD, ReloadMessage>,
    Both<PPT_MOUNTVEHICLE, MountVehicleMessage>, Both<PPT_DISMOUNTVEHICLE, DismountVehicleMessage>,
    Both<PPT_USEITEM, UseItemMessage>, Sent<PPT_MOVEITEM, MoveItemMessage>, Both<PPT_CHAT, ChatMessage>,
    Received<PPT_CHARACTERNORECORD, CharacterNoRecordMessage>,
    Received<PPT_CHARACTERINFO, CharacterInfoMessage>, Received<PPT_DISCONNECT>,
    Received<PPT_BINDPLAYER, BindPlayerMessage>, Received<PPT_OBJECTCREATE, ObjectCreateMessage>,
    Received<PPT_OBJECTCREATEDETAILED, ObjectCreateMessage>, Received<PPT_OBJECTDELETE, ObjectDeleteMessage>,
    Both<PPT_PING, PingMessage>, Both<PPT_VEHICLESTATE, VehicleStateMessage>,
    Received<PPT_GENERICOBJECTSTATE, GenericObjectStateMessage>,
    Both<PPT_CHILDOBJECTSTATE, ChildObjectStateMessage>, Received<PPT_ACTIONRESULT, ActionResultMessage>,
    Logged<PPT_ACTIONBEGIN>, Received<PPT_ACTIONPROGRESS, ActionProgressMessage>,
    Both<PPT_ACTIONCANCEL, ActionCancelMessage>,
    Received<PPT_ACTIONCANCELACKNOWLEDGE, ActionCancelAcknowledgeMessage>,
    Received<PPT_SETEMPIRE, SetEmpireMessage>, Received<PPT_EMOTE, EmoteMessage>,
    Both<PPT_UNUSEITEM, UnuseItemMessage>, Received<PPT_OBJECTDETACH, ObjectDetachMessage>,
    Both<PPT_CREATESHORTCUT, CreateShortcutMessage>, Received<PPT_OBJECTATTACH, ObjectAttachMessage>,
    Logged<PPT_OBJECTEMPTY>, Both<PPT_SETATTRIBUTE, SetAttributeMessage>,
    Sent<PPT_REQUESTDESTROY, RequestDestroyMessage>, Logged<PPT_EQUIPITEM>,
    Sent<PPT_CHARACTERCREATEREQUEST, CharacterCreateRequestMessage>,
    Sent<PPT_CHARACTERREQUEST, CharacterRequestMessage>, Received<PPT_LOADMAP, LoadMapMessage>,
    Received<PPT_SETCURRENTAVATAR, SetCurrentAvatarMessage>, Both<PPT_OBJECTHELD, ObjectHeldMessage>,
    Both<PPT_WEAPONFIRE, WeaponFireMessage>, Sent<PPT_AVATARJUMP, AvatarJumpMessage>,
    Sent<PPT_PICKUPITEM, PickupItemMessage>, Sent<PPT_DROPITEM, DropItemMessage>,
    Received<PPT_INVENTORYSTATE, InventoryStateMessage>, Both<PPT_CHANGEFIRESTATE, ChangeFireStateMessage>,
    Logged<PPT_POWERCHANGE>, Sent<PPT_AIRVEHICLEIMPACT, AirVehicleImpactMessage>,
    Sent<PPT_GROUNDVEHICLEIMPACT, GroundVehicleImpactMessage>,
    Received<PPT_QUANTITYUPDATE, QuantityUpdateMessage>, Received<PPT_ARMORCHANGED, ArmorChangedMessage>,
    Both<PPT_PROJECTILESTATE, ProjectileStateMessage>, Both<PPT_MOUNTVEHICLE_CARGO, MountVehicleCargoMessage>,
    Both<PPT_DISMOUNTVEHICLE_CARGO, DismountVehicleCargoMessage>,
    Received<PPT_CARGOMOUNTPOINTSTATUS, CargoMountPointStatusMessage>,
    Both<PPT_BEGINZONING, BeginZoningMessage>, Sent<PPT_ITEMTRANSACTION, ItemTransactionMessage>,
    Received<PPT_ITEMTRANSACTIONRESPONSE, ItemTransactionResponseMessage>,
    Both<PPT_CHANGEFIREMODE, ChangeFireModeMessage>, Both<PPT_CHANGEAMMOTYPE, ChangeAmmoTypeMessage>,
    Received<PPT_TIMEOFDAY, TimeOfDayMessage>, Logged<PPT_PROJECTILE_EVENT_BLOCK>,
    Both<PPT_SPAWNREQUEST, SpawnRequestMessage>, Both<PPT_DEPLOYREQUEST, DeployRequestMessage>,
    Logged<PPT_BUILDINGSTATECHANGE>, Received<PPT_REPAIR, RepairMessage>,
    Received<PPT_VEHICLEOVERRIDE, VehicleOverrideMessage>, Sent<PPT_LASH, LashMessage>,
    Received<PPT_TARGETINGINFO, TargetingInfoMessage>, Received<PPT_TRIGGEREFFECT, TriggerEffectMessage>,
    Received<PPT_STEALTH, StealthMessage>, Both<PPT_WEAPONDRYFIRE, WeaponDryFireMessage>,
    Sent<PPT_DROPPODLAUNCH, DropPodLaunchMessage>, Received<PPT_HACKOBJECT, HackObjectMessage>,
    Received<PPT_DROPPODLAUNCHRESPONSE, DropPodLaunchResponseMessage>,
    Both<PPT_GENERICOBJECTACTION, GenericObjectActionMessage>,
    Received<PPT_AVATARVEHICLETIMER, AvatarVehicleTimerMessage>,
    Both<PPT_AVATARIMPLANTACTION, AvatarImplantActionMessage>, Logged<PPT_SEARCHMESSAGE>,
    Both<PPT_DELAYEDPATHMOUNT, DelayedPathMountMessage>,
    Received<PPT_ORBITALSHUTTLETIME, OrbitalShuttleTimeMessage>, Sent<PPT_AI_DAMAGE, AIDamageMessage>,
    Sent<PPT_DEPLOY_OBJECT, DeployObjectMessage>,
    Received<PPT_INVENTORYFAVORITESMESSAGE, InventoryFavoritesMessage>,
    Both<PPT_OBJECTDETECTED, ObjectDetectedMessage>,
    Sent<PPT_INVENTORYFAVORITESREQUEST, InventoryFavoritesRequestMessage>,
    Received<PPT_INVENTORYFAVORITESRESPONSE, InventoryFavoritesResponseMessage>,
    Sent<PPT_SPLASHHIT, SplashHitMessage>, Both<PPT_SETCHATFILTER, SetChatFilterMessage>,
    Both<PPT_AVATARSEARCHCRITERIAMESSAGE, AvatarSearchCriteriaMessage>,
    Sent<PPT_AVATARSEARCHSTATEMESSAGE, AvatarSearchStateMessage>,
    Sent<PPT_AVATARSEARCHREQUEST, AvatarSearchRequestMessage>,
    Received<PPT_AVATARSEARCHRESPONSE, AvatarSearchResponseMessage>,
    Both<PPT_WEAPONJAMMED, WeaponJammedMessage>, Received<PPT_LINKDEADAWARENESS, LinkDeadAwarenessMessage>,
    Received<PPT_DROPPODFREEFALLING, DropPodFreeFallingMessage>,
    Both<PPT_AVATARFIRSTTIMEEVENTMESSAGE, AvatarFirstTimeEventMessage>,
    Received<PPT_AGGRAVATEDDAMAGE, AggravatedDamageMessage>, Received<PPT_TRIGGERSOUND, TriggerSoundMessage>,
    Sent<PPT_LOOTITEM, LootItemMessage>, Sent<PPT_VEHICLESUBSTATE, VehicleSubStateMessage>,
    Sent<PPT_SQUADMEMBERSHIPREQUEST, SquadMembershipRequestMessage>,
    Received<PPT_SQUADMEMBERSHIPRESPONSE, SquadMembershipResponseMessage>,
    Received<PPT_SQUADMEMBEREVENT, SquadMemberEventMessage>, Sent<PPT_FRIENDSREQUEST, FriendsRequestMessage>,
    Received<PPT_FRIENDSRESPONSE, FriendsResponseMessage>,
    Received<PPT_TRIGGERENVIRONMENTALDAMAGE, TriggerEnvironmentalDamageMessage>,
    Both<PPT_TRAININGZONE, TrainingZoneMessage>, Received<PPT_DEPLOYABLEOBJINFO, DeployableObjInfoMessage>,
    Received<PPT_SQUADSTATE, SquadStateMessage>, Received<PPT_OXYGENSTATE, OxygenStateMessage>,
    Both<PPT_TRADEMESSAGE, TradeMessage>, Logged<kUnnamedLoggedType>,
    Received<PPT_DAMAGEFEEDBACKMESSAGE, DamageFeedbackMessage>,
    Sent<PPT_DISMOUNTBUILDING, DismountBuildingMessage>, Logged<PPT_MOUNTBUILDING, MountBuildingMessage>,
    Logged<PPT_INTENDEDDROPZONE>, Received<PPT_AVATARSTATISTICSMESSAGE, AvatarStatisticsMessage>,
    Received<PPT_GENERICOBJECTACTION2, GenericObjectAction2Message>,
    Received<PPT_DESTROYDISPLAYMESSAGE, DestroyDisplayMessage>,
    Received<PPT_TRIGGERBOTACTION, TriggerBotActionMessage>,
    Sent<PPT_SQUADWAYPOINTREQUEST, SquadWaypointRequestMessage>,
    Received<PPT_SQUADWAYPOINTEVENT, SquadWaypointEventMessage>,
    Received<PPT_OFFSHOREVEHICLE, OffshoreVehicleMessage>,
    Received<PPT_OBJECTDEPLOYED, ObjectDeployedMessage>,
    Received<PPT_OBJECTDEPLOYEDCOUNT, ObjectDeployedCountMessage>,
    Sent<PPT_WEAPONDELAYFIRE, WeaponDelayFireMessage>, Sent<PPT_BUGREPORT, BugReportMessage>,
    Received<PPT_PLAYER_STASIS, PlayerStasisMessage>,
    Sent<AddInventoryRequestMessage::kType, AddInventoryRequestMessage>,
    Sent<PPT_OUTFITMEMBERSHIPREQUEST, OutfitMembershipRequestMessage>,
    Received<PPT_OUTFITMEMBERSHIPRESPONSE, OutfitMembershipResponseMessage>,
    Sent<PPT_OUTFITREQUEST, OutfitRequestMessage>, Received<PPT_OUTFITEVENT, OutfitEventMessage>,
    Received<PPT_OUTFITMEMBEREVENT, OutfitMemberEventMessage>,
    Received<PPT_OUTFITMEMBERUPDATE, OutfitMemberUpdateMessage>,
    Received<PPT_SETSTRINGATTRIBUTE, SetStringAttributeMessage>,
    Both<PPT_MEDICALTERMINALUSE, MedicalTerminalUseMessage>,
    Logged<PPT_INTEGRITY_CHALLENGE, IntegrityBlockMessage>,
    Logged<PPT_INTEGRITY_RESPONSE, IntegrityBlockMessage>, Received<PPT_WEATHER, WeatherMessage>,
    Logged<PPT_INTEGRITY_CHALLENGE2, IntegrityBlockMessage>,
    Logged<PPT_INTEGRITY_RESPONSE2, IntegrityBlockMessage>,
    Received<PPT_OUTFITLISTEVENT, OutfitListEventMessage>,
    Received<PPT_EMPIREINCENTIVES, EmpireIncentivesMessage>,
    Sent<PPT_VEHICLE_ON_INVALID_TERRAIN, VehicleOnInvalidTerrainMessage>, Received<PPT_NSYNC, NSyncMessage>,
    Received<PPT_DEBUGDRAW, DebugDrawMessage>, Both<PPT_SOULMARK, SoulmarkMessage>,
    Received<PPT_UPLINKPOSITIONEVENT, UplinkPositionEventMessage>,
    Received<PPT_HOTSPOTUPDATE, HotspotUpdateMessage>,
    Received<PPT_BUILDINGINFOUPDATE, BuildingInfoUpdateMessage>,
    Received<ProjectileLaunchMessage::kType, ProjectileLaunchMessage>,
    Sent<PPT_UPLINKREQUEST, UplinkRequestMessage>, Received<PPT_UPLINKRESPONSE, UplinkResponseMessage>,
    Sent<PPT_WARPGATEREQUEST, WarpgateRequestMessage>,
    Received<PPT_DAMAGE_WITH_POSITION, DamageWithPositionMessage>,
    Both<PPT_GENERIC_ACTION, GenericActionMessage>,
    Received<PPT_CONTINENTAL_LOCK_UPDATE, ContinentalLockUpdateMessage>,
    Both<PPT_AVATARGRENADESTATE, AvatarGrenadeStateMessage>, Logged<PPT_SQUADPLATOONREQUEST>,
    Logged<PPT_SQUADPLATOONRESPONSE>, Sent<PPT_RELEASEAVATARREQUEST, ReleaseAvatarRequestMessage>,
    Received<PPT_AVATARDEADSTATE, AvatarDeadStateMessage>, Both<PPT_CSASSIST, CSAssistMessage>,
    Sent<PPT_VOICEHOSTREQUEST, VoiceHostRequestMessage>, Sent<PPT_VOICEHOSTKILL, VoiceHostKillMessage>,
    Received<PPT_VOICEHOSTINFO, VoiceHostInfoMessage>, Both<PPT_BATTLEPLANMESSAGE, BattlePlanMessage>>;

} // namespace message_rows

using MessageTypeTable = message_rows::Table;
// Stops the build when a row is inserted out of place or twice, or when a changed id value breaks
// the order. GetMessageTypes promises ascending order and relies on this check. A duplicate would
// also split the two lookups: IndexOf stops at the first row of an id, while the loop that fills
// kRowOfType overwrites and keeps the last, so MessageClass and CreateMessage could give different
// classes for the same id.
static_assert(MessageTypeTable::IsAscending(), "the rows are in ascending id order, each id once");

// The message class of a type id, for code that builds the class of an id it names.
template <int Type> using MessageClass = typename MessageTypeTable::Row<Type>::Class;
