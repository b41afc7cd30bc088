// A squad member that follows its avatar and places its overhead-map markers.
#include "vlclient/social/AvatarSquadMember.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/game_object_events.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/MapTemplates.h"
#include "vlclient/map/OHI_UIOverlayImage.h"
#include "vlclient/map/OHI_UIOverlayLayer.h"
#include "vlclient/map/OverlayColor.h"

#include <array>
#include <utility>
#include <vector>

namespace {

// Follows one avatar through object-manager events and answers for the member either live from
// that avatar or from the values the base class stores. The link is m_tracked: FindAvatar sets it
// by a search when the id changes, NotifyObjectChanged sets or drops it as avatars change hands or
// go away, and the getters reach it through IsLive and IsOwn. Whenever the link is dropped, the
// avatar's last values are copied to the base class first, so the getters fall back to them
// without a gap. UpdateMapMarkers places the markers from those same getters.
constexpr std::array<int32_t, 3> kSquadMemberEvents = {kEventLinkedValueChanged, kEventObjectDestroyed,
                                                       kEventObjectDeleted};
// The waypoint and target markers blink: a quarter second transparent, a quarter second cyan, without end.
constexpr uint32_t kMarkerBlinkMs = 250;
// The target marker turns a quarter turn a second.
constexpr float kTargetMarkerSpin = 0.25f;
// The speaking flash: twenty cycles of white to black and back in 150 ms, then cyan.
constexpr int32_t kSpeakingFlashCycles = 20;

std::unique_ptr<OHI_UIOverlayImage> NewSquadMarker()
{
    auto marker = std::make_unique<OHI_UIOverlayImage>();
    marker->SetSelectedColor(AvatarSquadMember::kWhite);
    marker->hasShadow = true;
    return marker;
}

} // namespace

// The world must not be null, as it is used at once. Observing starts before any id is set, so the
// event handler has to cope with id 0.
AvatarSquadMember::AvatarSquadMember(std::shared_ptr<World> world) : m_world(std::move(world))
{
    if (GameObjectManager* manager = m_world->GetObjectManager())
        for (int32_t event : kSquadMemberEvents)
            manager->StartObservingEvent(this, event);
    m_memberMarker = NewSquadMarker();
    m_memberMarker->SetColor(kCyan);
    m_memberMarker->SetShown(true);
    // The waypoint and target are shown by the squad's waypoint orders, not here.
    m_waypointMarker = NewSquadMarker();
    m_waypointMarker->BlinkStateColor(kTransparent, kMarkerBlinkMs, kCyan, kMarkerBlinkMs, 0, false);
    m_waypointMarker->SetShown(false);
    m_targetMarker = NewSquadMarker();
    m_targetMarker->SetSpinSpeed(kTargetMarkerSpin);
    m_targetMarker->BlinkStateColor(kTransparent, kMarkerBlinkMs, kCyan, kMarkerBlinkMs, 0, false);
    m_targetMarker->SetShown(false);
}

AvatarSquadMember::~AvatarSquadMember()
{
    m_memberMarker.reset();
    m_waypointMarker.reset();
    m_targetMarker.reset();
    // The manager is asked for again and may be null by now; the list of events is the one the
    // constructor used, so each observation is paired with its end.
    if (GameObjectManager* manager = m_world->GetObjectManager())
        for (int32_t event : kSquadMemberEvents)
            manager->StopObservingEvent(this, event);
}

uint32_t AvatarSquadMember::CharacterIdOf(const GameObject& avatar)
{
    // The kind is checked before the cast. An object that is no avatar answers 0, the id that
    // FindAvatar and NotifyObjectChanged treat as no character.
    return avatar.IsKindOf(kGameObjectTypeAvatar) ? static_cast<const Avatar&>(avatar).GetLinkedValue() : 0;
}

float AvatarSquadMember::HealthPercent(const GameObject& avatar)
{
    // A maximum of zero or less gives 0 instead of a division by zero. Health 50 of 200 gives 25;
    // nothing is clamped, so health above the maximum gives more than 100.
    return avatar.mMaxHealth > 0.0f ? avatar.mHealth / avatar.mMaxHealth * 100.0f : 0.0f;
}

float AvatarSquadMember::ArmorPercent(const Avatar& avatar)
{
    const float maximum = avatar.GetMaxArmor();
    return maximum > 0.0f ? avatar.GetArmor() / maximum * 100.0f : 0.0f;
}

