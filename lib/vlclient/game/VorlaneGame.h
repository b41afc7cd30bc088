// The game controller, as the UI controller drives it and the world-server and login-server clients hand it
// received messages and connection events.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class ClientGameObject;
class CommFrontEnd;
class GameObject;
class KeyMapManager;
struct ViewState;

class ActionCancelAcknowledgeMessage;
class ActionCancelMessage;
class ActionProgressMessage;
class AggravatedDamageMessage;
class ArmorChangedMessage;
class AvatarDeadStateMessage;
class AvatarGrenadeStateMessage;
class AvatarImplantActionMessage;
class AvatarVehicleTimerMessage;
class BindPlayerMessage;
class ChatMessage;
class CargoMountPointStatusMessage;
class ChangeAmmoTypeMessage;
class ChangeFireModeMessage;
class ChangeFireStateMessage;
class ChildObjectStateMessage;
class DamageFeedbackMessage;
class DamageMessage;
class DamageWithPositionMessage;
class DelayedPathMountMessage;
class DeployRequestMessage;
class DeployableObjInfoMessage;
class DestroyMessage;
class DropPodFreeFallingMessage;
class DropPodLaunchResponseMessage;
class EmpireIncentivesMessage;
class GenericActionMessage;
class GenericObjectAction2Message;
class GenericObjectActionMessage;
class GenericObjectStateMessage;
class HitNoticeMessage;
class InventoryFavoritesResponseMessage;
class InventoryStateMessage;
class ItemTransactionResponseMessage;
class LinkDeadAwarenessMessage;
class MedicalTerminalUseMessage;
class NSyncMessage;
class ObjectCreateMessage;
class ObjectDeleteMessage;
class ObjectDeployedCountMessage;
class ObjectDeployedMessage;
class ObjectDetachMessage;
class ObjectDetectedMessage;
class ObjectHeldMessage;
class OffshoreVehicleMessage;
class OrbitalShuttleTimeMessage;
class OxygenStateMessage;
class PlayerStateMessage;
class ProjectileLaunchMessage;
class ProjectileStateMessage;
class QuantityUpdateMessage;
class ReloadMessage;
class RepairMessage;
class SetEmpireMessage;
class SoulmarkMessage;
class TargetingInfoMessage;
class TrainingZoneMessage;
class TriggerBotActionMessage;
class TriggerEffectMessage;
class TriggerEnvironmentalDamageMessage;
class TriggerSoundMessage;
class VehicleStateMessage;
class VoiceHostInfoMessage;
class WeaponDryFireMessage;
class WeaponFireMessage;
class WeaponJammedMessage;

// The controller implements what the UI controller calls. The handlers of received messages and connection
// events do nothing by default: the controller overrides those it acts on. The world client calls them only
// for a message that unpacked with its own type, unless the message is one it hands over whatever its
// validity; a handler that takes the message must not keep it.
class VorlaneGame {
public:
    virtual ~VorlaneGame() = default;

    // The game's frame.
    virtual void Update(float seconds) = 0;
    // Once per frame after the key-map frame: the game reads the held and triggered actions.
    virtual void ProcessInput(KeyMapManager& keyMaps) = 0;
    // The game's own handling of one key-map action (0..119).
    virtual void OnKeyAction(int32_t action) = 0;
    // Uses the item of a quick slot (0..7).
    virtual void UseQuickSlot(int32_t /*slot*/) {}
    // The controlled client object, or null.
    virtual ClientGameObject* GetControlledObject() = 0;
    // The controlled client object's game object when it is an avatar, else null.
    virtual GameObject* GetPlayerObject() = 0;
    virtual bool IsPlayerInStationVehicle() = 0;
    virtual bool IsPlayerDeadOrWaiting() = 0;
    // Set when the controller is made, cleared when the login connection opens.
    virtual bool IsOffline() = 0;
    // The hold flag: while set, the camera does not follow the player's eye.
    virtual bool IsHeld() = 0;
    // Renders the game objects around the controlled object.
    virtual void RenderObjects(const ViewState& view, float seconds) = 0;
    // Draws the frame's name plates.
    virtual void DrawNameplates() = 0;

    // Connection events. By default each is shown by the front end (the UI controller unless another is set);
    // the controller adds its own session steps.
    // The login connection opened.
    virtual void OnLoginConnectionOpened();
    // The login was accepted: the server selection page.
    virtual void ShowServerSelection();
    // No login server could be reached: "@loginconnectionfailed".
    virtual void OnLoginConnectFailed();
    // Connect attempt n after the first: "@Connecting" and n dots.
    virtual void OnLoginConnecting(int32_t attempt);
    // The login connection closed: with quit set the client quits, else "@LoginDisconnected" shows.
    virtual void OnLoginConnectionClosed(bool quit);
    // The login server refused a transfer to a world: the key on the server selection page.
    virtual void ShowTransferFailed(std::string_view key);
    virtual void OnWorldConnectionOpened();
    // The world connection could not be made: the key shows on the server selection page.
    virtual void OnWorldConnectFailed(std::string_view key);
    // userRequested: the player closed the connection ("vlcomm_disconnect"); otherwise it was lost.
    virtual void OnWorldConnectionClosed(bool userRequested);

