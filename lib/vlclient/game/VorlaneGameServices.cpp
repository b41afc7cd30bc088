// The game controller's services: the player's state and empire, terminals, spawn options, the cloak, the
// implant notices, the darklight view, the mission script's stop and the two music jobs; and the program's
// training-mode and file tests.
#include "vlclient/game/VorlaneGame.h"

#include "game_objects/definitions/ImplantProperties.h"
#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Building.h"
#include "game_objects/model/FlightVehicle.h"
#include "game_objects/model/GameObject.h"
#include "utils/FileBuffer.h"
#include "vlclient/frontend/ClientOptionFlags.h"
#include "vlclient/frontend/ClientOptions.h"
#include "vlclient/game/GameServices.h"
#include "vlclient/game/LocalizedTemplate.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/OfflineTraining.h"
#include "vlclient/shell/MusicManager.h"

#include <cmath>
#include <limits>

namespace {

// The client option bit of the darklight view, and the engine features the view turns off while it lasts.
constexpr uint32_t kOptionDarklightView = 0x100000;
// Both bits travel as one mask: PushViewOverride clears them in one call and PopViewOverride sets
// them in one call.
constexpr uint32_t kDarklightFeatures = 0x400 | 0x1;
constexpr const char* kDarklightLight = "darklight_vision";

// These numbers are compared with the type OnImplantActive unpacks from its value, so they must
// match the type order of the implant catalogue.
constexpr int32_t kImplantDarklightVision = 3;
constexpr int32_t kImplantSecondWind = 7;
// The flight state of a vehicle sitting in a sanctuary's hangar.
constexpr int32_t kSanctuaryVehicleState = 11;

} // namespace

// The engine feature decides first. Only when it is off is the offline training record asked, and
// a record that doesn't exist counts as no training. The record's enabled mark is read here, not
// the running mark that the mission script methods set.
bool IsTrainingMode()
{
    if (ClientOptions::Global().IsEngineFeatureEnabled(kFeatureTraining))
        return true;
    const OfflineTraining* training = OfflineTraining::Get();
    return training != nullptr && training->enabled;
}

// Answers by opening the name through a FileBuffer and testing for a data pointer. A null or empty
// name is answered with false before any file is tried.
bool FileExists(const char* name)
{
    if (name == nullptr || *name == '\0')
        return false;
    FileBuffer file{InternedName(name)};
    // The answer is taken before Release, because the data pointer says nothing about the file
    // afterwards.
    const bool exists = file.Data() != nullptr;
    file.Release();
    return exists;
}

bool VorlaneGame::PhysicsContext::IsTrainingMode()
{
    return m_game.IsTrainingMode();
}

bool VorlaneGame::IsTrainingMode()
{
    // The leading :: selects the program-wide function. Without it the name would find this method
    // again and recurse without end.
    return ::IsTrainingMode();
}

// Reads the player's own avatar, not the object under control, and gives kEmpireNone while there
// is no avatar.
int32_t VorlaneGame::GetPlayerEmpire()
{
    GameObject* avatar = GameObjectOf(m_player);
    return avatar != nullptr ? avatar->mEmpire : GameObject::kEmpireNone;
}

bool VorlaneGame::IsTerminalObject(ClientGameObject* object)
{
    GameObject* game = object != nullptr ? object->GetGameObject() : nullptr;
    if (game == nullptr)
        return false;
    // An object is a terminal when it matches one kind in this list, so a new terminal kind must
    // be added here to be recognised.
    for (GameObjectTypeId type :
         {kGameObjectTypeTerminal, kGameObjectTypeCaptureTerminal, kGameObjectTypeOrderTerminal,
          kGameObjectTypeMedicalTerminal, kGameObjectTypeMainTerminal, kGameObjectTypeVehicleTerminal,
          kGameObjectTypeCertificationTerminal})
        if (game->IsKindOf(type))
            return true;
    return false;
}

