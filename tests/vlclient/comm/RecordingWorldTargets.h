// Recording stand-ins for the parts of the client that the network clients hand messages and events to: each
// call becomes one line, "Name args", in the order made.
#pragma once

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "messages/ActionMessages.h"
#include "messages/AttachmentMessages.h"
#include "messages/AttributeMessages.h"
#include "messages/AvatarStateMessages.h"
#include "messages/CharacterMessages.h"
#include "messages/CharacterStatusMessages.h"
#include "messages/ChatMessages.h"
#include "messages/CombatReportMessages.h"
#include "messages/DamageReportMessages.h"
#include "messages/DropPodMessages.h"
#include "messages/EnvironmentMessages.h"
#include "messages/FriendsResponseMessage.h"
#include "messages/GameMessage.h"
#include "messages/HitMessages.h"
#include "messages/InventoryMessages.h"
#include "messages/ItemUseMessages.h"
#include "messages/LoginMessages.h"
#include "messages/MapOverlayMessages.h"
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
#include "testkit/net/RecordingCommFrontEnd.h"
#include "testkit/vlclient/StillClientObject.h"
#include "testkit/vlclient/StubHUD.h"
#include "testkit/vlclient/StubVorlaneGame.h"
#include "vlclient/comm/WorldMessageTargets.h"
#include "vlclient/game/ClientZoneDataManager.h"
#include "vlclient/hud/PlayerStatistics.h"
#include "vlclient/map/BattlePlanManager.h"
#include "vlclient/map/HUDOverheadMap.h"
#include "vlclient/map/WeatherOverlay.h"
#include "vlclient/objects/AvatarRole.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/social/FriendsList.h"
#include "vlclient/social/HUDPlayerPane.h"
#include "vlclient/social/OutfitManager.h"
#include "vlclient/social/SquadManager.h"
#include "vlclient/terminals/CommandUplink.h"
#include "vlclient/terminals/HUDCSManagement.h"
#include "vlclient/terminals/HUDTrade.h"
#include "vlengine/WeatherManager.h"

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vlcommtest {

// The trace shared by every stand-in of one test.
struct CallTrace {
    std::vector<std::string> calls;
    // The bytes of the last message handed over whole, to check it is the record that was dispatched.
    std::vector<uint8_t> lastMessage;
    // Holds what IsValid() answered for the message in lastMessage. It is false until a first
    // message arrives, and a call recorded through plain Add leaves both fields as they were, so
    // they can belong to an earlier line than the last one in calls.
    bool lastValid = false;
    // Run after each call is written down (a handler that acts back on the client).
    std::function<void(const std::string&)> onCall;

    void Add(std::string line)
    {
        // The line is moved into the list, which leaves the parameter unspecified; this is why the
        // callback below is given the stored string and not the parameter.
        calls.push_back(std::move(line));
        if (onCall)
            onCall(calls.back());
    }
    // Records a message by its type number and keeps its content aside: a name "hud.X" and a
    // message of type 7 give the line "hud.X 7". The bytes and validity are taken before Add, so
    // an onCall handler already sees those of the message it is being told about.
    void AddMessage(const char* name, GameMessage& message)
    {
        // Copies the record, so a test can compare it after the dispatched message has been reused
        // or destroyed. Each message replaces the one before; a test that needs several must pick
        // them up in onCall.
        lastMessage.assign(message.GetBytes(), message.GetBytes() + message.GetByteLength());
        lastValid = message.IsValid();
        Add(std::string(name) + " " + std::to_string(message.GetType()));
    }
};

// Joins the values with commas and no spaces: Args({3, -1, true}) gives "3,-1,1", and an empty
// list gives an empty string. Taking long long lets bools, bytes and 32-bit values share one list,
// with bools shown as 0 or 1 and unsigned 32-bit values kept positive.
inline std::string Args(std::initializer_list<long long> values)
{
    std::string text;
    // to_string returns at least one character, so text is empty just before the first value and
    // the comma goes only between values.
    for (long long value : values)
        text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}

// A float as the trace shows it: "%g".
inline std::string Num(double value)
{
    // "%g" writes at most six significant digits, so the longest result, such as "-1.79769e+308",
    // fits easily. Expected lines must use the same rounding: 0.1f shows as "0.1" and 1234567 as
    // "1.23457e+06", and values that differ only beyond the sixth digit look alike.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Turns each UTF-16 unit into one char, which leaves ASCII text unchanged but keeps only the low
// eight bits of anything else: U+0141 becomes "A" (0x41). Tests that compare names through the
// trace should stay with ASCII.
inline std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// A client object over a game object (or none): the kinds it answers and the tool it holds are the test's;
// what the world client sets on it is written down under its label.
class RecordingClientObject final : public testkit::StillClientObject, public AvatarRole {
public:
    // The trace is kept by reference and must outlive this object. The label becomes the prefix of
    // its lines, which tells several client objects in one trace apart. With kinds left out, the
    // object answers to kind 0 only and is no avatar.
    RecordingClientObject(CallTrace& trace, std::string label, GameObject* object,
                          std::set<int32_t> kinds = {})
        : testkit::StillClientObject(object), m_trace(trace), m_label(std::move(label)),
          m_kinds(std::move(kinds))
    {
    }

    // Kind 0 matches whatever set the test gave; any other kind must be in that set.
    bool IsKindOf(int32_t kind) override { return kind == 0 || m_kinds.count(kind) != 0; }
    // Null until the test sets heldWeapon, and asking for it writes no line.
    ClientGameObject* GetHeldWeapon() override { return heldWeapon; }

    void SetOpacity(int32_t alpha, int32_t a, int32_t b, int32_t c, bool force) override
    {
        Add("SetOpacity " + Args({alpha, a, b, c, force}));
    }
    void SetTrainingMode(int32_t mode) override { Add("SetTrainingMode " + Args({mode})); }
    // A null object is written as guid -1, so a call without an object still gives a readable
    // line, for example "avatar.QueueFirstTimeEvent -1,name" for the label "avatar".
    void QueueFirstTimeEvent(GameObject* object, InternedName event) override
    {
        Add("QueueFirstTimeEvent " + Args({object != nullptr ? object->GetGuid() : -1}) + "," + event.Text());
    }
    void AddFirstTimeEvent(InternedName event) override
    {
        Add(std::string("AddFirstTimeEvent ") + event.Text());
    }
    // The avatar part, for the objects that answer as avatars.
    AvatarRole* AsAvatar() override { return m_kinds.count(kGameObjectTypeAvatar) != 0 ? this : nullptr; }
    // This and the other empty or constant overrides here satisfy the interface without a line in
    // the trace, so a test cannot tell from the trace whether they were called.
    void Flinch() override {}
    bool IsScoped() override { return false; }
    void MarkServerHeldChange() override {}
    bool TakeServerHeldChange() override { return false; }
    // Returning false reports that there are no values; the three output references are left
    // unwritten.
    bool GetFallValues(float&, float&, float&) override { return false; }
    void DropTrackedTarget() override {}
    // Unlike its quiet neighbours, this call is written down, as are the stasis, shortcut,
    // favorites and search setters below.
    void CancelPendingAction() override { Add("CancelPendingAction"); }
    void SetStasis(bool inStasis) override { Add("SetStasis " + Args({inStasis})); }
    // The slot is the second parameter but comes last in the line: kind 2, name "a", label "b",
    // text "c" and slot 5 give "SetShortcut 2,a,b,c,5" after the label. Commas inside the strings
    // are not escaped.
    void SetShortcut(const Shortcut& shortcut, int32_t slot) override
    {
        Add("SetShortcut " + Args({shortcut.kind}) + "," + shortcut.name + "," + shortcut.label + "," +
            shortcut.text + "," + Args({slot}));
    }
    // The text arguments split the numbers, so Args is called twice and the commas between the
    // parts are added by hand. The line keeps the order of the parameters: slot, name, text,
    // codeA, codeB.
    void SetFavorites(int32_t slot, const std::u16string& name, const std::string& text, int32_t codeA,
                      int32_t codeB) override
    {
        Add("SetFavorites " + Args({slot}) + "," + Narrow(name) + "," + text + "," + Args({codeA, codeB}));
    }
    // Going through Args shows the four bytes as decimal numbers, not as characters.
    void SetSearchCriteria(const std::array<uint8_t, 4>& criteria) override
    {
        Add("SetSearchCriteria " + Args({criteria[0], criteria[1], criteria[2], criteria[3]}));
    }

    // Set by the test and not owned here.
    ClientGameObject* heldWeapon = nullptr;

private:
    // Puts the label and a dot before the call, so the label "avatar" gives
    // "avatar.CancelPendingAction".
    void Add(const std::string& call) { m_trace.Add(m_label + "." + call); }
    CallTrace& m_trace;
    std::string m_label;
    std::set<int32_t> m_kinds;
};

// Stands in for the game in two ways: lookups are answered from the public fields the test fills
// in and leave no line, while notifications are written to the trace and change none of those
// fields. The client's view of the world therefore stays as the test arranged it, whatever
// messages pass through.
class RecordingGame final : public testkit::StubVorlaneGame {
public:
    explicit RecordingGame(CallTrace& trace) : m_trace(trace) {}

    // The objects the game knows by guid, the controlled one and the player's avatar.
    std::map<uint16_t, ClientGameObject*> objects;
    // Separate from the objects map: setting this does not make the object findable by guid, so a
    // test that needs both must enter it in both places.
    ClientGameObject* controlled = nullptr;
    GameObject* player = nullptr;

    // An unknown guid gives null. Using find and not operator[] keeps a failed lookup from adding
    // an empty entry to the test's map.
    ClientGameObject* GetObjectByGuid(uint16_t guid) override
    {
        const auto found = objects.find(guid);
        return found != objects.end() ? found->second : nullptr;
    }
    ClientGameObject* GetControlledObject() override { return controlled; }
    GameObject* GetPlayerObject() override { return player; }
    // Both numbers widen to long long before printing, so 4294967295 appears as such and not as
    // -1.
    void OnPing(uint32_t a, uint32_t b) override { m_trace.Add("game.OnPing " + Args({a, b})); }
    // Speed and turn are written even when their flag is false, so the expected line needs all
    // four parts: (true, 1.5, false, 0) gives "game.OnVehicleOverride 1,1.5,0,0".
    void OnVehicleOverride(bool hasSpeed, float speed, bool hasTurn, float turn) override
    {
        m_trace.Add("game.OnVehicleOverride " + Args({hasSpeed}) + "," + Num(speed) + "," + Args({hasTurn}) +
                    "," + Num(turn));
    }
    // As with the client objects, a null object shows as -1 in the place of the guid.
    void SetAttribute(GameObject* object, int32_t attribute, int32_t value) override
    {
        m_trace.Add("game.SetAttribute " +
                    Args({object != nullptr ? object->GetGuid() : -1, attribute, value}));
    }
    // The value is passed through Narrow, so only ASCII text appears in the trace unchanged.
    void SetStringAttribute(GameObject* object, int32_t attribute, const std::u16string& value) override
    {
        m_trace.Add("game.SetStringAttribute " +
                    Args({object != nullptr ? object->GetGuid() : -1, attribute}) + "," + Narrow(value));
    }
    // The overloads share one method name, so the recorded name spells out the parameter type.
    // That shows which overload was chosen, while the number after it shows the type the message
    // itself reports.
    void OnReceive(ChatMessage& m) override { m_trace.AddMessage("game.OnReceive(ChatMessage)", m); }
    void OnReceive(TrainingZoneMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(TrainingZoneMessage)", m);
    }

    // A call without arguments is recorded as the bare name, with no trailing space; expected
    // lines must match that exactly.
    void OnWorldConnectionOpened() override { m_trace.Add("game.OnWorldConnectionOpened"); }
    // The explicit std::string is needed because a string_view cannot be joined to a string with
    // +. It also copies the characters, so the line does not depend on the caller's buffer.
    void OnWorldConnectFailed(std::string_view key) override
    {
        m_trace.Add("game.OnWorldConnectFailed " + std::string(key));
    }
    void OnWorldConnectionClosed(bool requested) override
    {
        m_trace.Add("game.OnWorldConnectionClosed " + Args({requested}));
    }
    // Only the request is recorded and no map is loaded; a test that needs the steps after loading
    // has to drive them itself. The line follows the parameter order, with the two bools as 0 or 1
    // before the checksum.
    void RequestLoadMap(const std::string& map, const std::string& zone, uint16_t number1, uint16_t number2,
                        bool request, bool option, uint32_t checksum) override
    {
        m_trace.Add("game.RequestLoadMap " + map + "," + zone + "," +
                    Args({number1, number2, request, option, checksum}));
    }
    void OnBeginZoning() override { m_trace.Add("game.OnBeginZoning"); }
    // The third argument is a byte and appears as a number, because Args widens it.
    void MountVehicle(uint16_t a, uint16_t b, uint8_t c) override
    {
        m_trace.Add("game.MountVehicle " + Args({a, b, c}));
    }
    void DismountVehicle(uint16_t a, bool b) override { m_trace.Add("game.DismountVehicle " + Args({a, b})); }
    void OnUseItem(uint16_t a, uint16_t b, uint16_t c) override
    {
        m_trace.Add("game.OnUseItem " + Args({a, b, c}));
    }
    void OnActionResultMsg(bool a, uint32_t b) override
    {
        m_trace.Add("game.OnActionResultMsg " + Args({a, b}));
    }
    void Emote(uint16_t a, int32_t b) override { m_trace.Add("game.Emote " + Args({a, b})); }
    void OnUnuseItem(uint16_t a, uint16_t b) override { m_trace.Add("game.OnUnuseItem " + Args({a, b})); }
    void AttachObjects(uint16_t a, uint16_t b, uint16_t c) override
    {
        m_trace.Add("game.AttachObjects " + Args({a, b, c}));
    }
    // Writes the guid down but leaves the player field alone, so GetPlayerObject goes on answering
    // with what the test put there. A test that wants the change to take effect sets player
    // itself, for instance from onCall.
    void SetPlayerObject(uint16_t a) override { m_trace.Add("game.SetPlayerObject " + Args({a})); }
    void MountVehicleCargo(uint16_t a, uint16_t b, uint16_t c, uint8_t d) override
    {
        m_trace.Add("game.MountVehicleCargo " + Args({a, b, c, d}));
    }
    void DismountVehicleCargo(uint16_t a, uint16_t b, bool c) override
    {
        m_trace.Add("game.DismountVehicleCargo " + Args({a, b, c}));
    }
    // The fire and ammo changes hand over a whole message, so the line carries just the type
    // number and the fields have to be checked through lastMessage.
    void ChangeFireState(ChangeFireStateMessage& m) override
    {
        m_trace.AddMessage("game.ChangeFireState", Base(m));
    }
    void ChangeFireMode(ChangeFireModeMessage& m) override
    {
        m_trace.AddMessage("game.ChangeFireMode", Base(m));
    }
    void ChangeAmmo(ChangeAmmoTypeMessage& m) override { m_trace.AddMessage("game.ChangeAmmo", Base(m)); }
    // The overloads from here on follow one pattern: the type in the name, the message's type
    // number after it, and the bytes and validity left in the trace. An overload added later
    // should keep to it, or tests that read lastMessage will see the record of an earlier call.
    void OnReceive(PlayerStateMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(PlayerStateMessage)", Base(m));
    }
    void OnReceive(HitNoticeMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(HitNoticeMessage)", Base(m));
    }
    void OnReceive(DamageMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(DamageMessage)", Base(m));
    }
    void OnReceive(DestroyMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(DestroyMessage)", Base(m));
    }
    void OnReceive(ReloadMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ReloadMessage)", Base(m));
    }
    void OnReceive(BindPlayerMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(BindPlayerMessage)", Base(m));
    }
    // Creation is only recorded. The new object does not enter objects, so a later lookup of its
    // guid fails unless the test adds it.
    void OnReceive(ObjectCreateMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ObjectCreateMessage)", Base(m));
    }
    // The entry in objects also stays after a delete message; the test removes it if later lookups
    // should fail.
    void OnReceive(ObjectDeleteMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ObjectDeleteMessage)", Base(m));
    }
    void OnReceive(VehicleStateMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(VehicleStateMessage)", Base(m));
    }
    void OnReceive(GenericObjectStateMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(GenericObjectStateMessage)", Base(m));
    }
    void OnReceive(ChildObjectStateMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ChildObjectStateMessage)", Base(m));
    }
    void OnReceive(ActionProgressMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ActionProgressMessage)", Base(m));
    }
    void OnReceive(ActionCancelMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ActionCancelMessage)", Base(m));
    }
    void OnReceive(ActionCancelAcknowledgeMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ActionCancelAcknowledgeMessage)", Base(m));
    }
    void OnReceive(SetEmpireMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(SetEmpireMessage)", Base(m));
    }
    void OnReceive(ObjectDetachMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ObjectDetachMessage)", Base(m));
    }
    void OnReceive(ObjectHeldMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ObjectHeldMessage)", Base(m));
    }
    void OnReceive(WeaponFireMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(WeaponFireMessage)", Base(m));
    }
    void OnReceive(InventoryStateMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(InventoryStateMessage)", Base(m));
    }
    void OnReceive(QuantityUpdateMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(QuantityUpdateMessage)", Base(m));
    }
    void OnReceive(ArmorChangedMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ArmorChangedMessage)", Base(m));
    }
    void OnReceive(ProjectileStateMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ProjectileStateMessage)", Base(m));
    }
    void OnReceive(CargoMountPointStatusMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(CargoMountPointStatusMessage)", Base(m));
    }
    void OnReceive(ItemTransactionResponseMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ItemTransactionResponseMessage)", Base(m));
    }
    void OnReceive(DeployRequestMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(DeployRequestMessage)", Base(m));
    }
    void OnReceive(RepairMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(RepairMessage)", Base(m));
    }
    void OnReceive(TargetingInfoMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(TargetingInfoMessage)", Base(m));
    }
    void OnReceive(TriggerEffectMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(TriggerEffectMessage)", Base(m));
    }
    void OnReceive(WeaponDryFireMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(WeaponDryFireMessage)", Base(m));
    }
    void OnReceive(DropPodLaunchResponseMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(DropPodLaunchResponseMessage)", Base(m));
    }
    void OnReceive(GenericObjectActionMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(GenericObjectActionMessage)", Base(m));
    }
    void OnReceive(AvatarVehicleTimerMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(AvatarVehicleTimerMessage)", Base(m));
    }
    void OnReceive(AvatarImplantActionMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(AvatarImplantActionMessage)", Base(m));
    }
    void OnReceive(DelayedPathMountMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(DelayedPathMountMessage)", Base(m));
    }
    void OnReceive(OrbitalShuttleTimeMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(OrbitalShuttleTimeMessage)", Base(m));
    }
    void OnReceive(ObjectDetectedMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ObjectDetectedMessage)", Base(m));
    }
    void OnReceive(InventoryFavoritesResponseMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(InventoryFavoritesResponseMessage)", Base(m));
    }
    void OnReceive(WeaponJammedMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(WeaponJammedMessage)", Base(m));
    }
    void OnReceive(LinkDeadAwarenessMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(LinkDeadAwarenessMessage)", Base(m));
    }
    void OnReceive(DropPodFreeFallingMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(DropPodFreeFallingMessage)", Base(m));
    }
    void OnReceive(AggravatedDamageMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(AggravatedDamageMessage)", Base(m));
    }
    void OnReceive(TriggerSoundMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(TriggerSoundMessage)", Base(m));
    }
    void OnReceive(TriggerEnvironmentalDamageMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(TriggerEnvironmentalDamageMessage)", Base(m));
    }
    void OnReceive(DeployableObjInfoMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(DeployableObjInfoMessage)", Base(m));
    }
    void OnReceive(OxygenStateMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(OxygenStateMessage)", Base(m));
    }
    void OnReceive(DamageFeedbackMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(DamageFeedbackMessage)", Base(m));
    }
    // The name differs from that of GenericObjectActionMessage only by the "2", so tests should
    // compare the whole name and not a prefix.
    void OnReceive(GenericObjectAction2Message& m) override
    {
        m_trace.AddMessage("game.OnReceive(GenericObjectAction2Message)", Base(m));
    }
    void OnReceive(TriggerBotActionMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(TriggerBotActionMessage)", Base(m));
    }
    void OnReceive(OffshoreVehicleMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(OffshoreVehicleMessage)", Base(m));
    }
    void OnReceive(ObjectDeployedMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ObjectDeployedMessage)", Base(m));
    }
    void OnReceive(ObjectDeployedCountMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ObjectDeployedCountMessage)", Base(m));
    }
    void OnReceive(MedicalTerminalUseMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(MedicalTerminalUseMessage)", Base(m));
    }
    void OnReceive(EmpireIncentivesMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(EmpireIncentivesMessage)", Base(m));
    }
    void OnReceive(NSyncMessage& m) override { m_trace.AddMessage("game.OnReceive(NSyncMessage)", Base(m)); }
    void OnReceive(SoulmarkMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(SoulmarkMessage)", Base(m));
    }
    void OnReceive(ProjectileLaunchMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(ProjectileLaunchMessage)", Base(m));
    }
    void OnReceive(DamageWithPositionMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(DamageWithPositionMessage)", Base(m));
    }
    void OnReceive(GenericActionMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(GenericActionMessage)", Base(m));
    }
    void OnReceive(AvatarGrenadeStateMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(AvatarGrenadeStateMessage)", Base(m));
    }
    void OnReceive(AvatarDeadStateMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(AvatarDeadStateMessage)", Base(m));
    }
    void OnReceive(VoiceHostInfoMessage& m) override
    {
        m_trace.AddMessage("game.OnReceive(VoiceHostInfoMessage)", Base(m));
    }

