// The terminal's looks and sounds: the ambient glow through the facility's power and hack changes, the
// silo's resupply glow and alert loop, and the observation of its building and its user.
#include "vlclient/vehicles/ClientTerminal.h"

#include "game_objects/definitions/ClientTerminalProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/MapObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/shell/Audio.h"

namespace {

// The mesh state's own keyed set.
constexpr int32_t kChannel = 9;
// Fade times for FadeKey; the ambient glow comes on five times as fast as it goes out.
constexpr float kGlowInSeconds = 0.1f;
constexpr float kGlowOutSeconds = 0.5f;
constexpr float kResupplySeconds = 1.0f;
// Compared with GetPowerState, while the next constant, also 1, is compared with GetResourceState;
// the two are not interchangeable.
constexpr int32_t kPowerOffline = 1;
constexpr int32_t kResourcesCritical = 1;
constexpr int32_t kPlayOnce = 1;
constexpr int32_t kSoundPriority = 1000;
// The building's deletion is observed too, so that the terminal never holds on to a deleted building.
constexpr int32_t kBuildingEvents[] = {kEventBuildingPowerStateChanged, kEventBuildingResourceStateChanged,
                                       kEventBuildingHackChanged, kEventObjectDeleted};

AudioVector ToAudio(const Vector3d& v)
{
    return AudioVector{v.x, v.y, v.z};
}

} // namespace

ClientGameObject* ClientTerminal::Make(GameObject* generic, ClientGameObjectProperties* record)
{
    return new ClientTerminal(generic, record);
}

ClientTerminal::ClientTerminal(GameObject* generic, ClientGameObjectProperties* record)
    : ClientMapObject(generic, record)
{
}

ClientTerminal::~ClientTerminal()
{
    // The observations of the building and the user end with the observer itself.
    if ((m_terminalFlags & kFlagAlertLoop) != 0)
        StopAlertLoop();
}

const ClientTerminalProperties* ClientTerminal::GetTerminalDefinition() const
{
    // Null when there is no record or it is of another kind, so callers test the result before
    // they read a sound from it.
    return dynamic_cast<const ClientTerminalProperties*>(GetProperties());
}

bool ClientTerminal::IsOperational() const
{
    const GameObject* generic = const_cast<ClientTerminal*>(this)->GetGameObject();
    // An object of an indestructible kind counts as working whatever IsDestroyed says; without a
    // generic object the terminal does not work.
    return generic != nullptr && !(generic->IsDestructible() && generic->IsDestroyed());
}

Building* ClientTerminal::GetParentBuilding() const
{
    GameObject* generic = const_cast<ClientTerminal*>(this)->GetGameObject();
    GameObject* parent = generic != nullptr ? generic->mParent : nullptr;
    // The kind test comes first because the static cast itself checks nothing.
    return parent != nullptr && parent->IsKindOf(kGameObjectTypeBuilding) ? static_cast<Building*>(parent)
                                                                          : nullptr;
}

bool ClientTerminal::NamesSound(InternedName name)
{
    return name.Text()[0] != '\0' && !(name == InternedName("null"));
}

bool ClientTerminal::Initialize()
{
    if (!ClientMapObject::Initialize())
        return false;
    // This must come first: the two steps after it work on plain pointers to the items made here.
    // Building the catalogue again deletes those items, so the per-empire lists must then be
    // sorted anew.
    BuildCatalogue();
    ItemList items;
    for (const std::unique_ptr<CatalogueItem>& item : m_catalogue)
        items.push_back(item.get());
    ResolveItemCertifications(items);
    SortItemsByEmpire();
    return true;
}

void ClientTerminal::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientMapObject::NotifyObjectChanged(event);
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    // A deletion is matched by identity alone and ends here, so it never reaches the glow or alert
    // code.
    if (event.id == kEventObjectDeleted) {
        if (event.object != nullptr && event.object == m_observedUser)
            SetUser(nullptr);
        // Forgotten here, so that a later change of parent does not try to stop observing a
        // building that is gone.
        if (event.object != nullptr && event.object == m_observedBuilding)
            m_observedBuilding = nullptr;
        return;
    }
    if (event.object == generic) {
        // The event id is what vouches for the cast to ParentChangeEvent.
        if (event.id == kEventParentChanged)
            OnParentChanged(static_cast<const ParentChangeEvent&>(event).newParent);
        else if (event.id == kEventAutoRepairInactiveChanged)
            MarkOrRefresh();
        return;
    }
    // The building must be both the observed one and the present parent. OnParentChanged keeps the
    // old observation when the terminal leaves for no building, and this test drops the events
    // that still arrive from there.
    if (event.object != nullptr && event.object == m_observedBuilding && event.object == generic->mParent)
        OnBuildingEvent(event);
}

