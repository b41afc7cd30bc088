// The game controller's attribute messages: each code's kind test, conversion and setter, through the
// world client's messages as the dispatcher hands them over.
#include "GameControllerFixture.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/CaptureTerminal.h"
#include "game_objects/model/Vehicle.h"
#include "messages/AttachmentMessages.h"
#include "messages/AttributeMessages.h"
#include "vlclient/comm/WorldMessageTargets.h"

#include <functional>

namespace gametest {
namespace {

// Counts the events raised on the objects it watches.
class EventCounter final : public GameObjectObserver {
public:
    // The ids are kept in the order they were raised, repeats included, so comparing the whole
    // vector also checks how often an event came.
    void NotifyObjectChanged(const GameObjectEvent& event) override { ids.push_back(event.id); }
    std::vector<int32_t> ids;
};

class GameAttributesTest : public GameControllerTest {
protected:
    GameAttributesTest()
    {
        definitions.Define("bunker").Set("type", "building");
        definitions.Define("capture").Set("type", "capture_terminal");
        // This vehicle can be deployed and the buggy is the contrast to it in the effect tests.
        definitions.Define("hauler").Set("type", "vehicle").Set("canvehiclebedeployed", "true");
        MakeGame();
        avatar = static_cast<Avatar*>(Objects().Create("soldier", 1));
        vehicle = static_cast<Vehicle*>(Objects().Create("buggy", 2));
        Objects().Create("bunker", 3);
        terminal = static_cast<CaptureTerminal*>(Objects().Create("capture", 4));
        Objects().Create("crate", 5);
    }
    // The counter is a member of this class and dies before the object manager in the base
    // fixture, so its observations have to be withdrawn here.
    ~GameAttributesTest() override
    {
        for (GameObject* watched : watchedObjects)
            if (Objects().GetObject(watched->GetGuid()) == watched)
                for (int32_t id = 0; id < 200; ++id)
                    Objects().StopObservingObject(&events, watched, id);
    }
    // Watches every event id of the object.
    void Watch(GameObject* object)
    {
        // Events are observed one id at a time. The range has to cover the ids the tests expect,
        // such as 18 and 66; an event numbered 200 or higher would go unnoticed.
        for (int32_t id = 0; id < 200; ++id)
            Objects().StartObservingObject(&events, object, id);
        watchedObjects.push_back(object);
    }

