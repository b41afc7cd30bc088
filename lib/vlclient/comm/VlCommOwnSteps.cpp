// The dispatcher's cases with steps of their own: values computed for the handler, objects looked up by
// guid, and handlers called in a row.
#include "vlclient/comm/VlComm.h"

#include "game_engine/core/Engine3d.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "messages/AttachmentMessages.h"
#include "messages/AttributeMessages.h"
#include "messages/AvatarStateMessages.h"
#include "messages/ChatMessages.h"
#include "messages/DamageReportMessages.h"
#include "messages/EnvironmentMessages.h"
#include "messages/InventoryMessages.h"
#include "messages/LoginMessages.h"
#include "messages/MessageTypes.h"
#include "messages/ObjectProgressMessages.h"
#include "messages/PlayerSearchMessages.h"
#include "messages/TerminalMessages.h"
#include "messages/TradeMessage.h"
#include "messages/WorldStateMessages.h"
#include "utils/LogSink.h"
#include "utils/Timer.h"
#include "vlclient/comm/DispatchCase.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/objects/AvatarRole.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/social/HUDPlayerPane.h"
#include "vlengine/WeatherManager.h"

namespace {

using dispatch::Handle;
using dispatch::kCommon;
using dispatch::kNoTest;
using dispatch::LogError;

// The client object of the guid, when there is one and (with avatarOnly) its game object is an avatar.
ClientGameObject* LookUp(VorlaneGame* game, uint16_t guid, bool avatarOnly)
{
    // A null game gives a null result, so handlers may pass m_targets.game untested. In turn, a
    // result that is not null proves that the game exists, which the attribute cases rely on when
    // they call it without a test of their own.
    ClientGameObject* object = game != nullptr ? game->GetObjectByGuid(guid) : nullptr;
    // With avatarOnly false the kind is not looked at and any client object is returned.
    if (object == nullptr || (avatarOnly && !object->IsKindOf(kGameObjectTypeAvatar)))
        return nullptr;
    return object;
}

// The avatar part of a client object looked up with avatarOnly (null without one).
AvatarRole* AvatarOf(ClientGameObject* object)
{
    // Takes null so that it can be wrapped directly around LookUp, leaving the handlers a single
    // test for a missing game, object or avatar part.
    return object != nullptr ? object->AsAvatar() : nullptr;
}

// A change of an object's stealth. An object that is gone or cannot cloak is logged and the payload goes
// on with its next record.
void ToggleStealth(StealthMessage& message)
{
    // The object comes from the object manager and not from the game controller, so this works
    // without a game. A missing manager is reported in the same way as a missing object.
    GameObjectManager* objects = GameObjectManager::Instance();
    GameObject* object = objects != nullptr ? objects->GetObject(message.GetPlayerGuid()) : nullptr;
    if (object == nullptr) {
        LogError("ZoneClient", "ProcessToggleStealth",
                 "The stealthed object no longer exists on the client.");
        return;
    }
    if (!object->CanCloak()) {
        LogError("ZoneClient", "ProcessToggleStealth",
                 "The target object received stealth update and doesn't have stealth properties.");
        return;
    }
    // A game object may have no client object. The cloaking call on the game object is still made
    // then, and only the change of opacity is left out.
    ClientGameObject* client = object->mClientObject;
    switch (message.GetState()) {
    // Makes the same cloaking call as kStateCloak but leaves the opacity as it is.
    case StealthMessage::kStateReady:
        object->StartCloaking(false);
        break;
    case StealthMessage::kStateCloak:
        object->StartCloaking(false);
        if (client != nullptr)
            client->SetOpacity(0, 0, 2, 1, true);
        break;
    case StealthMessage::kStateUncloak:
        if (client != nullptr)
            client->SetOpacity(255, 0, 0, 1, true);
        break;
    // A state outside the three known ones changes nothing and is not logged.
    default:
        break;
    }
}

// The clouds and storms go to the weather manager, then to the overhead map's weather overlay.
void ShowWeather(const WorldMessageTargets& targets, WeatherMessage& message)
{
    // Scales the intensity and radius of a storm for the overlay: 128 becomes 0.5 and 255 becomes
    // 0.99609375, so a value that fits a byte stays below 1.
    constexpr float kByteFraction = 1.0f / 256.0f;
    // The weather manager and the map are independent: either may be missing without keeping the
    // message from the other.
    if (targets.weather != nullptr)
        targets.weather->OnWeatherMessage(message);
    HUDOverheadMap* map = targets.hud != nullptr ? targets.hud->GetOverheadMap() : nullptr;
    if (map == nullptr)
        return;
    // Each message replaces the storms of the one before. Without this call the new ones would be
    // added to those already shown.
    map->ClearStorms();
    for (const WeatherCloud& cloud : message.GetClouds()) {
        map->SetCloudLocation(cloud.locationX, cloud.locationY);
        map->SetCloudVelocity(cloud.velocityX, cloud.velocityY);
    }
    // Each storm costs the overlay two quads: a message names at most this many.
    constexpr size_t kMaxStorms = 256;
    const std::vector<WeatherStorm>& storms = message.GetStorms();
    // With 300 storms the log says that 256 of 300 were kept, and the loop below adds the first
    // 256 and drops the other 44. The limit concerns the overlay only; the weather manager has
    // already been given the whole message.
    if (storms.size() > kMaxStorms)
        LogWrite(LOG_ERROR, "VlComm", "ShowWeather", "Kept %zu of the %zu storms of a weather message",
                 kMaxStorms, storms.size());
    for (size_t i = 0; i < storms.size() && i < kMaxStorms; ++i)
        map->AddStorm(storms[i].locationX, storms[i].locationY, storms[i].intensity * kByteFraction,
                      storms[i].radius * kByteFraction);
    // Called once after the last storm is added, so the overlay is refreshed from the complete
    // set. It also runs when the message has no storms, after the old ones were cleared.
    map->RefreshMapStorms();
}

// The class is a separate argument because the two parties differ in it: the killer's comes from
// the message, while the victim is passed 0.
HUD::KillReportParty KillParty(const DestroyDisplayParty& party, int32_t objectClass)
{
    HUD::KillReportParty record;
    record.name = party.name;
    record.id = party.characterId;
    record.objectClass = objectClass;
    record.empire = party.empire;
    record.uncoloured = party.uncoloured;
    return record;
}

} // namespace

