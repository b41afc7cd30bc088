// The object and avatar actions.
#include "vlclient/scripting/ObjectEvents.h"

#include "game_objects/definitions/CertificationSet.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/SimpleObjectStates.h"
#include "utils/CommandParser.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/MissionScriptHost.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <cmath>
#include <sstream>

namespace {

constexpr uint16_t kObjectEventsPlayerGuid = static_cast<uint16_t>(MissionScript::kOfflineAvatarId);
// A quarter turn back about a model's length (its y axis, along which a carried item points): its left
// side, its x axis, comes up.
constexpr int32_t kObjectEventsOnRightSide = 16384 - 4096;

// Runs one console line given as its words: no word is parsed again, so names with blanks or quotes stay
// one argument.
void DispatchObjectLine(std::vector<std::string> words)
{
    if (CommandParser* parser = CommandParser::Global())
        parser->Dispatch(words);
}

// The nearest whole number, halves to the even neighbour, as text.
std::string ObjectLineWholeNumber(float value)
{
    const double rounded = std::nearbyint(static_cast<double>(value));
    if (!std::isfinite(rounded) || std::fabs(rounded) > 2.0e9)
        return "0";
    return std::to_string(static_cast<int64_t>(rounded));
}

GameObject* ObjectOfGuid(int32_t guid)
{
    GameObjectManager* objects = MissionScript::Instance()->GetHost().GetObjectManager();
    return objects != nullptr ? objects->GetObject(static_cast<uint16_t>(guid)) : nullptr;
}

// The player's empire; -1 without a player.
int32_t PlayerEmpireOfScript()
{
    const GameObject* player = MissionScript::Instance()->GetPlayer();
    return player != nullptr ? player->mEmpire : GameObject::kEmpireNone;
}

// The empire opposed to the player in the training: TR against VS, VS against the others; empty without a
// player.
std::string OpposedEmpireTag()
{
    if (MissionScript::Instance()->GetPlayer() == nullptr)
        return std::string();
    return PlayerEmpireOfScript() == GameObject::kEmpireVS ? "TR" : "VS";
}

// The placement of a created object: x and y as given, 1.0 above the ground found under the position, from
// where its physics lets it settle. Returns the ground's height.
float ObjectGroundPlacement(const Vector3d& position, std::string& x, std::string& y, std::string& z)
{
    const float ground = MissionScript::Instance()->GetHost().GroundHeightAt(position);
    x = ObjectLineWholeNumber(position.x);
    y = ObjectLineWholeNumber(position.y);
    z = ObjectLineWholeNumber(ground + 1.0f);
    return ground;
}

// The new object shows to the player: detected by the player's soldier, for as long as it lives.
void ShowObjectToPlayer(GameObject* object)
{
    if (object != nullptr)
        object->SetDetected(kObjectEventsPlayerGuid, static_cast<float>(GOS_IsDetected::kUnlimited));
}

std::string ObjectEventGuidText(int32_t guid)
{
    return std::to_string(static_cast<uint32_t>(guid));
}

std::string ObjectEventPositionText(const Vector3d& position)
{
    std::ostringstream text;
    text << " Position: (" << position.x << ", " << position.y << ", " << position.z << ")";
    return text.str();
}

} // namespace

bool CreateObjectEvent::Update()
{
    std::string x, y, z;
    const float ground = ObjectGroundPlacement(position, x, y, z);
    DispatchObjectLine({"ic_create", className, x, y, z, std::to_string(guid), std::to_string(quantity)});
    // The new object joins the player's empire; without a player it keeps none.
    if (MissionScript::Instance()->GetPlayer() != nullptr) {
        const int32_t empire = PlayerEmpireOfScript();
        const char* tag = empire == GameObject::kEmpireVS   ? "VS"
                          : empire == GameObject::kEmpireTR ? "TR"
                                                            : "NC";
        DispatchObjectLine({"ic_setempire", std::to_string(guid), tag});
    }
    GameObject* object = ObjectOfGuid(guid);
    // An item has no physics to bring it down from the lift: it is laid on the ground, where the player
    // looks for it and picks it up. A hand weapon lies on its right side, as a gun put down rests: standing
    // on its grip, as it is held, it would sink its grip and stock into the ground and show the player only
    // a sliver to aim at.
    if (object != nullptr && object->IsKindOf(kGameObjectTypeInventoryObject))
        object->SetPosition({object->mPosition.x, object->mPosition.y, ground});
    if (object != nullptr && object->IsKindOf(kGameObjectTypeWeapon))
        object->SetOrientation({0, kObjectEventsOnRightSide, object->mOrientation.z});
    // A scripted "ams" (in that spelling) starts deploying at once, with no message.
    if (className == "ams" && object != nullptr && object->mClientObject != nullptr)
        if (auto* vehicle = dynamic_cast<ClientVehicle*>(object->mClientObject))
            vehicle->SetDeployState(ClientVehicle::kDeployStateDeploying, false, false);
    if (object != nullptr && object->IsKindOf(kGameObjectTypeVehicle))
        ShowObjectToPlayer(object);
    return false;
}