    // Where the connection events are shown; null restores the UI controller.
    void SetFrontEnd(CommFrontEnd* frontEnd);
    CommFrontEnd& GetFrontEnd() const { return *m_frontEnd; }

    // Zoning: the end of a transfer (the names have passed IsSafeMapName) and its start.
    virtual void RequestLoadMap(const std::string& /*mapName*/, const std::string& /*zoneName*/,
                                uint16_t /*number1*/, uint16_t /*number2*/, bool /*request*/, bool /*option*/,
                                uint32_t /*checksum*/)
    {
    }
    virtual void OnBeginZoning() {}
    // An empire's (0..2) values of the last empire-incentives message: experience and hit-point incentives
    // and population share, each a fraction; all 0 before any message.
    struct EmpireIncentives {
        float experience = 0.0f;
        float hitPoints = 0.0f;
        float population = 0.0f;
    };
    virtual EmpireIncentives GetEmpireIncentives(int32_t /*empire*/) { return {}; }
    // The zone's training option is set or the offline training runs.
    virtual bool IsTrainingMode() { return false; }

    // The client object of the game object with that guid, or null (unknown guids included).
    virtual ClientGameObject* GetObjectByGuid(uint16_t /*guid*/) { return nullptr; }

    // Handlers that take fields of their message.
    // The answer to the client's ping: the round trip in milliseconds, twice.
    virtual void OnPing(uint32_t /*roundTripMs*/, uint32_t /*roundTripMs2*/) {}
    // The server's vehicle control: a signed speed when hasSpeed, a turn when hasTurn.
    virtual void OnVehicleOverride(bool /*hasSpeed*/, float /*speed*/, bool /*hasTurn*/, float /*turn*/) {}
    // A numbered or a text attribute of an object that has a client object.
    virtual void OnSetAttribute(GameObject* /*object*/, int32_t /*attribute*/, int32_t /*value*/) {}
    virtual void OnSetStringAttribute(GameObject* /*object*/, int32_t /*attribute*/,
                                      const std::u16string& /*value*/)
    {
    }
    virtual void MountVehicle(uint16_t /*mountingGuid*/, uint16_t /*vehicleGuid*/, uint8_t /*seat*/) {}
    virtual void DismountVehicle(uint16_t /*guid*/, bool /*bail*/) {}
    virtual void OnUseItem(uint16_t /*userGuid*/, uint16_t /*usedItemGuid*/, uint16_t /*targetGuid*/) {}
    virtual void OnActionResultMsg(bool /*success*/, uint32_t /*errorCode*/) {}
    virtual void Emote(uint16_t /*avatarGuid*/, int32_t /*emote*/) {}
    virtual void OnUnuseItem(uint16_t /*userGuid*/, uint16_t /*itemGuid*/) {}
    virtual void AttachObjects(uint16_t /*parentGuid*/, uint16_t /*childGuid*/, uint16_t /*slot*/) {}
    virtual void SetPlayerObject(uint16_t /*guid*/) {}
    virtual void MountVehicleCargo(uint16_t /*avatarGuid*/, uint16_t /*cargoGuid*/, uint16_t /*carrierGuid*/,
                                   uint8_t /*mountPoint*/)
    {
    }
    virtual void DismountVehicleCargo(uint16_t /*avatarGuid*/, uint16_t /*cargoGuid*/, bool /*bail*/,
                                      bool /*extraFlag*/)
    {
    }