bool VorlaneGame::IsSpawnOptionAvailable(int32_t option)
{
    // The range keeps the shift below within the 32 bits of the mask; shifting by 32 or by a
    // negative count is undefined.
    if (option < 0 || option >= 32)
        return false;
    GameObject* controlled = GameObjectOf(m_current);
    auto* avatar = controlled != nullptr && controlled->IsKindOf(kGameObjectTypeAvatar)
                       ? static_cast<Avatar*>(controlled)
                       : nullptr;
    // Training and offline play open every option in range, before the armor rule and the mask are
    // looked at.
    if (avatar != nullptr && (avatar->IsTraining() || m_offline))
        return true;
    // Heavy armor rules out options 1 and 2 during a respawn wait, even when their mask bits are
    // set.
    if ((option == 1 || option == 2) && m_waitingRespawn && avatar != nullptr &&
        avatar->GetArmorType() == Avatar::kArmorHeavy)
        return false;
    return (m_respawnChoices.availableMask & (1u << option)) != 0;
}

void VorlaneGame::SetSpawnOption(int32_t option, bool usable)
{
    if (option < 0 || option >= 32)
        return;
    // Each option owns one bit. With mask 0x6, making option 1 unusable clears 0x2 and leaves 0x4;
    // the other options keep their state.
    if (usable)
        m_respawnChoices.availableMask |= 1u << option;
    else
        m_respawnChoices.availableMask &= ~(1u << option);
}

void VorlaneGame::DeleteLocalObject(GameObject* object)
{
    if (object != nullptr && m_objectManager != nullptr)
        m_objectManager->RemoveObject(object, true);
}

// The result says whether an avatar is under control, not whether a cloak was dropped: an
// uncloaked avatar also gives true.
bool VorlaneGame::DropCloak()
{
    GameObject* controlled = GameObjectOf(m_current);
    if (controlled == nullptr || !controlled->IsKindOf(kGameObjectTypeAvatar))
        return false;
    if (controlled->IsCloaking())
        controlled->StopCloaking();
    return true;
}

void VorlaneGame::OnImplantActive(ClientGameObject* avatar, int32_t value)
{
    if (avatar == nullptr)
        return;
    // The low bit is the on/off state and the rest is the implant type. A value of 7 is type 3
    // switched on, 6 is type 3 switched off, and 15 is type 7 switched on.
    const bool active = (value & 1) != 0;
    const int32_t type = value >> 1;
    // A type outside the implant catalogue plays and keeps nothing.
    if (type < 0 || type >= kImplantTypeCount)
        return;
    // The cast gives null for a client object that isn't a ClientAvatar; flags, sounds and the
    // darklight view are then skipped.
    auto* soldier = dynamic_cast<ClientAvatar*>(avatar);
    if (soldier != nullptr) {
        soldier->SetImplantFlag(type, active);
        soldier->PlayImplantSounds(type, active);
    }
    if (type == kImplantDarklightVision && soldier != nullptr &&
        (avatar->GetClientFlags() & ClientGameObject::kClientControlled) != 0) {
        // The player's own darklight vision switches the view's lighting and shows cloaked soldiers near.
        if (active)
            soldier->BeginDarklightView();
        else
            soldier->EndDarklightView();
    }
    // The chat notice is for the player's own second wind only, and only when it starts.
    if (type != kImplantSecondWind || !active ||
        (avatar->GetClientFlags() & ClientGameObject::kClientControlled) == 0)
        return;
    HUD* hud = m_parts.GetHud();
    VorlaneStringMap* strings = m_parts.GetStringMap();
    const ImplantProperties* implant = m_objectManager != nullptr
                                           ? m_objectManager->GetImplantProperties(GetImplantNameByType(type))
                                           : nullptr;
    if (hud == nullptr || strings == nullptr || implant == nullptr)
        return;
    // The template takes a whole number, so the effect value is rounded to the nearest one: 24.6
    // is shown as 25.
    const int32_t amount = static_cast<int32_t>(std::lround(implant->GetEffectData(0)));
    hud->PrintToChat(FillLocalizedTemplate(*strings, "@ImplantSecondWind", {amount}, kLongMessageTextUnits));
}

// The darklight option bit doubles as the mark that the override is in place. A second push
// returns early; otherwise it would save the darklight lighting as the view to go back to.
void VorlaneGame::PushViewOverride()
{
    ClientOptions& options = ClientOptions::Global();
    if (options.IsEngineFeatureEnabled(kOptionDarklightView))
        return;
    // Must be read before the next line replaces the light definition, since PopViewOverride
    // restores from this copy.
    m_savedView = m_parts.GetLightDefinition();
    m_parts.SetLightDefinition(kDarklightLight);
    options.ClearEngineFeature(kDarklightFeatures);
    options.SetEngineFeature(kOptionDarklightView);
}

