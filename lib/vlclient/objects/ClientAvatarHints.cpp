// The player's experience hints: the queue of hints waiting to be shown, the display of a hint (the popup,
// its sound and the chat line, or a help marker over an object), the chat announcer's files, and the
// bookkeeping of the events earned, each reported to the server once.
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/EnvironmentMessages.h"
#include "utils/LogSink.h"
#include "utils/ResourceDatabase.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDExclamation.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Asked afresh at each check instead of being remembered, so a change of the engine feature counts
// from the next check on.
bool XpHintsOn()
{
    return ClientObjectHost::Get().IsEngineFeatureEnabled(kFeatureHelpHints);
}

// A property that names no event, sound or text can hold the word "null"; an empty text is a
// different case, which PlayHintSound and PrintHintText test on their own.
bool IsNullXpName(InternedName name)
{
    return name == InternedName("null");
}

// The key of an object's class in the help-marker set.
int32_t XpHelpMarkerKey(const GameObject& object)
{
    // The key is the class code, so objects of one class share a marker: setting it for one sets
    // it for all of them. Objects without properties share the key 0.
    return object.mProperties != nullptr ? object.mProperties->class_code : 0;
}

// An announcer file is named by the event itself; the name may only name a file of the file database, never
// a path.
bool IsPlainAnnouncerName(const char* name)
{
    // Two dots in a row are refused wherever they stand, so "a..b.say" fails just as "../b.say"
    // does.
    if (std::strstr(name, "..") != nullptr)
        return false;
    // The cast matters where char is signed: a byte from 0x80 up would otherwise compare as
    // negative, fall below 0x20 and be taken for a control character.
    for (const char* c = name; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f)
            return false;
    return true;
}

UIString WidenAnnouncerName(const char* text)
{
    // Each byte becomes one character of the same value; a multi-byte sequence is not decoded, so
    // its bytes come out as separate characters.
    UIString wide;
    for (const char* c = text; *c != '\0'; ++c)
        wide.push_back(static_cast<unsigned char>(*c));
    return wide;
}

int32_t ParseXpInt(const std::string& text)
{
    // Reads the leading decimal number and ignores what follows: "12ms" gives 12, and a text
    // without a leading number gives 0.
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

// The common gate before a hint is queued or announced. Two records must both lack the event: this
// object's set of shown names, keyed by text, and the generic avatar's own record. The avatar is
// tested first because the last term calls it.
bool ClientAvatar::IsXpEventPending(InternedName name)
{
    Avatar* avatar = GetAvatar();
    return avatar != nullptr && XpHintsOn() && !IsNullXpName(name) &&
           m_shownXpEvents.count(name.Text()) == 0 && avatar->IsXpEventNew(name);
}

// Returns 1 when the hint was queued and 0 when it was not. The entry carries the avatar's own
// guid, so the avatar is later the event's object. Queuing marks nothing as shown: the name stays
// pending until OnXpEventEarned or MarkXpEventShown records it.
int32_t ClientAvatar::TriggerXpEvent(const char* name)
{
    const InternedName event(name);
    if (!IsXpEventPending(event))
        return 0;
    m_xpHintQueue.Insert(GetGuid(), event);
    return 1;
}

void ClientAvatar::QueueFirstTimeEvent(GameObject* object, InternedName event)
{
    // The queue holds the guid and not the pointer, since the object can be gone by the time its
    // hint has its turn.
    if (object != nullptr && IsXpEventPending(event))
        m_xpHintQueue.Insert(object->GetGuid(), event);
}

bool ClientAvatar::IsAwaitingHelpMarker(GameObject* object)
{
    return object != nullptr && m_helpMarkerKeys.count(XpHelpMarkerKey(*object)) != 0;
}

bool ClientAvatar::HasPendingXpHint(ClientGameObject* object)
{
    GameObject* generic = object != nullptr ? object->GetGameObject() : nullptr;
    return generic != nullptr && generic->mProperties != nullptr &&
           IsXpEventPending(generic->mProperties->xp_event);
}

// Gives out at most one hint per call. A held item that teaches on use comes before the queue, and
// the queue's front entry is looked at only while the HUD does not block hints.
void ClientAvatar::UpdateXpHints()
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || !IsLocalPlayer() || avatar->IsDestroyed() || !avatar->IsInfoSearching())
        return;
    // An item that teaches on use shows its hint while it is held.
    if (GameObject* held = avatar->GetHeldObject()) {
        const GameObjectProperties* properties = held->mProperties;
        constexpr uint32_t kTeachesOnUse =
            GameObjectProperties::kFlagXpActive | GameObjectProperties::kFlagXpActivateOnUse;
        // Both flags must be set, hence the comparison with the whole mask; a test for non-zero
        // would accept either one alone.
        if (properties != nullptr && (properties->flags & kTeachesOnUse) == kTeachesOnUse &&
            IsXpEventPending(properties->xp_event)) {
            avatar->NotifyExperienceEvent(held, properties->xp_event);
            return;
        }
    }
    ClientObjectHost& host = ClientObjectHost::Get();
    if (m_xpHintQueue.IsEmpty() || host.HudBlocksHints())
        return;
    // A copy, because the entry is popped before its name and guid are used.
    const XpHintQueue::Entry entry = m_xpHintQueue.Front();
    if (IsXpEventPending(entry.name)) {
        // Popped before the avatar is notified, so the hint has had its one turn even if nothing
        // comes to be displayed.
        m_xpHintQueue.PopFront();
        GameObjectManager* manager = host.GetObjectManager();
        avatar->NotifyExperienceEvent(manager != nullptr ? manager->GetObject(entry.guid) : nullptr,
                                      entry.name);
        return;
    }
    // With hints switched off the queue waits; an entry shown or earned meanwhile would block every later
    // one, so it goes.
    if (XpHintsOn() && !IsNullXpName(entry.name))
        m_xpHintQueue.PopFront();
}

