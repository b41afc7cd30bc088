// The typed senders of character choice and state reports, watched where the world client hands bytes to
// its connection.
#include "SenderFixture.h"

#include "messages/AvatarStateMessages.h"
#include "messages/CharacterMessages.h"
#include "messages/CombatReportMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "messages/ObjectStateMessages.h"
#include "messages/WeaponMessages.h"
#include "testkit/TempDir.h"
#include "testkit/vlclient/StubVorlaneGame.h"
#include "utils/PacketPlayer.h"
#include "utils/Timer.h"
#include "vlclient/comm/VlComm.h"
#include "vlengine/WeatherManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace sendertest;

using StateSendersTest = SenderTest;

// Checks the senders of character choice, movement, vehicle state and zoning by their bytes, by
// the fields read back, and by their behaviour during playback. PlayerState builds the message
// state expected on the wire and PlayerRecord the sender's input with the same values, so each
// pair differs only in what the sender itself works out: the time stamp and the shifted path
// number. The last tests cover zoning, which restarts the message clock and sets the weather as
// well as sending.
PlayerStateMessage::State PlayerState(int32_t pathNum, uint32_t timeStamp)
{
    PlayerStateMessage::State s;
    s.guid = 0x1234;
    s.position = {1.5f, -2.0f, 300.0f};
    s.velocity = {0.25f, 0.0f, -9.0f};
    s.heading = 4096;
    s.look1 = 100;
    s.look2 = -200;
    s.timeStamp = timeStamp;
    s.crouched = true;
    s.jumping = false;
    s.jumpThrusting = true;
    s.pathNum = pathNum;
    s.cloaking = true;
    s.cloakValue = 7;
    return s;
}

// Carries no time stamp, since the sender takes that from its clock, and leaves jumping unset,
// which must come out as false. Path numbers travel one higher than they are given here: 4 is
// expected as 5, and -1, meaning no path, as 0.
VlComm::PlayerStateRecord PlayerRecord(int32_t pathNumber)
{
    VlComm::PlayerStateRecord r;
    r.guid = 0x1234;
    r.position = {1.5f, -2.0f, 300.0f};
    r.velocity = {0.25f, 0.0f, -9.0f};
    r.heading = 4096;
    r.look1 = 100;
    r.look2 = -200;
    r.crouched = true;
    r.jumpThrusting = true;
    r.cloaking = true;
    r.cloakValue = 7;
    r.pathNumber = pathNumber;
    return r;
}

// Shared by the vehicle senders and their expected messages. The three components differ in value,
// so a swapped axis or a mix-up of position and velocity changes the bytes.
const MessageVector kPosition{10.0f, 20.0f, -30.0f};
const MessageVector kVelocity{1.0f, -2.0f, 0.5f};
const MessageAngles kOrientation{1000, -2000, 3000};

// Takes the path number as it travels, already one higher than the sender's argument. Damage bits
// are not part of this state and are set on the message afterwards.
VehicleStateMessage::State VehicleState(int32_t pathNumber)
{
    VehicleStateMessage::State s;
    s.guid = 77;
    s.agreementId = 5;
    s.position = kPosition;
    s.orientation = kOrientation;
    s.velocity = kVelocity;
    s.flightStatus = 3;
    s.pathNumber = pathNumber;
    s.turn = -0.5f;
    s.brakes = true;
    s.cloaking = false;
    s.cloakValue = 0;
    return s;
}