void AvatarSquadMember::SetCharacterId(int32_t characterId)
{
    if (characterId == GetId())
        return;
    // The id is stored first because FindAvatar searches by GetId().
    SetId(characterId);
    FindAvatar();
}

void AvatarSquadMember::FindAvatar()
{
    GameObject* found = nullptr;
    GameObjectManager* manager = m_world->GetObjectManager();
    // Id 0 skips the search; otherwise an avatar whose linked value is 0 would match a member
    // without a character.
    if (GetId() != 0 && manager != nullptr) {
        std::vector<GameObject*> avatars;
        manager->GetObjectsOfType(kGameObjectTypeAvatar, avatars);
        for (GameObject* avatar : avatars)
            if (CharacterIdOf(*avatar) == static_cast<uint32_t>(GetId())) {
                found = avatar;
                break;
            }
    }
    // Also covers finding nothing while tracking nothing, so past this line at least one of the
    // two pointers is set.
    if (found == m_tracked)
        return;
    // The values stay stored: the new avatar's, or the last of the one no longer found.
    CopyFromAvatar(found != nullptr ? found : m_tracked);
    m_tracked = found;
}

void AvatarSquadMember::CopyFromAvatar(GameObject* avatar)
{
    // A null or foreign object leaves the stored values as they were.
    if (avatar == nullptr || !avatar->IsKindOf(kGameObjectTypeAvatar))
        return;
    auto* soldier = static_cast<Avatar*>(avatar);
    SetName(soldier->GetName());
    // Health is stored as a percentage, while armour is handed over as its current and maximum
    // amounts. The zone is not copied, so GetZone falls back to the zone the base class already
    // holds.
    SetHealth(HealthPercent(*soldier));
    SetArmorFraction(soldier->GetArmor(), soldier->GetMaxArmor());
    SetPosition(avatar->mPosition.x, avatar->mPosition.y, avatar->mPosition.z);
}

void AvatarSquadMember::NotifyObjectChanged(const GameObjectEvent& event)
{
    GameObject* avatar = event.object;
    if (avatar == nullptr || !avatar->IsKindOf(kGameObjectTypeAvatar))
        return;
    switch (event.id) {
    case kEventLinkedValueChanged: {
        // The event carries the old id and the avatar already has the new one. For a member with
        // id 42, a change from 0 to 42 starts tracking that avatar, and a change from 42 to 0 on
        // the tracked avatar stores its values and ends tracking.
        const auto previous = static_cast<uint32_t>(static_cast<const LinkedValueEvent&>(event).value);
        const uint32_t present = CharacterIdOf(*avatar);
        if (GetId() == 0 || previous == present)
            return;
        if (present == static_cast<uint32_t>(GetId())) {
            // FindAvatar may have found this avatar already.
            if (avatar == m_tracked)
                return;
            CopyFromAvatar(avatar);
            // Replaces any avatar tracked before: the latest one to take the id wins.
            m_tracked = avatar;
        } else if (avatar == m_tracked) {
            CopyFromAvatar(avatar);
            m_tracked = nullptr;
        }
        break;
    }
    // The link is kept, but IsLive turns false for a destroyed avatar, so the getters switch to
    // the values copied here.
    case kEventObjectDestroyed:
        if (avatar == m_tracked)
            CopyFromAvatar(avatar);
        break;
    case kEventObjectDeleted:
        if (avatar == m_tracked) {
            CopyFromAvatar(avatar);
            // The pointer must not outlive the object; the copy above is the last read through it.
            m_tracked = nullptr;
        }
        break;
    default:
        break;
    }
}

bool AvatarSquadMember::IsLive() const
{
    return m_tracked != nullptr && !m_tracked->IsDestroyed();
}

bool AvatarSquadMember::IsOwn() const
{
    // Does not ask whether the avatar is destroyed, so the player's own health and armour are read
    // from the object for as long as it is tracked.
    return m_tracked != nullptr && m_tracked == m_world->GetPlayerObject();
}

GameObject* AvatarSquadMember::GetTrackedAvatar(bool liveOnly)
{
    // With liveOnly false a destroyed avatar is returned too, until its deletion.
    return liveOnly && !IsLive() ? nullptr : m_tracked;
}