// Fills the record from one of two places, chosen by the name. A name that begins with "map" is a
// resource of the definition database with fixed keys such as "xp_decay". Any other name is a
// prefix in the avatar's own properties: the event "jump" reads "jump_decay", "jump_sound" and so
// on. A key that is not found leaves its field as the record was constructed.
XpHintRecord ClientAvatar::BuildXpHintRecord(InternedName name)
{
    XpHintRecord record;
    const char* text = name.Text();
    if (std::strncmp(text, "map", 3) == 0) {
        GameObjectManager* manager = ClientObjectHost::Get().GetObjectManager();
        // The manager's own database goes first; the shared one serves when there is no manager or
        // it has none.
        ResourceDatabase* database = manager != nullptr && manager->GetDefinitionDatabase() != nullptr
                                         ? manager->GetDefinitionDatabase()
                                         : GameObjectManager::DefinitionDatabase();
        if (database == nullptr || database->Find(name) == nullptr)
            return record;
        auto read = [&](const char* key, InternedName& out) {
            return database->GetResourceProperty(name, InternedName(key), out);
        };
        InternedName value;
        // Accepts a number above 0 or a text that starts with a small t: "1" and "true" switch the
        // hint on, "0", "false" and "True" do not.
        if (read("xp_active", value))
            record.active = ParseXpInt(value.Text()) > 0 || value.Text()[0] == 't';
        if (read("xp_decay", value))
            record.decay = ParseXpInt(value.Text());
        read("xp_description", record.description);
        read("xp_checklist_description", record.checklistDescription);
        read("xp_sound", record.sound);
        read("xp_message", record.message);
        if (read("xp_repeat", value))
            record.repeat = ParseXpInt(value.Text());
        return record;
    }
    // Names outside the database have no active key to read, so they count as active even when the
    // avatar has no properties.
    record.active = true;
    GameObject* generic = GetGameObject();
    const GameObjectProperties* properties = generic != nullptr ? generic->mProperties : nullptr;
    if (properties == nullptr)
        return record;
    auto read = [&](const char* suffix, std::string& out) {
        return properties->GetValueString(InternedName((std::string(text) + suffix).c_str()), out);
    };
    std::string value;
    if (read("_decay", value))
        record.decay = ParseXpInt(value);
    if (read("_description", value))
        record.description = InternedName(value.c_str());
    if (read("_checklist_description", value))
        record.checklistDescription = InternedName(value.c_str());
    if (read("_sound", value))
        record.sound = InternedName(value.c_str());
    if (read("_message", value))
        record.message = InternedName(value.c_str());
    if (read("_repeat", value))
        record.repeat = ParseXpInt(value);
    return record;
}

void ClientAvatar::PlayHintSound(InternedName sound, int32_t repeat)
{
    if (IsNullXpName(sound) || sound.Text()[0] == '\0')
        return;
    if (Audio* audio = ClientObjectHost::Get().GetAudio())
        audio->Play2D(sound, repeat);
}

void ClientAvatar::PrintHintText(InternedName text)
{
    HUD* hud = Hud();
    if (hud == nullptr || IsNullXpName(text) || text.Text()[0] == '\0')
        return;
    // A leading @ marks a key to be localized; any other text is printed as it stands.
    if (text.Text()[0] == '@')
        hud->PrintLocalizedToChat(text.Text());
    else
        hud->PrintToChat(std::string_view(text.Text()));
}

// The object must not be null. Crediting the popup to its guid is what lets OnXpEventTriggered see
// that the popup already belongs to that object.
void ClientAvatar::ShowHintPopup(GameObject* object, InternedName messageKey, int32_t milliseconds)
{
    HUD* hud = Hud();
    HUDExclamation* popup = ClientObjectHost::Get().GetExclamation();
    if (hud == nullptr || popup == nullptr)
        return;
    popup->Close(true);
    popup->Credit(object->GetGuid(), GetGuid());
    popup->SetHelpText(messageKey.Text());
    hud->ShowExclamationHelp(true, milliseconds);
}