// Undoes PushViewOverride, and does nothing unless the option bit shows that a push came before.
void VorlaneGame::PopViewOverride()
{
    ClientOptions& options = ClientOptions::Global();
    if (!options.IsEngineFeatureEnabled(kOptionDarklightView))
        return;
    options.ClearEngineFeature(kOptionDarklightView);
    options.SetEngineFeature(kDarklightFeatures);
    m_parts.SetLightDefinition(m_savedView);
}

void VorlaneGame::StartMissionScript(const std::string& file, UIPage* page)
{
    if (MissionScript* script = m_parts.GetMissionScript()) {
        script->Start(file);
        if (page != nullptr)
            script->BindPage(page);
    }
    // Create is used because the record may not exist yet; StopMissionScript uses Get and so never
    // makes one.
    OfflineTraining::Create()->running = true;
}

void VorlaneGame::StopMissionScript()
{
    if (MissionScript* script = m_parts.GetMissionScript(); script != nullptr && script->IsRunning())
        script->Reset();
    if (OfflineTraining* training = OfflineTraining::Get())
        training->running = false;
}

// Two situations count as sanctuary: riding a flight vehicle in the hangar state, or being indoors
// in a service building flagged as inside a neutral sphere. Without an avatar the answer is false,
// and it is still passed to the music.
void VorlaneGame::UpdateSanctuaryMusic()
{
    bool sanctuary = false;
    if (GameObject* avatar = GameObjectOf(m_player)) {
        GameObject* parent = avatar->mParent;
        if (parent != nullptr && parent->IsKindOf(kGameObjectTypeFlightVehicle) &&
            static_cast<FlightVehicle*>(parent)->GetFlightState() == kSanctuaryVehicleState)
            sanctuary = true;
        else if (!m_player->IsOutside() && m_serviceBuilding != nullptr &&
                 (m_serviceBuilding->mFlags & GameObject::kFlagInsideNeutralSoi) != 0)
            sanctuary = true;
    }
    // The home track's orbital-platform variant is the sanctuary music.
    if (MusicManager* music = m_parts.GetMusic())
        music->SetOrbitalPlatform(sanctuary);
}

// Finds the nearest owned building whose radius covers the player, keeps it in m_soiBuilding and
// gives the music its empire and alert state. Without an avatar or object manager both stay as
// they were.
void VorlaneGame::UpdateSoiMusic()
{
    GameObject* avatar = GameObjectOf(m_player);
    if (avatar == nullptr || m_objectManager == nullptr)
        return;
    const MessageVector p = avatar->GetPosition();
    Building* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    for (GameObject* object : m_objectManager->GetObjectListOfType(kGameObjectTypeBuilding)) {
        auto* building = static_cast<Building*>(object);
        const int32_t kind = building->GetBuildingType();
        // Only building types 1 to 5 that belong to an empire can claim the player.
        if (kind < 1 || kind > 5 || building->mEmpire == GameObject::kEmpireNone)
            continue;
        const MessageVector b = building->GetPosition();
        const float dx = b.x - p.x, dy = b.y - p.y;
        // Squared and flat: height is ignored and no root is needed. Offsets of 30 and 40 give
        // 2500, which a radius of 50 still covers.
        const float distance = dx * dx + dy * dy;
        const float radius = building->GetSoiRadius();
        if (distance <= radius * radius && distance < nearestDistance) {
            nearest = building;
            nearestDistance = distance;
        }
    }
    // Stored before the music test, so the building is tracked even without a music manager, and
    // becomes null once the player leaves every radius.
    m_soiBuilding = nearest;
    MusicManager* music = m_parts.GetMusic();
    if (music == nullptr)
        return;
    if (nearest == nullptr) {
        music->SetSoi(GameObject::kEmpireNone, false);
        return;
    }
    const bool alert =
        nearest->IsBuildingHacked() || nearest->GetPowerState() != 0 || nearest->GetResourceState() == 1;
    music->SetSoi(nearest->mEmpire, alert);
}