TEST_F(StateSendersTest, EachSenderPacksItsMessageWithItsDelivery)
{
    // The clock runs at 30 ticks a second from 0: 1000 ms is stamp 30.
    const uint32_t stamp = 30;
    // Unlike SenderRow, this holds the expected bytes as a function, because Packed needs a named
    // message and a lambda body gives it one. The rows are turned into SenderRows at the end.
    struct Row {
        const char* name;
        std::function<void()> send;
        std::function<Bytes()> expected;
        bool reliable;
    };
    const std::vector<Row> rows = {
        {"CharacterCreateRequest", [&] { comm.SendCharacterCreateRequest(u"Kessa", 3, 2, 1, 0); },
         [] {
             CharacterCreateRequestMessage m(u"Kessa", 3, 2, 1, 0);
             return Packed(m);
         },
         true},
        {"CharacterEnter", [&] { comm.SendCharacterEnter(4242, false); },
         [] {
             // Entering, deleting and instant action share one message and differ in the action: 0
             // enters, 3 enters by instant action, 1 deletes.
             CharacterRequestMessage m(4242, 0);
             return Packed(m);
         },
         true},
        {"CharacterEnter instant", [&] { comm.SendCharacterEnter(4242, true); },
         [] {
             CharacterRequestMessage m(4242, 3);
             return Packed(m);
         },
         true},
        {"CharacterDelete", [&] { comm.SendCharacterDelete(99); },
         [] {
             CharacterRequestMessage m(99, 1);
             return Packed(m);
         },
         true},
        {"PlayerState", [&] { comm.SendPlayerState(PlayerRecord(4)); },
         [&] {
             // The stamp is not an argument of the sender. It comes from the fixture's clock,
             // started at 0 and read at 1000 ms, which gives 30.
             PlayerStateMessage m(PlayerState(5, stamp));
             return Packed(m);
         },
         false},
        {"PlayerState no path", [&] { comm.SendPlayerState(PlayerRecord(-1)); },
         [&] {
             PlayerStateMessage m(PlayerState(0, stamp));
             return Packed(m);
         },
         false},
        {"VehicleState",
         [&] {
             // After the velocity come flight status 3, cloaking off with value 0, path number 8
             // and the damage bits. The 8 is expected as 9 on the wire.
             comm.SendVehicleState(77, 5, kPosition, kOrientation, -0.5f, true, kVelocity, 3, false, 0, 8,
                                   0b0101);
         },
         [] {
             VehicleStateMessage m(VehicleState(9));
             m.SetDamageBits(0b0101);
             return Packed(m);
         },
         false},
        {"ChildObjectState", [&] { comm.SendChildObjectState(12, 500, -600); },
         [] {
             ChildObjectStateMessage m(12, 500, -600);
             return Packed(m);
         },
         false},
        {"VehicleSubState",
         [&] { comm.SendVehicleSubState(3, 44, kPosition, kOrientation, kVelocity, true, 0b1000); },
         [] {
             // The argument order differs from the sender's: the sender takes the avatar 3 before
             // the vehicle 44 and orientation before velocity, while the message takes 44 first
             // and velocity before orientation.
             VehicleSubStateMessage m(44, 3, kPosition, kVelocity, kOrientation, true);
             m.SetDamageInfo(0b1000);
             return Packed(m);
         },
         true},
        {"VehicleOnInvalidTerrain", [&] { comm.SendVehicleOnInvalidTerrain(3, 44, true); },
         [] {
             VehicleOnInvalidTerrainMessage m;
             m.Set(3, 44, true);
             return Packed(m);
         },
         true},
        {"AvatarJumpSet", [&] { comm.SendAvatarJumpSet(); },
         [] {
             AvatarJumpMessage m(true);
             return Packed(m);
         },
         true},
        {"AvatarJumpClear", [&] { comm.SendAvatarJumpClear(); },
         [] {
             AvatarJumpMessage m(false);
             return Packed(m);
         },
         true},
        {"AvatarGrenadeState", [&] { comm.SendAvatarGrenadeState(3, 2); },
         [] {
             AvatarGrenadeStateMessage m(3, 2);
             return Packed(m);
         },
         false},
        {"ObjectHeld", [&] { comm.SendObjectHeld(3, 2); },
         [] {
             // The sender takes the guid first and the held value second; the message constructor
             // takes them the other way round, so 3, 2 becomes 2, 3.
             ObjectHeldMessage m(2, 3, false);
             return Packed(m);
         },
         true},
    };
    std::vector<SenderRow> table;
    // Expected bytes are packed here, before any sender runs. That works because the clock stands
    // still at stamp 30 for the whole table.
    for (const Row& row : rows)
        table.push_back({row.name, row.send, {{row.expected(), row.reliable}}});
    ExpectRows(table);
}