private:
    // Gives the message as its GameMessage base, by reference, so nothing is sliced off and
    // AddMessage reads the original record. It compiles only for types that convert to
    // GameMessage&, which catches a wrong type at build time.
    template <class M> static GameMessage& Base(M& message) { return message; }
    CallTrace& m_trace;
};

// The overhead map window with a weather overlay that records what the window forwards to it.
class RecordingMap final : public HUDOverheadMap {
public:
    // The inherited pointer is set in the constructor body, when both the base and m_overlay have
    // been built. From then on, what the window sends to its weather overlay lands in the trace.
    explicit RecordingMap(CallTrace& trace) : m_overlay(trace) { mWeatherOverlay = &m_overlay; }
    // m_overlay is a member and is destroyed before the base class destructor runs. Clearing the
    // pointer here means that the destructor finds null and not the address of a destroyed
    // overlay.
    ~RecordingMap() override { mWeatherOverlay = nullptr; }

private:
    // Records the cloud and storm calls under the prefix "map."; the drawing and widget methods do
    // nothing or return null, and SetZone leaves no line.
    class Overlay final : public WeatherOverlay {
    public:
        explicit Overlay(CallTrace& trace) : m_trace(trace) {}
        UIBaseObject* NewInstance() const override { return nullptr; }
        UIWidgetStyle* GetWidgetStyle() const override { return nullptr; }
        void Render(UICanvas&) override {}
        // The result is 0 for any location, so code that looks at it takes the same path each
        // time.
        int32_t SetCloudLocation(float x, float y) override
        {
            m_trace.Add("map.SetCloudLocation " + Num(x) + "," + Num(y));
            return 0;
        }
        void SetCloudVelocity(float x, float y) override
        {
            m_trace.Add("map.SetCloudVelocity " + Num(x) + "," + Num(y));
        }
        // The four floats go through Num and the target through Args: (1, 2, 0.5, 100, 3) gives
        // "map.AddStorm 1,2,0.5,100,3".
        void AddStorm(float x, float y, float intensity, float radius, int32_t target) override
        {
            m_trace.Add("map.AddStorm " + Num(x) + "," + Num(y) + "," + Num(intensity) + "," + Num(radius) +
                        "," + Args({target}));
        }
        void ClearStorms() override { m_trace.Add("map.ClearStorms"); }
        void RefreshMapStorms() override { m_trace.Add("map.RefreshMapStorms"); }
        void SetZone(int32_t) override {}