void ClientTerminal::OnParentChanged(GameObject* newParent)
{
    if (newParent == nullptr || !newParent->IsKindOf(kGameObjectTypeBuilding))
        return;
    GameObjectManager* manager = GetGameObject()->mManager;
    // The same building announced again adds no second set of observations, but the glow is still
    // brought up to date below.
    if (manager != nullptr && newParent != m_observedBuilding) {
        for (int32_t id : kBuildingEvents) {
            // The old building is given up id by id as the new one is taken on; for the first
            // building there is nothing to give up.
            if (m_observedBuilding != nullptr)
                manager->StopObservingObject(this, m_observedBuilding, id);
            manager->StartObservingObject(this, newParent, id);
        }
        m_observedBuilding = newParent;
    }
    MarkOrRefresh();
}

void ClientTerminal::OnBuildingEvent(const GameObjectEvent& event)
{
    switch (event.id) {
    case kEventBuildingHackChanged:
    case kEventBuildingPowerStateChanged:
        MarkOrRefresh();
        break;
    case kEventBuildingResourceStateChanged: {
        GameObject* generic = GetGameObject();
        Building* building = GetParentBuilding();
        // Of the objects that share this class only a resource silo has the alert, and only inside
        // a building.
        if (!generic->IsKindOf(kGameObjectTypeResourceSilo) || building == nullptr)
            break;
        const ClientTerminalProperties* definition = GetTerminalDefinition();
        // No sound starts here. The flag makes WantsUpdate answer yes, and UpdateLoopingSounds
        // starts the voice when it finds the flag set. Any other resource state, or a definition
        // without a usable sound, ends a running alert.
        if (building->GetResourceState() == kResourcesCritical && definition != nullptr &&
            NamesSound(definition->sound_active.name)) {
            m_terminalFlags |= kFlagAlertLoop;
            if (ClientGameObjectManager* manager = ClientObjectHost::Get().GetObjectManager())
                manager->RegisterUpdate(*this);
        } else if ((m_terminalFlags & kFlagAlertLoop) != 0) {
            StopAlertLoop();
        }
        break;
    }
    default:
        break;
    }
}

void ClientTerminal::MarkOrRefresh()
{
    // While a working terminal's building is hacked, only the mark is set and the glow is left
    // alone. The first call after the hack reaches RefreshAmbient, which sees the mark and fades
    // the glow in again. A destroyed terminal goes straight to the refresh, so its glow can go out
    // even during a hack.
    Building* building = GetParentBuilding();
    if (IsOperational() && building != nullptr && building->IsBuildingHacked())
        m_terminalFlags |= kFlagHackedDuringGlow;
    else
        RefreshAmbient();
}

void ClientTerminal::RefreshAmbient()
{
    GameObject* generic = GetGameObject();
    if (generic == nullptr)
        return;
    Building* building = GetParentBuilding();
    // A terminal outside a building counts as powered.
    const bool powered = building == nullptr || building->GetPowerState() != kPowerOffline;
    if (IsOperational() && powered && !generic->mAutoRepairInactive) {
        // Flags of 0x1 mean the glow is already on, so no second fade starts. With 0x5 the hack
        // mark is set too: the fade runs again and the flags return to 0x1.
        if ((m_terminalFlags & kFlagAmbientGlow) != 0 && (m_terminalFlags & kFlagHackedDuringGlow) == 0)
            return;
        m_terminalFlags = (m_terminalFlags | kFlagAmbientGlow) & ~kFlagHackedDuringGlow;
        FadeKey("ambient", true, kGlowInSeconds);
    } else if ((m_terminalFlags & (kFlagAmbientGlow | kFlagHackedDuringGlow)) != 0) {
        // Only these two bits fall: 0xD becomes 0x8, so a running alert loop is not disturbed.
        m_terminalFlags &= ~(kFlagAmbientGlow | kFlagHackedDuringGlow);
        FadeKey("ambient", false, kGlowOutSeconds);
    }
}