OHI_UIOverlayObject* AvatarSquadMember::GetMemberMarker()
{
    return m_memberMarker.get();
}

const UIString& AvatarSquadMember::GetName() const
{
    if (!IsLive())
        return ClientSquadMember::GetName();
    // Kept beside the stored name so the reference outlives the call.
    m_liveName = static_cast<const Avatar*>(m_tracked)->GetName();
    // The next call while live overwrites this string, so a caller that needs the earlier name
    // must copy it.
    return m_liveName;
}

int32_t AvatarSquadMember::GetZone() const
{
    return IsLive() ? m_world->GetPlayerZone() : ClientSquadMember::GetZone();
}

const Vector3d* AvatarSquadMember::GetPosition()
{
    // The member's own copy: the avatar's position while live, else the stored one.
    GetPositionInto(m_livePosition);
    return &m_livePosition;
}

void AvatarSquadMember::GetPositionInto(Vector3d& out) const
{
    if (IsLive())
        out = m_tracked->mPosition;
    else
        ClientSquadMember::GetPositionInto(out);
}

float AvatarSquadMember::GetHealth() const
{
    return IsOwn() ? HealthPercent(*m_tracked) : ClientSquadMember::GetHealth();
}

float AvatarSquadMember::GetArmor() const
{
    // The cast holds because m_tracked is set only to objects that passed the avatar kind check.
    return IsOwn() ? ArmorPercent(*static_cast<const Avatar*>(m_tracked)) : ClientSquadMember::GetArmor();
}

void AvatarSquadMember::UpdateMapMarkers()
{
    // Silence counts as 0, so the next mark is higher and flashes. After a countdown of 30, a 29
    // starts nothing, while a jump to 60 starts the flash again.
    const int32_t countdown = IsSpeaking() ? GetSpeakingCountdown() : 0;
    if (countdown > m_seenSpeakingCountdown && m_memberMarker != nullptr) {
        const OverlayColor::Step keys[] = {{0, kWhite}, {75, kBlack}, {75, kWhite}, {0, kCyan}};
        m_memberMarker->SetStateColorKeys(keys, 4, kSpeakingFlashCycles, false);
    }
    // Stored before the test for a map, so a mark seen without a map does not flash again once the
    // map appears.
    m_seenSpeakingCountdown = countdown;
    HUDOverheadMap* map = m_world->GetOverheadMap();
    if (map == nullptr)
        return;
    const bool own = IsOwn();
    const Vector3d* position = GetPosition();
    const int32_t slot = GetSlot();
    const MapTemplates& templates = map->GetTemplates();
    // A slot outside the blip table gives a null image instead of a read past its end.
    UIImageStyle* slotImage =
        slot >= 0 && slot < MapTemplates::kSquadBlips ? templates.squadBlips[slot] : nullptr;
    OHI_UIOverlayLayer* memberLayer = map->GetOverlayLayer(GetZone(), kSquadLayer);
    // The waypoint can lie in another zone than the member, so its two markers get their own
    // layer.
    OHI_UIOverlayLayer* waypointLayer = map->GetOverlayLayer(GetWaypointZone(), kSquadLayer);
    auto place = [&](OHI_UIOverlayImage* marker, OHI_UIOverlayLayer* layer, float x, float y,
                     UIImageStyle* image) {
        if (marker == nullptr)
            return;
        marker->SetParent(layer);
        // The player's own markers are hidden as well as disabled.
        marker->SetEnabled(!own);
        if (own)
            marker->SetShown(false);
        marker->position = {x, y};
        marker->styleImage = image;
        // Comes after the position and image, so that the bounds are worked out from the new ones.
        marker->UpdateBounds();
        marker->id = GetId();
    };
    place(m_memberMarker.get(), memberLayer, position->x, position->y, slotImage);
    // Undoes the hiding from a time when this was the player's own entry. The other two markers
    // are not shown again here, since the waypoint orders decide that.
    if (!own && m_memberMarker != nullptr)
        m_memberMarker->SetShown(true);
    const Vector3d& waypoint = GetWaypointPosition();
    place(m_waypointMarker.get(), waypointLayer, waypoint.x, waypoint.y, slotImage);
    place(m_targetMarker.get(), waypointLayer, waypoint.x, waypoint.y, templates.dropPod);
}