    private:
        CallTrace& m_trace;
    };
    // Held by value, so the overlay lives exactly as long as the map that points to it.
    Overlay m_overlay;
};

// Records the weather messages handed to it; Update is left empty, so advancing the weather adds
// no lines between the calls under test.
class RecordingWeather final : public WeatherManager {
public:
    explicit RecordingWeather(CallTrace& trace) : m_trace(trace) {}
    void Update(const Vector3d&, float) override {}
    void OnWeatherMessage(WeatherMessage& m) override { m_trace.AddMessage("weather.OnWeatherMessage", m); }

private:
    CallTrace& m_trace;
};

// Writes one party in braces, for example "{Ace,12,3,1,0}" for name, id, object class, empire and
// the uncoloured flag. The braces matter because ShowKillMessage joins three parties with nothing
// between them.
inline std::string KillParty(const HUD::KillReportParty& party)
{
    return "{" + Narrow(party.name) + "," +
           Args({party.id, party.objectClass, party.empire, party.uncoloured}) + "}";
}

// One object plays the HUD, the customer service window, the trade pane and the player pane, so
// the getters for those panes can return this. The prefixes "hud.", "cs.", "trade." and "players."
// tell which role a call was made on.
class RecordingHud final : public testkit::StubHUD,
                           public HUDCSManagement,
                           public HUDTrade,
                           public HUDPlayerPane {
public:
    // The map is given the constructor's own parameter, so its lines go into the same trace as
    // those of the HUD.
    explicit RecordingHud(CallTrace& trace) : m_trace(trace), map(trace) {}

    void AddChatMessage(ChatMessage& m) override { m_trace.AddMessage("hud.AddChatMessage", m); }
    // The order in the line is killer, weapon, victim, as in the parameters.
    void ShowKillMessage(const KillReportParty& killer, const KillReportParty& weapon,
                         const KillReportParty& victim) override
    {
        m_trace.Add("hud.ShowKillMessage " + KillParty(killer) + KillParty(weapon) + KillParty(victim));
    }
    // The key must point to a terminated string, since it is joined to a std::string.
    void SetProgressText(const char* key) override { m_trace.Add(std::string("hud.SetProgressText ") + key); }
    void ShowProgressBar(bool show, int32_t kind) override
    {
        m_trace.Add("hud.ShowProgressBar " + Args({show, kind}));
    }
    // Here the kind comes first, while ShowProgressBar writes its flag before the kind; expected
    // lines have to follow each method's own order.
    void SetProgress(int32_t kind, int32_t percentage) override
    {
        m_trace.Add("hud.SetProgress " + Args({kind, percentage}));
    }
    // Clearing hasMap makes this return null, which lets a test run the client's path for a HUD
    // without a map.
    HUDOverheadMap* GetOverheadMap() override { return hasMap ? &map : nullptr; }
    // The trade pane: open while tradeOpen is set; opening it sets the flag.
    HUDTrade* GetTradePane() override { return tradeOpen ? this : nullptr; }
    // Opening makes GetTradePane return this object from then on. It does not fill in tradeOther,
    // so GetOther answers null until the test sets it. Missing parties are written as guid -1.
    void OpenTrade(GameObject* player, GameObject* other, bool initiator) override
    {
        m_trace.Add("hud.OpenTrade " + Args({player != nullptr ? player->GetGuid() : -1,
                                             other != nullptr ? other->GetGuid() : -1, initiator}));
        // Set after the line is recorded, so an onCall handler for OpenTrade still finds the pane
        // closed.
        tradeOpen = true;
    }
    void BindContainer(uint16_t container) override
    {
        m_trace.Add("trade.BindContainer " + Args({container}));
    }
    void HandleTradeMessage(TradeMessage& m) override { m_trace.AddMessage("trade.HandleTradeMessage", m); }
    GameObject* GetOther() const override { return tradeOther; }
    // Reports success without writing a line or touching tradeOpen.
    bool Open(const UIPoint&) override { return true; }
    HUDPlayerPane* GetPlayerPane() override { return hasPlayerPane ? this : nullptr; }
    void OnSearchResults(AvatarSearchResponseMessage& m) override
    {
        m_trace.AddMessage("players.OnSearchResults", m);
    }
    void SetUpstreamRate(int32_t rate) override { m_trace.Add("hud.SetUpstreamRate " + Args({rate})); }
    void SetDownstreamRate(int32_t rate) override { m_trace.Add("hud.SetDownstreamRate " + Args({rate})); }
    void ApplyChatSettings(SetChatFilterMessage& m) override
    {
        m_trace.AddMessage("hud.ApplyChatSettings", m);
    }
    // Unlike the map, the player pane and the trade pane, this window has no flag and is present
    // in each test.
    HUDCSManagement* GetCustomerServiceWindow() override { return this; }
    void HandleAppealMessage(CSAssistMessage& m) override { m_trace.AddMessage("cs.HandleAppealMessage", m); }

    bool hasMap = true;
    bool hasPlayerPane = true;
    // Nothing in this class sets it back to false; a test that wants the trade closed again clears
    // it itself.
    bool tradeOpen = false;
    // The other party of the open trade.
    GameObject* tradeOther = nullptr;

private:
    CallTrace& m_trace;

public:
    // Declared after m_trace, in the order the constructor lists them, and public so that a test
    // can reach the map directly, even while hasMap hides it from the client.
    RecordingMap map;
};