void ClientTerminal::FadeKey(const char* key, bool fadeIn, float seconds)
{
    EngineHandle* meshState = GetEngineMeshState();
    if (meshState == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // Both directions use the same channel, so a fade out acts on the key that the fade in set
    // there.
    if (fadeIn)
        engine.FadeInKey(meshState, InternedName(key), seconds, kChannel);
    else
        engine.FadeOutKey(meshState, InternedName(key), seconds, kChannel);
}

void ClientTerminal::SetTransferEffect(bool on)
{
    if (on)
        StartResupply();
    else
        StopResupply();
}

void ClientTerminal::StartResupply()
{
    GameObject* generic = GetGameObject();
    // A start during a running glow is ignored, so repeated calls do not begin the fade anew.
    if (generic == nullptr || !generic->IsKindOf(kGameObjectTypeResourceSilo) ||
        (m_terminalFlags & kFlagResupplyGlow) != 0)
        return;
    m_terminalFlags |= kFlagResupplyGlow;
    FadeKey("resupply", true, kResupplySeconds);
}

void ClientTerminal::StopResupply()
{
    GameObject* generic = GetGameObject();
    // Without the flag there is no glow to end, so a stop that follows no start does nothing.
    if (generic == nullptr || !generic->IsKindOf(kGameObjectTypeResourceSilo) ||
        (m_terminalFlags & kFlagResupplyGlow) == 0)
        return;
    m_terminalFlags &= ~kFlagResupplyGlow;
    FadeKey("resupply", false, kResupplySeconds);
}

bool ClientTerminal::WantsUpdate()
{
    return (m_terminalFlags & kFlagAlertLoop) != 0 || ClientMapObject::WantsUpdate();
}

void ClientTerminal::StopAlertLoop()
{
    // Zero stands for no voice: the alert can be on with nothing playing, for instance when the
    // listener is out of range.
    if (m_alertVoice != 0) {
        if (Audio* audio = ClientObjectHost::Get().GetAudio())
            audio->Stop3D(m_alertVoice);
    }
    m_alertVoice = 0;
    m_terminalFlags &= ~kFlagAlertLoop;
    // The flag is already down here, so WantsUpdate no longer asks for updates on the loop's
    // account.
    UnregisterUpdate();
}

void ClientTerminal::UpdateLoopingSounds()
{
    ClientMapObject::UpdateLoopingSounds();
    const ClientTerminalProperties* definition = GetTerminalDefinition();
    if ((m_terminalFlags & kFlagAlertLoop) == 0 || definition == nullptr)
        return;
    ClientObjectHost& host = ClientObjectHost::Get();
    Audio* audio = host.GetAudio();
    if (audio == nullptr)
        return;
    const SoundRecord& sound = definition->sound_active;
    Vector3d centre;
    GetCenterPoint(centre);
    // The listener frame keeps distances, so its length is the distance to the listener.
    const AudioVector local = audio->ToListenerFrame(ToAudio(centre));
    const float distanceSquared = local.x * local.x + local.y * local.y + local.z * local.z;
    // Squares are compared, which saves a root. A listener frame position of (3, 4, 0) gives 25;
    // with a range of 5 that is not greater than 25, so the edge of the range still plays.
    if (distanceSquared > sound.range * sound.range) {
        if (m_alertVoice != 0)
            audio->Stop3D(m_alertVoice);
        // Only the voice goes, not the alert flag, so the sound starts again once the listener is
        // back in range.
        m_alertVoice = 0;
    } else if (m_alertVoice == 0 || audio->Is3DFinished(m_alertVoice)) {
        // The voice plays once and is started anew when found finished; that is what makes the
        // loop. With sound disabled the handle stays 0, so each later call in range comes back
        // here and tries again.
        m_alertVoice = host.IsSoundDisabled() ? 0
                                              : audio->Play3D(sound.name, kPlayOnce, ToAudio(centre),
                                                              sound.range, sound.volume, kSoundPriority);
    } else {
        // A voice still playing is only moved, so that it follows the terminal's centre.
        audio->Update3D(m_alertVoice, ToAudio(centre));
    }
}

void ClientTerminal::OnActivated(EngineHandle* /*meshState*/)
{
}

void ClientTerminal::OnDeactivated(EngineHandle* meshState)
{
    if (meshState != nullptr)
        ClientObjectHost::Get().GetEngine().RemoveMeshStateSurfaceEffect(meshState, kChannel, nullptr);
}

void ClientTerminal::SetUser(ClientGameObject* user)
{
    // Stores the pointer without observing the object; a kind that needs the user dropped on
    // deletion goes through ObserveUser instead.
    m_user = user;
}

void ClientTerminal::ObserveUser(ClientGameObject* user)
{
    GameObject* generic = GetGameObject();
    GameObjectManager* manager = generic != nullptr ? generic->mManager : nullptr;
    GameObject* next = user != nullptr ? user->GetGameObject() : nullptr;
    // The generic object is what is observed, since deletion events name that one. Setting the
    // same user again changes no observation, and a null user only ends the old one.
    if (manager != nullptr && next != m_observedUser) {
        if (m_observedUser != nullptr)
            manager->StopObservingObject(this, m_observedUser, kEventObjectDeleted);
        if (next != nullptr)
            manager->StartObservingObject(this, next, kEventObjectDeleted);
        m_observedUser = next;
    }
    // Set even when the observation did not change, because the client object is kept apart from
    // the generic one.
    m_user = user;
}

Avatar* ClientTerminal::AvatarOf(ClientGameObject* user)
{
    GameObject* generic = user != nullptr ? user->GetGameObject() : nullptr;
    return generic != nullptr && generic->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(generic)
                                                                          : nullptr;
}
