// The game controller's server notices: damage feedback lines, bind points, chat talk indicators, emotes,
// drop-pod errors, favourites, link-dead drivers, the training zone's expulsion, terminal answers, empire
// incentives, soulmarks and the capture of buildings; every text through the string table.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObjectEvent.h"
#include "messages/ActionMessages.h"
#include "messages/AvatarStateMessages.h"
#include "messages/ChatMessages.h"
#include "messages/DamageReportMessages.h"
#include "messages/DropPodMessages.h"
#include "messages/EnvironmentMessages.h"
#include "messages/ServiceMessages.h"
#include "messages/SpawnMessages.h"
#include "messages/TerminalMessages.h"
#include "messages/WorldStateMessages.h"
#include "platform/sys/Rand.h"
#include "utils/LogSink.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/game/LocalizedTemplate.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/AvatarRole.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientAvatarBot.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/shell/MusicManager.h"

#include <cmath>
#include <string>

namespace {

// Chat channels of the lines built here.
constexpr int32_t kChannelEmote = 33;
// Chat channels whose sender talks, and the one that makes the sender drop its target.
constexpr int32_t kChannelDropTarget = 88;
// The number of emotes a line exists for.
constexpr int32_t kChatEmotes = 12;
// Commands posted to the player's avatar by bind replies.
constexpr int32_t kCommandBindChanged = 10;
// The verb of damage; the kinds of damage feedback whose key depends on the verb.
constexpr int32_t kVerbDamage = 0;
// Equals the index of "@revived" in kVerbKeys; the verbs and that table must stay in step.
constexpr int32_t kVerbRevive = 3;
// Bind kinds with their own value.
constexpr int32_t kBindKindVehicle = 1;
// For this kind, actions 5 and 6 change a stored value instead of printing a line.
constexpr int32_t kBindKindTwo = 2;
// The value of this kind is also copied to m_kind3BindValue on each bind message.
constexpr int32_t kBindKindThree = 3;
// The help text of the training zone's expulsion shows this long.
constexpr int32_t kTrainingKickHelpMs = 20000;
// A building's states that count as facilities for the capture music.
constexpr int32_t kFirstFacilityState = 1;
// Inclusive, like the first: types 1 to 5 can sound the cue.
constexpr int32_t kLastFacilityState = 5;

// Indexed by the message's verb, 0 to 3; the damage feedback handler checks that range before it
// reads.
const char* const kVerbKeys[4] = {"@damaged", "@healed", "@repaired", "@revived"};
// Indexed by the message's resource, 0 to 3, under the same check.
const char* const kPartKeys[4] = {"@health", "@armor", "@shield", "@falling"};
// Indexed by the server's error code. Entry 0 is null and must not be printed, which is why the
// handler takes only 1 to 8.
const char* const kDropPodErrorKeys[9] = {nullptr,
                                          "@InvalidContinentChosenErr",
                                          "@LocationWithingBldgSOIErr",
                                          "@InvalidDropLocationErr",
                                          "@ZoneIsDownErr",
                                          "@ZoneAlreadyFullErr",
                                          "@CannotDropOntoAnEnemyHomeBaseErr",
                                          "@AvatarNotInStasis",
                                          "@CannotLandOnLockedContinent"};
// Indexed by empire, 0 to 2; other values have to be turned away before the lookup.
const char* const kEmpireKeys[3] = {"@RoduveZidozero", "@RerOdiradazuvad", "@ZuvaDoziduzizud"};

// Channels 2 to 4 and 22 fall in the gaps and show no talk indicator.
bool IsTalkChannel(int32_t channel)
{
    return channel == 1 || (channel >= 5 && channel <= 21) || (channel >= 23 && channel <= 25);
}

// Texts compared as their low 8 bits, ASCII letters in either case.
bool SameNameNarrow(const std::u16string& a, const std::u16string& b)
{
    // With equal lengths checked first, one index can walk both texts.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Dropping the high byte means different characters can match: U+0141 becomes 0x41, 'A',
        // and so equals a plain 'a'.
        auto x = static_cast<unsigned char>(a[i] & 0xFF);
        auto y = static_cast<unsigned char>(b[i] & 0xFF);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Keeps the low byte of each unit, so only texts within the first 256 code points come through
// unchanged.
std::string NarrowText(const UIString& text)
{
    std::string narrow;
    for (char16_t c : text)
        narrow.push_back(static_cast<char>(c & 0xFF));
    return narrow;
}

// The key's text, or null without a string map.
UIString Localized(VorlaneStringMap* map, std::string_view key)
{
    // Without a map the key itself comes back, its "@" included, so callers still have something
    // to show.
    return map != nullptr ? map->LookupString(key) : UIString(key.begin(), key.end());
}

} // namespace

// An empire outside 0 to 2 gets a default-constructed record instead of an out-of-bounds read.
VorlaneGame::EmpireIncentives VorlaneGame::GetEmpireIncentives(int32_t empire)
{
    return empire >= 0 && empire < 3 ? m_incentives[empire] : EmpireIncentives{};
}

// Turns one side of a damage report into text. A party comes as a guid, as a plain name or as a
// class code, tried in that order.
UIString VorlaneGame::DamageFeedbackName(const DamageFeedbackParty& party, const char* defaultClass)
{
    VorlaneStringMap* map = m_parts.GetStringMap();
    if (party.isGuid) {
        GameObject* object = FindObject(party.guid);
        // The object may be unknown on this client; this text is returned as it stands, without a
        // lookup.
        if (object == nullptr)
            return u"@null";
        // Avatars go by their own name, other objects by the localized name of their class.
        if (object->IsKindOf(kGameObjectTypeAvatar))
            return static_cast<Avatar*>(object)->GetName();
        return Localized(map, std::string("@") + object->GetClassName());
    }
    if (party.isName)
        return party.name;
    // The default stands when there is no object manager to resolve the class code.
    InternedName className(defaultClass);
    if (m_objectManager != nullptr)
        m_objectManager->GetClassNameByCode(party.classCode, className);
    return Localized(map, std::string("@") + className.Text());
}

// Builds one chat line from a damage, heal, repair or revive report. The kind picks the template,
// and the verb and part fill in the words.
void VorlaneGame::OnReceive(DamageFeedbackMessage& message)
{
    HUD* hud = m_parts.GetHud();
    VorlaneStringMap* map = m_parts.GetStringMap();
    const int32_t verb = message.GetAction();
    const int32_t part = message.GetResource();
    // The range checks protect the two key tables read below; an invalid verb or part drops the
    // report.
    if (hud == nullptr || map == nullptr || verb < 0 || verb > 3 || part < 0 || part > 3)
        return;
    // The HUD's setting hides only damage lines; heals, repairs and revives are printed
    // regardless.
    if (verb == kVerbDamage && !hud->IsDamageFeedbackShown())
        return;
    const int32_t kind = message.GetKind();
    // Kinds 0 and 1 have no line for a revive.
    if ((kind == 0 || kind == 1) && verb == kVerbRevive)
        return;
    const UIString source = DamageFeedbackName(message.GetSource(), "null");
    const UIString target = DamageFeedbackName(message.GetTarget(), "null");
    const UIString v = map->LookupString(kVerbKeys[verb]);
    const UIString t = map->LookupString(kPartKeys[part]);
    const int32_t amount = message.GetAmount();
    const bool damage = verb == kVerbDamage;
    const bool heal = verb == 1 || verb == 2;
    const size_t limit = kLongMessageTextUnits;
    UIString line;
    switch (kind) {
    // The damage line leaves out the source, which the healing line names.
    case 0:
        line = damage ? FillLocalizedTemplate(*map, "@SelfHitDamageMessage", {v, amount, t}, limit)
                      : FillLocalizedTemplate(*map, "@SelfHitHealedMessage", {v, amount, t, source}, limit);
        break;
    case 1:
        line = FillLocalizedTemplate(*map, damage ? "@WereHitByDamagedMessage" : "@WereHitByHealedMessage",
                                     {v, amount, t, source}, limit);
        break;
    case 2:
        line = FillLocalizedTemplate(*map, "@WereHitByAMessage", {target, amount, source}, limit);
        break;
    case 3:
        line = FillLocalizedTemplate(*map, "@WereHitForMessage", {amount, t}, limit);
        break;
    case 4:
        line = FillLocalizedTemplate(*map, "@YouHitMessage", {target, amount, t}, limit);
        break;
    case 5:
        line = FillLocalizedTemplate(*map, "@YouHitTheMessage", {target, amount}, limit);
        break;
    case 6:
        line = FillLocalizedTemplate(*map, "@YouHitYourMessage", {target, amount}, limit);
        break;
    case 7:
        line = FillLocalizedTemplate(*map, heal ? "@YourWasHealedMessage" : "@YourWasHitMessage",
                                     {target, v, amount, t, source}, limit);
        break;
    // An unknown kind must leave here, or an empty line would reach the chat.
    default:
        return;
    }
    hud->PrintToChat(line);
}

// Stores a bind point first and reacts to the action second, so the bind data is kept even while
// there is no player object.
void VorlaneGame::OnReceive(BindPlayerMessage& message)
{
    const BindPlayerInfo& info = message.GetInfo();
    const int32_t kind = info.bindType;
    // The kind indexes m_bindLabels, so this check must precede the reference below.
    if (kind < 0 || kind >= kBindKinds)
        return;
    BindLabel& point = m_bindLabels[kind];
    point.name = info.locationName;
    point.value = static_cast<int32_t>(info.dataB);
    SetBindPoint(kind, static_cast<int32_t>(info.dataA), {info.position.x, info.position.y, info.position.z});
    if (kind == kBindKindThree)
        m_kind3BindValue = point.value;
    // Runs for every action with a valid kind; the bound flag decides whether the spawn option is
    // on.
    SetSpawnOption(kind, info.bound);

    GameObject* player = GameObjectOf(m_player);
    if (player == nullptr)
        return;
    HUD* hud = m_parts.GetHud();
    // Stays null for actions that print nothing.
    const char* line = nullptr;
    switch (info.action) {
    case 1:
        // The notify flag silences the HUD and the sound only; the command and the experience
        // event below go out either way.
        if (info.notify) {
            if (hud != nullptr)
                hud->ShowPlayerBound();
            m_parts.PlaySound2D("spawn07.wav");
        }
        player->PostEvent(kCommandBindChanged, 0, 0);
        // The cast yields null when the player isn't a ClientAvatar, and the event is then
        // skipped.
        if (auto* avatar = dynamic_cast<ClientAvatar*>(m_player))
            avatar->TriggerXpEvent(kind == kBindKindVehicle ? "xpe_bind_ams" : "xpe_bind_facility");
        line = "@BindBound";
        break;
    case 2:
        if (info.notify && hud != nullptr)
            hud->ShowPlayerUnbound();
        line = "@BindUnbound";
        break;
    case 3:
        line = "@BindFull";
        break;
    case 4:
        // Unlike action 1, this goes to the controlled object, which may differ from the player's
        // avatar.
        if (GameObject* controlled = GameObjectOf(m_current))
            controlled->PostEvent(kCommandBindChanged, 0, 0);
        line = "@BindKicked";
        break;
    case 5:
    case 6:
        // Action 5 stores the point's value and action 6 resets it to 0, both without a chat line;
        // other kinds print that the point is available or not.
        if (kind == kBindKindTwo)
            m_kind2BindValue = info.action == 5 ? point.value : 0;
        else
            line = info.action == 5 ? "@BindAvailable" : "@BindUnavailable";
        // Both actions change what can be bound, so the map is refreshed for each kind.
        m_parts.RefreshMapBindPoints();
        break;
    default:
        break;
    }
    // The line needs all three: a text, the notify flag and a HUD.
    if (line != nullptr && info.notify && hud != nullptr)
        hud->PrintLocalizedToChat(line);
}

// Finds the avatar that sent the line by comparing names. Talk channels light its indicator, and
// channel 88 makes it drop its tracked target.
void VorlaneGame::OnReceive(ChatMessage& message)
{
    const int32_t channel = message.GetChannel();
    // Other channels are dismissed here, before the object list is gathered.
    if (!IsTalkChannel(channel) && channel != kChannelDropTarget)
        return;
    std::vector<ClientGameObject*> objects;
    GetAllClientObjects(objects);
    for (ClientGameObject* client : objects) {
        GameObject* object = GameObjectOf(client);
        // The kind test must come before the cast to Avatar in the same condition.
        if (object == nullptr || !object->IsKindOf(kGameObjectTypeAvatar) ||
            !SameNameNarrow(static_cast<Avatar*>(object)->GetName(), message.GetName()))
            continue;
        // Dropping a target is limited to a living avatar controlled on this client.
        if (channel != kChannelDropTarget)
            client->SetTalkIndicator(1.0f);
        else if (AvatarRole* avatar = client->AsAvatar();
                 avatar != nullptr && !object->IsDestroyed() && client->IsLocallyControlled())
            avatar->DropTrackedTarget();
        // The first avatar with a matching name ends the search, even if it had no target to drop.
        return;
    }
}

// Plays an emote for an avatar, prints its line and, for the controlled one, adds the first-person
// version.
void VorlaneGame::Emote(uint16_t avatarGuid, int32_t emote)
{
    GameObject* object = FindObject(avatarGuid);
    ClientGameObject* client = ClientOf(object);
    // The client is tested first because the object itself may be null.
    if (client == nullptr || !object->IsKindOf(kGameObjectTypeAvatar))
        return;
    // Comes before the range check, so an emote number without a line still shows the avatar
    // talking.
    client->SetTalkIndicator(1.0f);
    if (emote < 0 || emote >= kChatEmotes)
        return;
    if (HUD* hud = m_parts.GetHud()) {
        ChatMessage line;
        line.SetChannel(kChannelEmote);
        line.SetName(static_cast<Avatar*>(object)->GetName());
        // The number completes the key: emote 3 looks up "@Emote3".
        line.SetWideText(Localized(m_parts.GetStringMap(), "@Emote" + std::to_string(emote)));
        hud->AddChatMessage(line);
    }
    // Outside the HUD block, so the animation runs without a HUD too.
    client->PlayEmote(emote);
    if (client == m_current)
        m_parts.PlayFirstPersonEmote(emote);
}

void VorlaneGame::OnReceive(TriggerBotActionMessage& message)
{
    // The cast is null for an unknown guid or an object that isn't a bot, and the message is then
    // ignored.
    if (auto* bot = dynamic_cast<ClientAvatarBot*>(ClientOf(FindObject(message.GetBotGuid()))))
        bot->OnTriggerBotAction(message);
}

void VorlaneGame::OnReceive(DropPodLaunchResponseMessage& message)
{
    const int32_t code = message.GetError();
    // Codes outside 1 to 8 have no entry to print; 0 would read the table's null.
    if (code < 1 || code > 8)
        return;
    if (HUD* hud = m_parts.GetHud()) {
        m_parts.OnDropPodLaunchError(code);
        hud->PrintLocalizedToChat(kDropPodErrorKeys[code]);
    }
}

// Reports a load (action 0) or save (action 1) of favourites that didn't complete. Only slot 1 of
// an existing avatar is handled.
void VorlaneGame::OnReceive(InventoryFavoritesResponseMessage& message)
{
    GameObject* avatar = FindObject(message.GetAvatarGuid());
    if (avatar == nullptr || !avatar->IsKindOf(kGameObjectTypeAvatar) || message.GetSlot() != 1)
        return;
    if (message.GetAction() == 0)
        m_parts.ShowOKDialog("@LoadInventoryFavoriteIncomplete");
    else if (message.GetAction() == 1)
        m_parts.ShowOKDialog("@SaveInventoryFavoriteIncomplete");
}

// Tells the player about a vehicle whose driver lost or regained the connection. The wording
// depends on where the player sits relative to that vehicle.
void VorlaneGame::OnReceive(LinkDeadAwarenessMessage& message)
{
    HUD* hud = m_parts.GetHud();
    GameObject* player = GameObjectOf(m_player);
    GameObject* vehicle = FindObject(message.GetVehicleGuid());
    // The message must name this client's own player; reports for another avatar are dropped.
    if (hud == nullptr || player == nullptr || player->GetGuid() != message.GetAvatarGuid() ||
        vehicle == nullptr || !vehicle->IsKindOf(kGameObjectTypeVehicle))
        return;
    const char* className = vehicle->GetClassName();
    const int32_t state = message.GetEvent();
    // States 6 to 8 are shown without looking at where the player sits; the rest need the seating
    // checks below.
    switch (state) {
    case 6:
        hud->ShowDriverParentBackInControl(className);
        return;
    case 7:
        hud->ShowVehicleIsNowLanding(className);
        return;
    case 8:
        hud->ShowVehicleBadPositionBailingOccupants(className);
        return;
    default:
        break;
    }
    // The player sits in the vehicle itself. States 2 and 3 apply while it is carried by another
    // vehicle, 0 and 1 while it isn't; the odd or even number of each pair becomes the flag.
    if (player->mParent == vehicle) {
        const bool carried =
            vehicle->mParent != nullptr && vehicle->mParent->IsKindOf(kGameObjectTypeVehicle);
        if (carried && (state == 2 || state == 3))
            hud->ShowDriverLinkDeadHasParent(state == 3, className);
        else if (!carried && (state == 0 || state == 1))
            hud->ShowDriverLinkDead(state == 1, className, vehicle->IsKindOf(kGameObjectTypeFlightVehicle));
        // A state that doesn't fit the carried test is dropped here rather than tried as 4 or 5.
        return;
    }
    // The player's own parent is riding on the vehicle, one level further up.
    if (player->mParent != nullptr && player->mParent->mParent == vehicle && (state == 4 || state == 5))
        hud->ShowDriverParentLinkDead(state == 5, className);
}

void VorlaneGame::OnReceive(TrainingZoneMessage& /*message*/)
{
    HUD* hud = m_parts.GetHud();
    if (hud == nullptr)
        return;
    hud->ShowExclamationText("@TrainingZoneKickRankViolationHelp", kTrainingKickHelpMs);
    hud->PrintLocalizedToChat("@TrainingZoneKickRankViolationChat");
    // The sound's file name comes from the string table as wide text and must be narrowed for the
    // sound call.
    const std::string sound = NarrowText(Localized(m_parts.GetStringMap(), "@TrainingZoneKickSound"));
    m_parts.PlaySound2D(sound.c_str());
}

void VorlaneGame::OnReceive(ItemTransactionResponseMessage& message)
{
    GameObject* terminal = FindObject(message.GetTerminalGuid());
    // The answer is delivered only while its terminal still exists here.
    if (terminal == nullptr || !terminal->IsKindOf(kGameObjectTypeTerminal))
        return;
    if (HUD* hud = m_parts.GetHud())
        hud->DeliverTransactionResponse(terminal, message);
}

// Stores the figures for the three empires before anyone is told, so the HUD and the observers
// read the new values.
void VorlaneGame::OnReceive(EmpireIncentivesMessage& message)
{
    for (int32_t empire = 0; empire < 3; ++empire) {
        m_incentives[empire].experience = message.GetExperienceIncentive()[empire];
        m_incentives[empire].hitPoints = message.GetHitPointsIncentive()[empire];
        m_incentives[empire].population = message.GetPopulationPercent()[empire];
    }
    if (HUD* hud = m_parts.GetHud())
        hud->ShowMaxHealthAdjustment();
    if (m_objectManager != nullptr)
        m_objectManager->NotifyEventObservers(GameObjectEvent(nullptr, kEventEmpireIncentivesStored));
}

void VorlaneGame::OnReceive(SoulmarkMessage& message)
{
    if (HUD* hud = m_parts.GetHud())
        hud->ShowSoulmark(message);
}

// Changes an object's empire. For a building taken by one of the three empires it also announces
// the capture on the HUD, in the music and in the chat.
void VorlaneGame::OnReceive(SetEmpireMessage& message)
{
    GameObject* object = FindObject(message.GetGuid());
    ClientGameObject* client = ClientOf(object);
    const int32_t empire = message.GetEmpire();
    // A repeated message for the same empire stops here, so one capture isn't announced twice.
    if (client == nullptr || object->mEmpire == empire)
        return;
    // Done before the filters below, which limit only the announcement: other objects, and
    // buildings while a map load is pending, still change empire.
    object->SetEmpire(empire);
    if (!object->IsKindOf(kGameObjectTypeBuilding) || IsMapLoadPending() ||
        empire == GameObject::kEmpireNone)
        return;
    // kEmpireKeys has three entries, so a number outside 0 to 2 is logged and goes no further.
    if (empire < 0 || empire > 2) {
        LogWrite(LOG_DEBUG, "VorlaneGame", "OnReceive( SetEmpireMessage & )",
                 "Building %d changed to empire %d, which has no name", object->GetGuid(), empire);
        return;
    }
    auto* building = static_cast<Building*>(object);
    VorlaneStringMap* map = m_parts.GetStringMap();
    // The announced name is the class text, a space and the building's own name; without zone data
    // it ends at the space.
    UIString fullName = Localized(map, std::string("@") + object->GetClassName());
    fullName += u' ';
    if (ClientZoneDataManager* zones = m_parts.GetZoneData())
        fullName += zones->GetBuildingName(m_zoneId, object->mMapObjectId);
    const char* empireKey = kEmpireKeys[empire];
    HUD* hud = m_parts.GetHud();
    // The HUD takes the empire's key, while the chat line below needs its looked-up text.
    if (hud != nullptr)
        hud->ShowBuildingEmpireChange(fullName, empireKey);
    PlayCaptureCue(building, empire);
    if (hud != nullptr && map != nullptr)
        hud->PrintToChat(FillLocalizedTemplate(*map, "@BuildingEmpireChange",
                                               {fullName, map->LookupString(empireKey)}, kMessageTextUnits));
}

// Plays a stinger when the captured building is the service building, or when the controlled
// object is inside its radius and nearer to it than to the service building.
void VorlaneGame::PlayCaptureCue(Building* building, int32_t empire)
{
    GameObject* controlled = GameObjectOf(m_current);
    MusicManager* music = m_parts.GetMusic();
    // The building's type is the value tested against the facility range.
    const int32_t state = building->GetBuildingType();
    if (controlled == nullptr || music == nullptr || state < kFirstFacilityState ||
        state > kLastFacilityState)
        return;
    bool cue = building == m_serviceBuilding;
    if (!cue) {
        const MessageVector p = controlled->GetPosition();
        const MessageVector b = building->GetPosition();
        // Horizontal distance only, so height inside a building doesn't count.
        const float distance = std::hypot(p.x - b.x, p.y - b.y);
        // Without a service building this stays at the maximum, and the radius alone decides.
        float serviceDistance = std::numeric_limits<float>::max();
        if (m_serviceBuilding != nullptr) {
            const MessageVector s = m_serviceBuilding->GetPosition();
            serviceDistance = std::hypot(p.x - s.x, p.y - s.y);
        }
        // At 80 from a building of radius 100 the cue plays if the service building is 120 away,
        // but not if it is 60 away.
        cue = distance < building->GetSoiRadius() && distance < serviceDistance;
    }
    // Stinger 1 is for a capture by the controlled object's own empire, 2 for one by another.
    if (cue)
        music->PlayStinger(empire == controlled->mEmpire ? 1 : 2);
}