// One object implements all seven manager interfaces, which works because each override's name and
// parameter type belong to a single kind of message. The prefix in the line, such as "squads." or
// "outfits.", tells which interface was meant, so a new override needs the prefix of its own
// interface.
class RecordingManagers final : public SquadManager,
                                public FriendsList,
                                public OutfitManager,
                                public PlayerStatistics,
                                public CommandUplink,
                                public ClientZoneDataManager,
                                public BattlePlanManager {
public:
    explicit RecordingManagers(CallTrace& trace) : m_trace(trace) {}
    void HandleSquadReply(SquadMembershipResponseMessage& m) override
    {
        m_trace.AddMessage("squads.HandleSquadReply", m);
    }
    void HandleSquadEvent(SquadMemberEventMessage& m) override
    {
        m_trace.AddMessage("squads.HandleSquadEvent", m);
    }
    void HandleSquadState(SquadStateMessage& m) override { m_trace.AddMessage("squads.HandleSquadState", m); }
    void HandleWaypointEvent(SquadWaypointEventMessage& m) override
    {
        m_trace.AddMessage("squads.HandleWaypointEvent", m);
    }
    void HandleServerReply(FriendsResponseMessage& m) override
    {
        m_trace.AddMessage("friends.HandleServerReply", m);
    }
    void HandleMembershipResponse(OutfitMembershipResponseMessage& m) override
    {
        m_trace.AddMessage("outfits.HandleMembershipResponse", m);
    }
    void HandleOutfitEvent(OutfitEventMessage& m) override
    {
        m_trace.AddMessage("outfits.HandleOutfitEvent", m);
    }
    void HandleMemberEvent(OutfitMemberEventMessage& m) override
    {
        m_trace.AddMessage("outfits.HandleMemberEvent", m);
    }
    void HandleMemberUpdate(OutfitMemberUpdateMessage& m) override
    {
        m_trace.AddMessage("outfits.HandleMemberUpdate", m);
    }
    void HandleListEvent(OutfitListEventMessage& m) override
    {
        m_trace.AddMessage("outfits.HandleListEvent", m);
    }
    // Apply, like HandleResponse and HandleMessage further down, says little by itself; the prefix
    // and the type number identify the call.
    void Apply(AvatarStatisticsMessage& m) override { m_trace.AddMessage("statistics.Apply", m); }
    void HandlePositionEvent(UplinkPositionEventMessage& m) override
    {
        m_trace.AddMessage("uplink.HandlePositionEvent", m);
    }
    void HandleResponse(UplinkResponseMessage& m) override { m_trace.AddMessage("uplink.HandleResponse", m); }
    void OnHotSpotUpdate(HotspotUpdateMessage& m) override { m_trace.AddMessage("zones.OnHotSpotUpdate", m); }
    void OnBuildingInfoUpdate(BuildingInfoUpdateMessage& m) override
    {
        m_trace.AddMessage("zones.OnBuildingInfoUpdate", m);
    }
    void OnContinentalLockUpdate(ContinentalLockUpdateMessage& m) override
    {
        m_trace.AddMessage("zones.OnContinentalLockUpdate", m);
    }
    void HandleMessage(BattlePlanMessage& m) override { m_trace.AddMessage("battleplans.HandleMessage", m); }

private:
    CallTrace& m_trace;
};