// Sends a fixed sequence and then reads it back by index, so a call added or moved above shifts
// the indexes below.
TEST_F(StateSendersTest, FieldsReadBackAsTheReceiverSeesThem)
{
    EXPECT_EQ(comm.GetEnteredCharacterId(), 0u);
    comm.SendCharacterEnter(7, false);
    comm.SendCharacterEnter(7, true);
    // The client remembers the id of the character it asked to enter, which was 0 before the first
    // request.
    EXPECT_EQ(comm.GetEnteredCharacterId(), 7u);
    comm.SendPlayerState(PlayerRecord(-1));
    comm.SendPlayerState(PlayerRecord(4));
    comm.SendVehicleState(77, 5, kPosition, kOrientation, 0.0f, false, kVelocity, 0, false, 0, -1, 0b0101);
    // Same call as the one before except for the damage bits. With none set the message must leave
    // the damage block out altogether, not send it as zero.
    comm.SendVehicleState(77, 5, kPosition, kOrientation, 0.0f, false, kVelocity, 0, false, 0, -1, 0);
    comm.SendVehicleSubState(3, 44, kPosition, kOrientation, kVelocity, false, 0);
    comm.SendAvatarJumpSet();
    comm.SendObjectHeld(3, 2);
    ASSERT_EQ(comm.sent.size(), 9u);

    EXPECT_EQ(Unpacked<CharacterRequestMessage>(comm.sent[0].bytes)->GetAction(), 0u);
    EXPECT_EQ(Unpacked<CharacterRequestMessage>(comm.sent[1].bytes)->GetAction(), 3u);

    const auto noPath = Unpacked<PlayerStateMessage>(comm.sent[2].bytes);
    EXPECT_EQ(noPath->GetState().pathNum, 0) << "no path travels as Has Path 0";
    EXPECT_EQ(noPath->GetState().timeStamp, 30u);
    EXPECT_EQ(Unpacked<PlayerStateMessage>(comm.sent[3].bytes)->GetState().pathNum, 5);

    const auto damaged = Unpacked<VehicleStateMessage>(comm.sent[4].bytes);
    EXPECT_TRUE(damaged->HasDamageInfo());
    EXPECT_EQ(damaged->GetDamageBits(), 0b0101u);
    // The path number -1 passed above travels as 0, by the same shift as for players.
    EXPECT_EQ(damaged->GetState().pathNumber, 0);
    EXPECT_FALSE(Unpacked<VehicleStateMessage>(comm.sent[5].bytes)->HasDamageInfo());
    EXPECT_EQ(Unpacked<VehicleStateMessage>(comm.sent[5].bytes)->GetDamageBits(), 0u);

    const auto sub = Unpacked<VehicleSubStateMessage>(comm.sent[6].bytes);
    EXPECT_EQ(sub->GetAvatarGuid(), 3);
    EXPECT_EQ(sub->GetGuid(), 44);
    EXPECT_FALSE(sub->GetHasDamageInfo());

    EXPECT_TRUE(Unpacked<AvatarJumpMessage>(comm.sent[7].bytes)->GetJumpState());
    const auto held = Unpacked<ObjectHeldMessage>(comm.sent[8].bytes);
    EXPECT_EQ(held->GetGuid(), 3);
    EXPECT_EQ(held->GetHeld(), 2);
    EXPECT_FALSE(held->GetPostEvent());
}