    // Handlers that take the whole message.
    virtual void ChangeFireState(ChangeFireStateMessage& /*message*/) {}
    virtual void ChangeFireMode(ChangeFireModeMessage& /*message*/) {}
    virtual void ChangeAmmo(ChangeAmmoTypeMessage& /*message*/) {}
    virtual void OnReceive(PlayerStateMessage& /*message*/) {}
    virtual void OnReceive(HitNoticeMessage& /*message*/) {}
    virtual void OnReceive(DamageMessage& /*message*/) {}
    virtual void OnReceive(DestroyMessage& /*message*/) {}
    virtual void OnReceive(ReloadMessage& /*message*/) {}
    virtual void OnReceive(BindPlayerMessage& /*message*/) {}
    virtual void OnReceive(ObjectCreateMessage& /*message*/) {}
    virtual void OnReceive(ObjectDeleteMessage& /*message*/) {}
    virtual void OnReceive(VehicleStateMessage& /*message*/) {}
    virtual void OnReceive(GenericObjectStateMessage& /*message*/) {}
    virtual void OnReceive(ChildObjectStateMessage& /*message*/) {}
    virtual void OnReceive(ActionProgressMessage& /*message*/) {}
    virtual void OnReceive(ActionCancelMessage& /*message*/) {}
    virtual void OnReceive(ActionCancelAcknowledgeMessage& /*message*/) {}
    virtual void OnReceive(SetEmpireMessage& /*message*/) {}
    virtual void OnReceive(ObjectDetachMessage& /*message*/) {}
    virtual void OnReceive(ObjectHeldMessage& /*message*/) {}
    virtual void OnReceive(WeaponFireMessage& /*message*/) {}
    virtual void OnReceive(InventoryStateMessage& /*message*/) {}
    virtual void OnReceive(QuantityUpdateMessage& /*message*/) {}
    virtual void OnReceive(ArmorChangedMessage& /*message*/) {}
    virtual void OnReceive(ProjectileStateMessage& /*message*/) {}
    virtual void OnReceive(CargoMountPointStatusMessage& /*message*/) {}
    virtual void OnReceive(ItemTransactionResponseMessage& /*message*/) {}
    virtual void OnReceive(DeployRequestMessage& /*message*/) {}
    virtual void OnReceive(RepairMessage& /*message*/) {}
    virtual void OnReceive(TargetingInfoMessage& /*message*/) {}
    virtual void OnReceive(TriggerEffectMessage& /*message*/) {}
    virtual void OnReceive(WeaponDryFireMessage& /*message*/) {}
    virtual void OnReceive(DropPodLaunchResponseMessage& /*message*/) {}
    virtual void OnReceive(GenericObjectActionMessage& /*message*/) {}
    virtual void OnReceive(AvatarVehicleTimerMessage& /*message*/) {}
    virtual void OnReceive(AvatarImplantActionMessage& /*message*/) {}
    virtual void OnReceive(DelayedPathMountMessage& /*message*/) {}
    virtual void OnReceive(OrbitalShuttleTimeMessage& /*message*/) {}
    virtual void OnReceive(ObjectDetectedMessage& /*message*/) {}
    virtual void OnReceive(InventoryFavoritesResponseMessage& /*message*/) {}
    virtual void OnReceive(WeaponJammedMessage& /*message*/) {}
    virtual void OnReceive(LinkDeadAwarenessMessage& /*message*/) {}
    virtual void OnReceive(DropPodFreeFallingMessage& /*message*/) {}
    virtual void OnReceive(AggravatedDamageMessage& /*message*/) {}
    virtual void OnReceive(TriggerSoundMessage& /*message*/) {}
    virtual void OnReceive(TriggerEnvironmentalDamageMessage& /*message*/) {}
    virtual void OnReceive(DeployableObjInfoMessage& /*message*/) {}
    virtual void OnReceive(OxygenStateMessage& /*message*/) {}
    virtual void OnReceive(DamageFeedbackMessage& /*message*/) {}
    virtual void OnReceive(GenericObjectAction2Message& /*message*/) {}
    virtual void OnReceive(TriggerBotActionMessage& /*message*/) {}
    virtual void OnReceive(OffshoreVehicleMessage& /*message*/) {}
    virtual void OnReceive(ObjectDeployedMessage& /*message*/) {}
    virtual void OnReceive(ObjectDeployedCountMessage& /*message*/) {}
    virtual void OnReceive(MedicalTerminalUseMessage& /*message*/) {}
    virtual void OnReceive(EmpireIncentivesMessage& /*message*/) {}
    virtual void OnReceive(NSyncMessage& /*message*/) {}
    virtual void OnReceive(SoulmarkMessage& /*message*/) {}
    virtual void OnReceive(ProjectileLaunchMessage& /*message*/) {}
    virtual void OnReceive(DamageWithPositionMessage& /*message*/) {}
    virtual void OnReceive(GenericActionMessage& /*message*/) {}
    virtual void OnReceive(AvatarGrenadeStateMessage& /*message*/) {}
    virtual void OnReceive(AvatarDeadStateMessage& /*message*/) {}
    virtual void OnReceive(VoiceHostInfoMessage& /*message*/) {}
    // After the HUD has shown it.
    virtual void OnReceive(ChatMessage& /*message*/) {}
    // Only for zone type 4: the player was expelled from the training zone for their rank.
    virtual void OnReceive(TrainingZoneMessage& /*message*/) {}

private:
    CommFrontEnd* m_frontEnd = DefaultFrontEnd();
    static CommFrontEnd* DefaultFrontEnd();
};