    Avatar* avatar = nullptr;
    Vehicle* vehicle = nullptr;
    CaptureTerminal* terminal = nullptr;
    EventCounter events;
    std::vector<GameObject*> watchedObjects;
};

TEST_F(GameAttributesTest, EachCodeConvertsItsValueForItsSetter)
{
    SetNow(1000);
    // Code 18 packs two values: the empire in the upper 16 bits and the time in tenths of a second
    // in the lower. (2 << 16) | 300 is empire 2 with 30 seconds, read back as 30000 ms, and
    // 0xFFFF0000 is empire -1 with no time. The rows share their objects and run in order: the
    // crate row relies on the row before it having put the terminal's empire back to -1.
    const struct {
        const char* name;
        uint16_t guid;
        int32_t code;
        int32_t value;
        // Called after the attribute is set; the lambdas capture by reference and so read the
        // state at that moment.
        std::function<bool()> holds;
    } cases[] = {
        {"grief points are hundredths", 1, 12, 250, [&] { return avatar->GetGriefPoints() == 2.5f; }},
        {"lock time is tenths", 1, 13, 25, [&] { return avatar->mEquipmentLockTime == 2.5f; }},
        {"capturing empire and time", 4, 18, (2 << 16) | 300,
         [&] { return terminal->GetHackingEmpire() == 2 && terminal->GetHackTimeRemaining() == 30000; }},
        {"no capturing empire", 4, 18, static_cast<int32_t>(0xFFFF0000u),
         [&] { return terminal->GetHackingEmpire() == -1 && terminal->GetHackTimeRemaining() == 0; }},
        {"capture code on another kind", 5, 18, 2 << 16, [&] { return terminal->GetHackingEmpire() == -1; }},
        {"controlled vehicle", 1, 19, 2, [&] { return avatar->GetControlledVehicle() == vehicle; }},
        {"stamina only on an avatar", 2, 2, 5, [&] { return avatar->mStamina == 100.0f; }},
        {"mount access on a vehicle", 2, 10, 2, [&] { return vehicle->GetMountAccess() == 2; }},
        {"negative certification points", 1, 21, -4, [&] { return avatar->GetCertificationPoints() == 0; }},
        {"anchored clears anchoring", 1, 17, 1,
         [&] {
             // Both bits are masked, so the row holds only if anchored is set and anchoring is
             // gone.
             return (avatar->mAvatarFlags & (Avatar::kAvatarAnchored | Avatar::kAvatarAnchoring)) ==
                    Avatar::kAvatarAnchored;
         }},
        {"disconnected has its own bit", 1, 39, 1,
         [&] { return avatar->IsDisconnected() && (avatar->mFlags & GameObject::kFlagInsideEnemySoi) == 0; }},
        {"health of any object", 5, 0, 40, [&] { return Objects().GetObject(5)->mHealth == 40.0f; }},
    };
    for (const auto& c : cases) {
        // The anchoring bit is set first; without it the row would pass even if the setter never
        // cleared anything.
        if (std::string(c.name) == "anchored clears anchoring")
            avatar->mAvatarFlags |= Avatar::kAvatarAnchoring;
        game->SetAttribute(Objects().GetObject(c.guid), c.code, c.value);
        EXPECT_TRUE(c.holds()) << c.name;
    }
}

TEST_F(GameAttributesTest, ControlledVehicleIsClearedByAFreeGuidAndKeptForAnotherKind)
{
    avatar->SetControlledVehicle(vehicle);
    // Guid 3 exists but is no vehicle, so the link to the buggy stays. A guid that names no object
    // clears it instead.
    game->SetAttribute(avatar, 19, 3); // the bunker
    EXPECT_EQ(avatar->GetControlledVehicle(), vehicle);
    // Only the low 16 bits count: 0x10009 is read as guid 9.
    game->SetAttribute(avatar, 19, 0x10009); // guid 9 is free; the high bits are not read
    EXPECT_EQ(avatar->GetControlledVehicle(), nullptr);
}

TEST_F(GameAttributesTest, UnchangedFlagsAndUnusedCodesRaiseNothing)
{
    // The flag is set before the counter watches, so this first change is not counted.
    avatar->SetJammed(true);
    Watch(avatar);
    Watch(vehicle);
    // Any nonzero value means jammed, so 7 changes nothing on an avatar that already is.
    game->SetAttribute(avatar, 25, 7); // already jammed
    for (int32_t code : {28, 40, 53, -1})
        game->SetAttribute(avatar, code, 1);
    game->SetAttribute(vehicle, 12, 100); // an avatar's code on a vehicle
    // A null object is accepted and ignored.
    game->SetAttribute(nullptr, 0, 1);
    EXPECT_TRUE(events.ids.empty());
    game->SetAttribute(avatar, 25, 0);
    EXPECT_EQ(events.ids, std::vector<int32_t>{18});
    game->SetAttribute(avatar, 39, 1);
    // The second call repeats the value, so event 66 appears once in the list, after the 18 from
    // the cleared jam.
    game->SetAttribute(avatar, 39, 1);
    EXPECT_EQ(events.ids, (std::vector<int32_t>{18, 66}));
}

TEST_F(GameAttributesTest, HealAndRepairAttemptsShowOnlyForTheControlledObject)
{
    RecordingHud hud(journal);
    parts.hud = &hud;
    // No player object is set yet, so the same code that shows a line further down shows nothing
    // here.
    game->SetAttribute(avatar, 51, 0);
    EXPECT_TRUE(Lines("hud").empty());
    game->SetPlayerObject(1);
    // Lines written while the player object was set are dropped, so the two attempts stand alone
    // in the comparison.
    journal.clear();
    game->SetAttribute(avatar, 51, 0);
    game->SetAttribute(avatar, 52, 0);
    EXPECT_EQ(Lines("hud"), (Journal{"hud SomeoneAttemptingHeal", "hud SomeoneAttemptingRepair"}));
    // The HUD is a local of this test while the parts and the game live on in the fixture, so the
    // pointer must be taken back before it dangles.
    parts.hud = nullptr;
}

TEST_F(GameAttributesTest, VehicleEffectsFollowTheDeployState)
{
    game->SetAttribute(vehicle, 45, 1);
    game->SetAttribute(vehicle, 48, 1);
    EXPECT_TRUE(Lines("client 2").empty()); // a buggy does not deploy
    // Burning needs no deploy state: code 50 sets the flag on the avatar's client object at once.
    game->SetAttribute(avatar, 50, 1);
    EXPECT_NE(Objects().ClientOf(1)->GetClientFlags() & ClientGameObject::kClientBurning, 0u);
}

TEST_F(GameAttributesTest, RefuelAndUnloadStartOnlyOnADeployedVehicle)
{
    auto* hauler = static_cast<Vehicle*>(Objects().Create("hauler", 6));
    for (int32_t state : {1, 2, 3}) {
        hauler->SetDeployState(state);
        // Cleared after the state change, so only lines caused by the two attributes are compared.
        // States 1 and 2 must give none, state 3 both effects in the order of the calls.
        journal.clear();
        game->SetAttribute(hauler, 45, 1);
        game->SetAttribute(hauler, 48, 1);
        const Journal expected =
            state == 3 ? Journal{"client 6 StartRefuelEffect", "client 6 StartUnloadEffect"} : Journal{};
        EXPECT_EQ(Lines("client 6"), expected) << state;
    }
}

TEST_F(GameAttributesTest, CertificationNumbersOutsideTheListLogAndChangeNothing)
{
    // This notes only whether the avatar has a certification list at all, 1 or 0, not what is in
    // it. An unknown number must not bring a list into being.
    const size_t before = avatar->GetCertifications() != nullptr ? 1 : 0;
    for (int32_t code : {22, 23}) {
        log.Clear();
        game->SetAttribute(avatar, code, 9999);
        EXPECT_TRUE(log.Contains("Unknown certification number 9999")) << code;
    }
    log.Clear();
    // For code 24 the certification number is in the top byte: 0xFE000010 gives 254, which is not
    // in the list, so neutralizing must not start either.
    game->SetAttribute(avatar, 24, static_cast<int32_t>(0xFE000010u));
    EXPECT_TRUE(log.Contains("Unknown certification number 254"));
    EXPECT_FALSE(avatar->IsNeutralizing());
    EXPECT_EQ(avatar->GetCertifications() != nullptr ? 1u : 0u, before);
}

TEST_F(GameAttributesTest, OnlyAnAvatarTakesItsOutfitNameByCodeZero)
{
    // Each of these two calls has one thing wrong, the code on the avatar and then the kind of
    // object, so both conditions are tested separately.
    game->SetStringAttribute(avatar, 1, u"Wolves");
    game->SetStringAttribute(vehicle, 0, u"Wolves");
    EXPECT_TRUE(avatar->mOutfitName.empty());
    game->SetStringAttribute(avatar, 0, u"Wolves");
    EXPECT_EQ(avatar->mOutfitName, u"Wolves");
}

TEST_F(GameAttributesTest, AttributeMessagesReachTheControllerThroughTheWorldClient)
{
    WatchedComm comm;
    comm.Init(false);
    WorldMessageTargets targets;
    // The world client finds the controller through these targets, so they are set before the
    // payload is received.
    targets.game = game.get();
    comm.SetTargets(targets);
    SetAttributeMessage grief(1, 12, 250);
    SetStringAttributeMessage outfit(1, 0, u"Wolves");
    // One payload of two records, each after its 16-bit length.
    std::vector<uint8_t> payload;
    for (GameMessage* message : {static_cast<GameMessage*>(&grief), static_cast<GameMessage*>(&outfit)}) {
        // Packing comes first, because the length and the bytes read below are those of the packed
        // message.
        message->Pack();
        const size_t length = message->GetByteLength();
        // The length goes low byte first; a message of 300 bytes would be preceded by 0x2C and
        // 0x01.
        payload.push_back(static_cast<uint8_t>(length & 0xFF));
        payload.push_back(static_cast<uint8_t>(length >> 8));
        payload.insert(payload.end(), message->GetBytes(), message->GetBytes() + length);
    }
    // Both records arrive in one call. The outfit name is set only if the reader steps over the
    // first record by its length and finds the second.
    comm.OnReceive(payload.data(), static_cast<int>(payload.size()));
    EXPECT_EQ(avatar->GetGriefPoints(), 2.5f);
    EXPECT_EQ(avatar->mOutfitName, u"Wolves");
}

} // namespace
} // namespace gametest