// Covers one unreliable and one reliable sender, and confirms through IsPlaying that playback was
// really running when they were called.
TEST_F(StateSendersTest, NothingLeavesOrCountsDuringPlayback)
{
    testkit::TempDir dir;
    PacketPlayer& player = PacketPlayer::Instance();
    // Recording and stopping at once leaves a session file without any packets from the test,
    // which is enough for playback to start.
    ASSERT_TRUE(player.StartRecording(dir.File("session")));
    player.Stop();
    ASSERT_TRUE(player.StartPlayback(dir.File("session")));
    ASSERT_TRUE(player.IsPlaying());
    comm.SendPlayerState(PlayerRecord(0));
    comm.SendCharacterDelete(1);
    // The player is a shared instance, so playback has to end here or senders in later tests would
    // stay silent.
    player.Stop();
    EXPECT_TRUE(comm.sent.empty());
    EXPECT_EQ(comm.GetBytesSent(), 0);
    EXPECT_TRUE(upstream->Records().empty());
}

// Lets a test switch training mode on and off between two zoning calls on the same client.
class TrainingGame final : public testkit::StubVorlaneGame {
public:
    bool IsTrainingMode() override { return training; }
    bool training = false;
};

// Update does nothing, so the tests see only the enabled flag that WeatherManager keeps.
class Weather final : public WeatherManager {
public:
    void Update(const Vector3d&, float) override {}
};

TEST_F(StateSendersTest, BeginZoningRestartsTheClockAndSwitchesTheWeatherByTraining)
{
    TrainingGame game;
    Weather weather;
    comm.SetTargets({.game = &game, .weather = &weather});

    // Moved away from the fixture's 1000 ms before zoning, so a clock that was not restarted would
    // give a different stamp below.
    Timer::Instance()->SetMilliseconds(5000);
    game.training = true;
    comm.SendBeginZoning();
    ASSERT_EQ(comm.sent.size(), 1u);
    // The whole message is its one type byte, sent reliably, which is also why the byte count is
    // 1.
    EXPECT_EQ(comm.sent[0], (Sent{{65}, true}));
    EXPECT_EQ(comm.GetBytesSent(), 1);
    EXPECT_FALSE(weather.IsWeatherEnabled());

    // Stamps now count from 5000 ms.
    Timer::Instance()->SetMilliseconds(6000);
    comm.SendPlayerState(PlayerRecord(-1));
    // 6000 - 5000 = 1000 ms since the restart, at 30 ticks a second, gives 30. Counted from the
    // old start at 0 it would be 180.
    EXPECT_EQ(Unpacked<PlayerStateMessage>(comm.sent[1].bytes)->GetState().timeStamp, 30u);

    game.training = false;
    comm.SendBeginZoning();
    EXPECT_TRUE(weather.IsWeatherEnabled());

    // Without a game controller nothing counts as training.
    weather.SetWeatherEnabled(false);
    comm.SetTargets({.weather = &weather});
    comm.SendBeginZoning();
    EXPECT_TRUE(weather.IsWeatherEnabled());
}

// Playback holds back only the message and its byte count. The local effects of zoning must still
// happen.
TEST_F(StateSendersTest, BeginZoningDuringPlaybackStillRestartsTheClockAndSwitchesTheWeather)
{
    TrainingGame game;
    game.training = true;
    Weather weather;
    comm.SetTargets({.game = &game, .weather = &weather});
    testkit::TempDir dir;
    PacketPlayer& player = PacketPlayer::Instance();
    ASSERT_TRUE(player.StartRecording(dir.File("session")));
    player.Stop();
    ASSERT_TRUE(player.StartPlayback(dir.File("session")));
    Timer::Instance()->SetMilliseconds(9000);
    comm.SendBeginZoning();
    player.Stop();
    EXPECT_TRUE(comm.sent.empty());
    EXPECT_EQ(comm.GetBytesSent(), 0);
    EXPECT_FALSE(weather.IsWeatherEnabled());
    // The clock's new zero is the timer value at the moment of the call, so 9000 ms reads as 0 and
    // one second later as 30.
    EXPECT_EQ(comm.GetClock()->GetTimeStamp(9000), 0u);
    EXPECT_EQ(comm.GetClock()->GetTimeStamp(10000), 30u);
}

} // namespace