// Every target of the world client, recording into one trace; the front end keeps its own steps.
struct RecordingTargets {
    CallTrace trace;
    RecordingGame game{trace};
    RecordingHud hud{trace};
    RecordingManagers managers{trace};
    RecordingWeather weather{trace};
    // Takes no trace, so the order of its steps relative to the lines in trace cannot be read from
    // either record.
    testkit::RecordingCommFrontEnd frontEnd;

    // The game's login events reach the front end through its own forwarders.
    RecordingTargets() { game.SetFrontEnd(&frontEnd); }

    // Fills in the set of pointers for the client under test. They point into this object, so it
    // must outlive the client that uses them; calling this again gives the same targets, not new
    // ones.
    WorldMessageTargets All()
    {
        WorldMessageTargets targets;
        targets.game = &game;
        targets.hud = &hud;
        // The same front end that the constructor gave to the game, so steps that come directly
        // and steps that come through the game's forwarders end up in one record.
        targets.frontEnd = &frontEnd;
        // The next assignments name the same object, each converted to the interface its field
        // expects. The pointers may differ in value, yet all lead to one set of overrides and one
        // trace.
        targets.squads = &managers;
        targets.friends = &managers;
        targets.outfits = &managers;
        targets.statistics = &managers;
        targets.uplink = &managers;
        targets.zoneData = &managers;
        targets.battlePlans = &managers;
        targets.weather = &weather;
        return targets;
    }
};

} // namespace vlcommtest