// The caller must have checked the avatar and the object. The event is recorded at the end whether
// the file was started, missing or refused, so a missing file is not announced again and again.
void ClientAvatar::RunAnnouncer(GameObject* object, InternedName name)
{
    Avatar* avatar = GetAvatar();
    if (!XpHintsOn() || IsNullXpName(name) || m_shownXpEvents.count(name.Text()) != 0 ||
        !avatar->IsXpEventNew(name))
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    const bool plain = IsPlainAnnouncerName(name.Text());
    if (!plain)
        LogWrite(LOG_ERROR, "ClientAvatar", "RunAnnouncer", "Announcer file name \"%s\" is not a plain name",
                 name.Text());
    // The plain test comes first, so the host is not asked about a name that holds a path.
    if (plain && host.AnnouncerFileExists(name.Text())) {
        host.StartMissionScript(name.Text());
    } else {
        if (HUD* hud = Hud())
            hud->PrintLocalizedToChat("@ChatAnnouncerFileDoesNotExistEx",
                                      {TextArgument(WidenAnnouncerName(name.Text()))});
        if (const GameObjectProperties* properties = object->mProperties) {
            PlayHintSound(properties->xp_sound, properties->xp_repeat);
            PrintHintText(properties->xp_description);
        }
    }
    avatar->AddXpEvent(name, object);
}

void ClientAvatar::OnXpEventTriggered(GameObject* object, InternedName name)
{
    Avatar* avatar = GetAvatar();
    ClientObjectHost& host = ClientObjectHost::Get();
    if (avatar == nullptr || object == nullptr || host.HudBlocksHints() || !XpHintsOn() ||
        (avatar->mFlags & GameObject::kFlagStateReceived) == 0 || !avatar->IsInfoSearching())
        return;
    // Comes before the split by object, so an announcer name takes this way for the avatar's own
    // events too.
    if (std::strstr(name.Text(), ".say") != nullptr) {
        RunAnnouncer(object, name);
        return;
    }
    if (object == avatar) {
        const XpHintRecord record = BuildXpHintRecord(name);
        // An inactive hint is left unrecorded, so the event can still be triggered later.
        if (!record.active)
            return;
        ShowHintPopup(object, record.message, record.decay);
        PlayHintSound(record.sound, record.repeat);
        PrintHintText(record.description);
        avatar->AddXpEvent(name, object);
        return;
    }
    const GameObjectProperties* properties = object->mProperties;
    if (properties == nullptr)
        return;
    const bool onUse = (properties->flags & GameObjectProperties::kFlagXpActivateOnUse) != 0;
    ClientGameObject* client = object->mClientObject;
    const bool drawn = client != nullptr && (client->GetClientFlags() & kFlagDrawn) != 0;
    if (drawn && !onUse) {
        // Only the marker is set and the event is not added yet; the marker stays until
        // OnXpEventEarned removes it.
        if ((properties->flags & GameObjectProperties::kFlagXpHelpActive) != 0) {
            m_helpMarkerKeys.insert(XpHelpMarkerKey(*object));
            return;
        }
        PlayHintSound(properties->xp_sound, properties->xp_repeat);
        PrintHintText(properties->xp_description);
        avatar->AddXpEvent(name, object);
        return;
    }
    if (!onUse)
        return;
    HUDExclamation* popup = host.GetExclamation();
    // A popup already credited to this object is left open instead of being restarted, though the
    // sound and the chat line below still come. The decay is held in seconds here: 2.5 becomes
    // 2500 milliseconds.
    if (popup == nullptr || popup->GetCreditObject() != object->GetGuid())
        ShowHintPopup(object, properties->xp_message, static_cast<int32_t>(properties->xp_decay * 1000.0f));
    PlayHintSound(properties->xp_sound, properties->xp_repeat);
    PrintHintText(properties->xp_description);
}

void ClientAvatar::OnXpEventEarned(InternedName name, GameObject* object)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr)
        return;
    // Read before the insertion below, which would make every event look shown and keep the
    // message from being sent.
    const bool shown = m_shownXpEvents.count(name.Text()) != 0;
    if (object != nullptr && !shown && ClientObjectHost::Get().IsConnected())
        if (VlComm* comm = Comm()) {
            AvatarFirstTimeEventMessage message(GetGuid(), name, object->GetGuid());
            comm->Send(message, true);
        }
    // Recorded even when no message went out, so an event earned without a connection is not
    // reported when it is earned again.
    if (!shown) {
        avatar->MarkXpEventSeen(name);
        m_shownXpEvents.insert(name.Text());
    }
    // Done for events shown before as well, so a marker set meanwhile for the object's class does
    // not linger.
    if (object != nullptr)
        m_helpMarkerKeys.erase(XpHelpMarkerKey(*object));
}

// The local half of OnXpEventEarned: the event is recorded in both places, but no message is sent
// and no marker is removed.
void ClientAvatar::MarkXpEventShown(InternedName name)
{
    Avatar* avatar = GetAvatar();
    if (avatar == nullptr || m_shownXpEvents.count(name.Text()) != 0)
        return;
    avatar->MarkXpEventSeen(name);
    m_shownXpEvents.insert(name.Text());
}
