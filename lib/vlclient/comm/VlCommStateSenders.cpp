// The typed senders of character choice, zoning and the state reports: the avatar's and vehicles' state,
// child objects' aim, jumps, grenades and the held slot.
#include "vlclient/comm/VlComm.h"

#include "messages/AvatarStateMessages.h"
#include "messages/CharacterMessages.h"
#include "messages/CombatReportMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectStateMessages.h"
#include "messages/WeaponMessages.h"
#include "utils/Timer.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlengine/WeatherManager.h"

// Reports character choices, zoning and the changing state of the avatar and its vehicles, each as
// one message handed to Send. Player, vehicle, child object and grenade states pass false as
// Send's second argument, the other senders here pass true. SendBeginZoning and TimeStamp share
// m_clock: the first restarts it, the second reads it, so stamps taken after zoning begins count
// from the new start. Without a clock the stamp is 0 and the messages still go out.
uint32_t VlComm::TimeStamp() const
{
    // The reading must come from the same timer that SendBeginZoning starts the clock with, or the
    // stamps would be offset from the zone's start.
    const uint32_t nowMs = Timer::Instance()->GetMilliseconds();
    return m_clock ? m_clock->GetTimeStamp(nowMs) : 0;
}

void VlComm::SendCharacterCreateRequest(std::u16string_view name, uint8_t head, uint8_t voice, int32_t gender,
                                        int32_t empire)
{
    CharacterCreateRequestMessage message(name, head, voice, gender, empire);
    Send(message, true);
}

void VlComm::SendCharacterEnter(uint32_t characterId, bool instantAction)
{
    // Stored before the request goes out, so the id is already in place when an answer arrives.
    // Only entering sets it here; SendCharacterDelete leaves it alone.
    m_enteredCharacterId = characterId;
    // Entering, instant action and deleting share this message type and differ only in the action
    // value, so a wrong constant would ask for something quite different with the same id.
    CharacterRequestMessage message(characterId, instantAction ? CharacterRequestMessage::kInstantAction
                                                               : CharacterRequestMessage::kEnterGame);
    Send(message, true);
}

void VlComm::SendCharacterDelete(uint32_t characterId)
{
    CharacterRequestMessage message(characterId, CharacterRequestMessage::kDelete);
    Send(message, true);
}

void VlComm::SendBeginZoning()
{
    // The zoning message is sent first; the clock and the weather change only afterwards.
    BeginZoningMessage message;
    Send(message, true);
    // Time stamps count from the new zone's start.
    if (m_clock)
        m_clock->Start(Timer::Instance()->GetMilliseconds());
    // Weather is switched off only when a game exists and is in training mode. A missing game
    // counts as not training, so the weather is then enabled.
    if (m_targets.weather)
        m_targets.weather->SetWeatherEnabled(!(m_targets.game && m_targets.game->IsTrainingMode()));
}

void VlComm::SendPlayerState(const PlayerStateRecord& record)
{
    PlayerStateMessage::State state;
    state.guid = record.guid;
    state.position = record.position;
    state.velocity = record.velocity;
    state.heading = record.heading;
    state.look1 = record.look1;
    state.look2 = record.look2;
    state.crouched = record.crouched;
    state.jumping = record.jumping;
    state.jumpThrusting = record.jumpThrusting;
    state.cloaking = record.cloaking;
    state.cloakValue = record.cloakValue;
    // The wire counts paths from 1 so that 0 can mean none.
    state.pathNum = record.pathNumber + 1;
    // Taken while the record is being packed, so it marks the time of sending and not the time the
    // caller filled the record.
    state.timeStamp = TimeStamp();
    PlayerStateMessage message(state);
    Send(message, false);
}

void VlComm::SendVehicleState(uint16_t guid, uint8_t agreementId, const MessageVector& position,
                              const MessageAngles& orientation, float turn, bool brakes,
                              const MessageVector& velocity, int32_t flightStatus, bool cloaking,
                              uint8_t cloakValue, int32_t pathNumber, uint32_t damageBits)
{
    // Unlike the player's state, this one is given no time stamp here.
    VehicleStateMessage::State state;
    state.guid = guid;
    state.agreementId = agreementId;
    state.position = position;
    state.orientation = orientation;
    state.turn = turn;
    state.brakes = brakes;
    state.velocity = velocity;
    state.flightStatus = flightStatus;
    state.cloaking = cloaking;
    state.cloakValue = cloakValue;
    // Same shift as in SendPlayerState: -1 travels as 0 for no path, and path 0 travels as 1.
    state.pathNumber = pathNumber + 1;
    VehicleStateMessage message(state);
    // Only the low four bits are kept, so 0x12 becomes 0x2 and higher bits never reach the
    // message.
    message.SetDamageBits(damageBits & 0xF);
    Send(message, false);
}

void VlComm::SendChildObjectState(uint16_t guid, int32_t angle1, int32_t angle2)
{
    ChildObjectStateMessage message(guid, angle1, angle2);
    Send(message, false);
}

void VlComm::SendVehicleSubState(uint16_t avatarGuid, uint16_t vehicleGuid, const MessageVector& position,
                                 const MessageAngles& orientation, const MessageVector& velocity,
                                 bool lastPacket, uint32_t damageBits)
{
    // The constructor takes the vehicle before the avatar and the velocity before the orientation,
    // unlike this method's own parameters. Both guids are uint16_t, so the compiler would not
    // notice them swapped.
    VehicleSubStateMessage message(vehicleGuid, avatarGuid, position, velocity, orientation, lastPacket);
    // Masked to four bits as in SendVehicleState, though stored through a different setter.
    message.SetDamageInfo(damageBits & 0xF);
    Send(message, true);
}

void VlComm::SendVehicleOnInvalidTerrain(uint16_t avatarGuid, uint16_t vehicleGuid, bool onInvalidTerrain)
{
    // Built empty and filled through Set, so Set has to come before Send.
    VehicleOnInvalidTerrainMessage message;
    message.Set(avatarGuid, vehicleGuid, onInvalidTerrain);
    Send(message, true);
}

void VlComm::SendAvatarJumpSet()
{
    // Setting and clearing the jump use one message type; the flag alone tells them apart.
    AvatarJumpMessage message(true);
    Send(message, true);
}

void VlComm::SendAvatarJumpClear()
{
    AvatarJumpMessage message(false);
    Send(message, true);
}

void VlComm::SendAvatarGrenadeState(uint16_t avatarGuid, uint32_t state)
{
    AvatarGrenadeStateMessage message(avatarGuid, state);
    Send(message, false);
}

void VlComm::SendObjectHeld(uint16_t avatarGuid, int32_t heldSlot)
{
    // The slot comes first and the avatar second here, the reverse of this method's parameters.
    // The last argument is fixed to false.
    ObjectHeldMessage message(heldSlot, avatarGuid, false);
    Send(message, true);
}