std::string CreateObjectEvent::Describe()
{
    std::ostringstream text;
    text << GetName().Text() << " Object Name: " << className << ObjectEventPositionText(position)
         << " GUID: " << ObjectEventGuidText(guid) << " Quantity: " << quantity;
    return text.str();
}

bool CreateAvatarEvent::Update()
{
    std::string x, y, z;
    ObjectGroundPlacement(position, x, y, z);
    const std::string id = std::to_string(guid);
    DispatchObjectLine({"ic_create", "avatar_bot", x, y, z, id});
    // The enemy is named once, by the player's empire at the time.
    if (empireTag == "EN") {
        const std::string opposed = OpposedEmpireTag();
        if (!opposed.empty())
            empireTag = opposed;
    }
    if (empireTag != "EN")
        DispatchObjectLine({"ic_setempire", id, empireTag});
    DispatchObjectLine({"ic_setgender", id, gender});
    DispatchObjectLine({"ic_setarmortype", id, armorType});
    DispatchObjectLine({"ic_setface", id, std::to_string(faceId)});
    DispatchObjectLine({"ic_setname", id, avatarName});
    ShowObjectToPlayer(ObjectOfGuid(guid));
    return false;
}

std::string CreateAvatarEvent::Describe()
{
    std::ostringstream text;
    text << GetName().Text() << " Avatar Name: " << avatarName << ObjectEventPositionText(position)
         << " GUID: " << ObjectEventGuidText(guid) << " Empire: " << empireTag << " Gender: " << gender
         << " Armor Type: " << armorType << " Face ID: " << faceId;
    return text.str();
}

bool SetAvatarArmorEvent::Update()
{
    DispatchObjectLine({"ic_setarmortype", std::to_string(guid), armorType});
    return false;
}

std::string SetAvatarArmorEvent::Describe()
{
    return std::string(GetName().Text()) + " GUID: " + ObjectEventGuidText(guid) +
           " Armor Type: " + armorType;
}

bool SetAvatarNameEvent::Update()
{
    DispatchObjectLine({"ic_setname", std::to_string(guid), avatarName});
    return false;
}

std::string SetAvatarNameEvent::Describe()
{
    return std::string(GetName().Text()) + " GUID: " + ObjectEventGuidText(guid) +
           " Avatar Name: " + avatarName;
}

bool SetEmpireEvent::Update()
{
    std::string tag = empireTag;
    if (tag == "EN")
        tag = OpposedEmpireTag();
    if (!tag.empty())
        DispatchObjectLine({"ic_setempire", std::to_string(guid), tag});
    return false;
}

std::string SetEmpireEvent::Describe()
{
    return std::string(GetName().Text()) + " GUID: " + ObjectEventGuidText(guid);
}

bool SetOrientationEvent::Update()
{
    if (GameObject* object = ObjectOfGuid(guid))
        object->SetOrientation(EulerAngles16{object->mOrientation.x, object->mOrientation.y, angle});
    return false;
}

std::string SetOrientationEvent::Describe()
{
    return std::string(GetName().Text()) + " GUID: " + ObjectEventGuidText(guid);
}

bool SetPositionEvent::Update()
{
    GameObject* object = ObjectOfGuid(guid);
    if (object != nullptr && (empireFilter == -1 || empireFilter == object->mEmpire))
        object->SetPosition(position);
    return false;
}

std::string SetPositionEvent::Describe()
{
    return std::string(GetName().Text()) + " GUID: " + ObjectEventGuidText(guid);
}

bool DestroyObjectEvent::Update()
{
    GameObject* object = ObjectOfGuid(guid);
    if (object != nullptr && object->mClientObject != nullptr)
        object->SetHealth(0.0f);
    return false;
}

bool AddCertificationEvent::Update()
{
    GameObject* player = MissionScript::Instance()->GetPlayer();
    if (player == nullptr || !player->IsKindOf(kGameObjectTypeAvatar))
        return waitOnly; // a wait goes on until there is a player; an addition has no one to go to
    auto* avatar = static_cast<Avatar*>(player);
    const InternedName name(certificationName.c_str());
    if (!waitOnly) {
        if (name != InternedName("None"))
            avatar->AddCertification(name);
        return false;
    }
    if (name == InternedName("None"))
        return false;
    const CertificationSet* held = avatar->GetCertifications();
    return held == nullptr || !held->Contains(name);
}