// Reached through the kOwnSteps rows of FindCase. A case names the message class, the flags and
// the handler, and Handle does the steps they have in common. A type needs both a row there and a
// case here.
void VlComm::DispatchOwnSteps(int type, const uint8_t* bytes, int length)
{
    // Both pointers are read once per message and captured by value. Either may be null, so the
    // handlers test them before use.
    VorlaneGame* const game = m_targets.game;
    HUD* const hud = m_targets.hud;
    switch (type) {
    case PPT_CHAT:
        Handle<ChatMessage>(*this, bytes, length, kCommon, [game, hud](ChatMessage& m) {
            // The HUD and the game controller both receive the same message object, the HUD first;
            // neither depends on the other being there.
            if (hud != nullptr)
                hud->AddChatMessage(m);
            if (game != nullptr)
                game->OnReceive(m);
        });
        break;
    case PPT_PING:
        Handle<PingMessage>(*this, bytes, length, kCommon, [game](PingMessage& m) {
            // The message carries the time at which the ping was sent. With 32-bit times the
            // unsigned subtraction stays right when the clock wraps: sent at 4294967290 and
            // received at 10 gives 16 milliseconds.
            const uint32_t roundTrip = Timer::Instance()->GetMilliseconds() - m.GetSendTime();
            if (game != nullptr)
                game->OnPing(roundTrip, roundTrip);
        });
        break;
    case PPT_CREATESHORTCUT:
        Handle<CreateShortcutMessage>(*this, bytes, length, kCommon, [game](CreateShortcutMessage& m) {
            // An avatar guid that is unknown, or that belongs to something other than an avatar,
            // is skipped without a log entry.
            if (AvatarRole* avatar = AvatarOf(LookUp(game, m.GetAvatarGuid(), true)))
                avatar->SetShortcut(m.GetShortcut(), m.GetSlot());
        });
        break;
    case PPT_SETATTRIBUTE:
        Handle<SetAttributeMessage>(*this, bytes, length, kCommon, [game](SetAttributeMessage& m) {
            // Any kind of object can have attributes, so the lookup is not limited to avatars.
            if (ClientGameObject* object = LookUp(game, m.GetGuid(), false))
                game->SetAttribute(object->GetGameObject(), m.GetAttribute(), m.GetValue());
        });
        break;
    case PPT_TIMEOFDAY:
        Handle<TimeOfDayMessage>(*this, bytes, length, kCommon, [](TimeOfDayMessage& m) {
            if (Engine3d* engine = Engine3d::Get()) {
                engine->SetTimeOfDay(m.GetTime());
                engine->SetTimeOfDayRate(m.GetSpeed());
            }
        });
        break;
    case PPT_VEHICLEOVERRIDE:
        Handle<VehicleOverrideMessage>(*this, bytes, length, kCommon, [game](VehicleOverrideMessage& m) {
            // The speed arrives as a magnitude with its sign in a separate flag: 30 with the flag
            // set becomes -30. Without a speed the value is 0, and the game is also told that none
            // was given.
            float speed = m.GetHasSpeed() ? static_cast<float>(m.GetSpeed()) : 0.0f;
            if (m.GetSpeedNegative())
                speed = -speed;
            if (game != nullptr)
                game->OnVehicleOverride(m.GetHasSpeed(), speed, m.GetHasTurn(), m.GetTurn());
        });
        break;
    case PPT_STEALTH:
        // ToggleStealth needs neither the game nor the HUD, so it is passed as it is, without a
        // lambda.
        Handle<StealthMessage>(*this, bytes, length, kNoTest, ToggleStealth);
        break;
    case PPT_HACKOBJECT:
        Handle<HackObjectMessage>(*this, bytes, length, kCommon,
                                  [this](HackObjectMessage& m) { OnHackObject(m); });
        break;
    case PPT_INVENTORYFAVORITESMESSAGE:
        Handle<InventoryFavoritesMessage>(
            *this, bytes, length, kCommon, [game](InventoryFavoritesMessage& m) {
                // The category's two codes: 1 (0, 0), 2 (1, 0), 3 (3, 0), 4 (2, 3), 5 (2, 1), 6 (2, 2), else
                // (5, 0).
                if (AvatarRole* avatar = AvatarOf(LookUp(game, m.GetAvatarGuid(), true)))
                    avatar->SetFavorites(m.GetSlot(), m.GetName(), std::string(), m.GetFavoriteType(),
                                         m.GetFavoriteKind());
            });
        break;
    case PPT_AVATARSEARCHCRITERIAMESSAGE:
        Handle<AvatarSearchCriteriaMessage>(
            *this, bytes, length, kCommon, [game](AvatarSearchCriteriaMessage& m) {
                if (AvatarRole* avatar = AvatarOf(LookUp(game, m.GetAvatarGuid(), true)))
                    avatar->SetSearchCriteria(m.GetCriteria());
            });
        break;
    case PPT_AVATARSEARCHRESPONSE:
        Handle<AvatarSearchResponseMessage>(
            *this, bytes, length, kCommon, [game, hud](AvatarSearchResponseMessage& m) {
                HUDPlayerPane* pane = hud != nullptr ? hud->GetPlayerPane() : nullptr;
                // The lookup serves only as a test: results are shown only while the avatar they
                // name exists on the client. The pane gets the message and not the avatar.
                if (pane != nullptr && LookUp(game, m.GetAvatarGuid(), true))
                    pane->OnSearchResults(m);
            });
        break;
    case PPT_AVATARFIRSTTIMEEVENTMESSAGE:
        Handle<AvatarFirstTimeEventMessage>(
            *this, bytes, length, kCommon, [game](AvatarFirstTimeEventMessage& m) {
                // front() on an empty list is undefined behaviour, so this test must come before
                // both uses below. Events after the first are not used.
                if (m.GetEvents().empty()) {
                    LogError("VorlaneComm", "OnReceive",
                             "Ignored a first-time event message without an event");
                    return;
                }
                ClientGameObject* avatar = LookUp(game, m.GetAvatarGuid(), true);
                if (avatar == nullptr)
                    return;
                // Subject 1 queues the event together with the avatar's game object; any other
                // subject adds it directly.
                if (m.GetSubject() == 1)
                    avatar->QueueFirstTimeEvent(avatar->GetGameObject(), m.GetEvents().front());
                else
                    avatar->AddFirstTimeEvent(m.GetEvents().front());
            });
        break;
    case PPT_TRAININGZONE:
        Handle<TrainingZoneMessage>(*this, bytes, length, kCommon, [game](TrainingZoneMessage& m) {
            if (game == nullptr)
                return;
            // An expulsion for rank is no change of mode: the game controller gets the whole
            // message, and no object is looked up or altered.
            if (m.GetZoneType() == TrainingZoneMessage::kExpelledForRank) {
                game->OnReceive(m);
                return;
            }
            // When the guid names no avatar on the client, the mode goes to the object the player
            // controls. If there is none either, the message has no effect.
            ClientGameObject* object = LookUp(game, m.GetGuid(), true);
            if (object == nullptr)
                object = game->GetControlledObject();
            if (object != nullptr)
                object->SetTrainingMode(m.GetZoneType());
        });
        break;
    case PPT_TRADEMESSAGE:
        Handle<TradeMessage>(*this, bytes, length, kCommon, [this](TradeMessage& m) { OnTrade(m); });
        break;
    case PPT_DESTROYDISPLAYMESSAGE:
        Handle<DestroyDisplayMessage>(*this, bytes, length, kCommon, [hud](DestroyDisplayMessage& m) {
            // The weapon takes the form of a report party in which only the class is filled in;
            // its other fields keep their defaults.
            HUD::KillReportParty weapon;
            weapon.objectClass = m.GetWeaponClass();
            if (hud != nullptr)
                hud->ShowKillMessage(KillParty(m.GetKiller(), m.GetKillerClass()), weapon,
                                     KillParty(m.GetVictim(), 0));
        });
        break;
    case PPT_PLAYER_STASIS:
        Handle<PlayerStasisMessage>(*this, bytes, length, kCommon, [game](PlayerStasisMessage& m) {
            ClientGameObject* controlled = game != nullptr ? game->GetControlledObject() : nullptr;
            AvatarRole* avatar = controlled != nullptr ? controlled->AsAvatar() : nullptr;
            // Stasis applies only to the avatar the player controls. A message that names another
            // guid is ignored, even if that object exists on the client.
            if (avatar != nullptr && controlled->GetGuid() == m.GetGuid())
                avatar->SetStasis(m.GetInStasis());
        });
        break;
    case PPT_SETSTRINGATTRIBUTE:
        Handle<SetStringAttributeMessage>(
            *this, bytes, length, kCommon, [game](SetStringAttributeMessage& m) {
                if (ClientGameObject* object = LookUp(game, m.GetGuid(), false))
                    game->SetStringAttribute(object->GetGameObject(), m.GetAttribute(), m.GetValue());
            });
        break;
    case PPT_WEATHER:
        // The whole set of targets is passed because the weather goes to two of them, the weather
        // manager and the HUD's overhead map.
        Handle<WeatherMessage>(*this, bytes, length, kCommon,
                               [this](WeatherMessage& m) { ShowWeather(m_targets, m); });
        break;
    // No Handle call is made here, so a type that arrives without a case leaves no trace in the
    // log.
    default:
        break;
    }
}
