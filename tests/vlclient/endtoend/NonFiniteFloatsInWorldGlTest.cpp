// Float fields from the world server that hold no finite number, in the running program with its window
// (SDL's offscreen driver over Mesa): every float field of every message the client takes from the world
// server is sent with NaN, an infinity and a negative infinity. Each gives one error line naming the message
// and the field; the message reaches nothing (an object's create record keeps 0 in the field), and the map
// is drawn as before, read back from the GL device. A time of day whose speed is huge but finite is kept for
// long enough that a clock run on by it would overflow: the ground is still drawn, and one error line names
// the speed whose steps were refused.
#include "support/WorldServerTest.h"

#include "game_engine/core/Engine3d.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/CombatReportMessages.h"
#include "messages/DropPodMessages.h"
#include "messages/EnvironmentMessages.h"
#include "messages/MapOverlayMessages.h"
#include "messages/MessageBitStream.h"
#include "messages/ObjectProgressMessages.h"
#include "messages/ServiceMessages.h"
#include "messages/WorldStateMessages.h"
#include "support/DefinitionsFixture.h"
#include "support/ObjectCreateBytes.h"
#include "support/TestObjectManager.h"
#include "testkit/OffscreenDisplay.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "vlengine/TrainingMapWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kToken = "e2e-token-non-finite-0123456789a";
constexpr uint16_t kSoldierGuid = 300;
// The other soldiers, one for each create record with a bad value, from this guid on.
constexpr uint16_t kFirstOtherGuid = 301;
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 900;
constexpr int kSettleFrames = 3;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();
const float kBadValues[] = {kNaN, kInfinity, -kInfinity};

// The value of field k of a message: the bad value in the field under test, a plain one elsewhere.
struct Pick {
    size_t field;
    float bad;
    float operator()(size_t k, float plain) const { return k == field ? bad : plain; }
    MessageVector Vector(size_t first, MessageVector plain) const
    {
        return {(*this)(first, plain.x), (*this)(first + 1, plain.y), (*this)(first + 2, plain.z)};
    }
};

// A message with float fields, their names in wire order, and the message built with one of them bad.
struct FloatMessage {
    const char* type;
    std::vector<std::string> fields;
    std::function<std::unique_ptr<GameMessage>(const Pick&)> make;
};

const std::vector<FloatMessage>& FloatMessages()
{
    static const std::vector<FloatMessage> messages = {
        {"PPT_TIMEOFDAY",
         {"time", "speed"},
         [](const Pick& p) { return std::make_unique<TimeOfDayMessage>(p(0, 43200.0f), p(1, 2.0f)); }},
        {"PPT_WEATHER",
         {"clouds[0].locationX", "clouds[0].locationY", "clouds[0].velocityX", "clouds[0].velocityY",
          "storms[0].locationX", "storms[0].locationY"},
         [](const Pick& p) {
             auto weather = std::make_unique<WeatherMessage>();
             weather->AddCloud({1, p(0, 0.25f), p(1, 0.5f), p(2, 1.0f), p(3, 0.5f)});
             weather->AddStorm({p(4, 0.2f), p(5, 0.3f), 60, 100});
             return weather;
         }},
        {"PPT_EMPIREINCENTIVES",
         {"experience[0]", "experience[1]", "experience[2]", "hitPoints[0]", "hitPoints[1]", "hitPoints[2]",
          "population[0]", "population[1]", "population[2]"},
         [](const Pick& p) {
             return std::make_unique<EmpireIncentivesMessage>(
                 EmpireIncentivesMessage::PerEmpire{p(0, 1.0f), p(1, 1.1f), p(2, 1.2f)},
                 EmpireIncentivesMessage::PerEmpire{p(3, 1.0f), p(4, 1.0f), p(5, 1.0f)},
                 EmpireIncentivesMessage::PerEmpire{p(6, 0.3f), p(7, 0.3f), p(8, 0.4f)});
         }},
        {"PPT_PROJECTILESTATE",
         {"velocity.x", "velocity.y", "velocity.z"},
         [](const Pick& p) {
             return std::make_unique<ProjectileStateMessage>(900, MessageVector{520, 512, 4},
                                                             p.Vector(0, {10, 0, 0}), MessageAngles{}, 0);
         }},
        {"PPT_DROPPODLAUNCHRESPONSE",
         {"dropX", "dropY"},
         [](const Pick& p) {
             return std::make_unique<DropPodLaunchResponseMessage>(0, kSoldierGuid, "map14", p(0, 500.0f),
                                                                   p(1, 500.0f));
         }},
        {"PPT_DROPPODFREEFALLING",
         {"dropPosition.x", "dropPosition.y", "dropPosition.z", "velocity.x", "velocity.y", "velocity.z",
          "camPosition.x", "camPosition.y", "camPosition.z"},
         [](const Pick& p) {
             return std::make_unique<DropPodFreeFallingMessage>(
                 901, p.Vector(0, {500, 500, 300}), p.Vector(3, {0, 0, -20}), p.Vector(6, {500, 490, 310}));
         }},
        {"PPT_UPLINKPOSITIONEVENT",
         {"jammingRadius", "distance"},
         [](const Pick& p) {
             return std::make_unique<UplinkPositionEventMessage>(UplinkPositionEventMessage::kJamming,
                                                                 MessageVector{500, 500, 0}, 14, p(0, 50.0f),
                                                                 p(1, 20.0f), 10000, 5000);
         }},
        {"PPT_HACKOBJECT",
         {"duration"},
         [](const Pick& p) {
             return std::make_unique<HackObjectMessage>(kSoldierGuid, 902, 0, 10, p(0, 5.0f), 0);
         }},
        {"PPT_DEBUGDRAW",
         {"value", "size"},
         [](const Pick& p) {
             return std::make_unique<DebugDrawMessage>(1, p(0, 1.0f), MessageVector{500, 500, 2}, p(1, 2.0f));
         }},
        {"PPT_VEHICLEOVERRIDE",
         {"turn"},
         [](const Pick& p) {
             auto message = std::make_unique<VehicleOverrideMessage>();
             message->SetHasTurn(true);
             message->SetTurn(p(0, 0.5f));
             return message;
         }},
    };
    return messages;
}

// The float fields of a soldier's detailed create record, in wire order: grief points, then the equipment
// lock's remaining seconds.
const std::vector<std::string> kAvatarFields = {"griefPoints", "equipmentLockTime"};
// The grief points the record is made with, which tell where the fields stand in it.
constexpr float kGriefMarker = 1234.5f;

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The bit offset of the 32 bits that hold the value in the message, or -1 unless there is exactly one.
int64_t FindFloat(const std::vector<uint8_t>& message, float value)
{
    MessageBitStream in;
    in.SetData(message.data(), uint32_t(message.size()));
    int64_t found = -1;
    for (uint32_t at = 0; at + 32 <= in.GetBitLength(); ++at) {
        in.SetReadPosition(at);
        if (in.ReadU32() == Bits(value)) {
            if (found >= 0)
                return -1;
            found = at;
        }
    }
    return found;
}

// The message with the 32 bits at the bit offset holding the value instead: the setters of the objects
// keep their fields finite, so a bad value goes in after the record is made.
std::vector<uint8_t> WithFloatAt(const std::vector<uint8_t>& message, uint32_t at, float value)
{
    MessageBitStream in;
    in.SetData(message.data(), uint32_t(message.size()));
    MessageBitStream out;
    const auto copy = [&](uint32_t bits) {
        for (; bits >= 8; bits -= 8)
            out.WriteByteBits(uint8_t(in.ReadUnsigned(8)), 8);
        if (bits > 0)
            out.WriteBitsMasked(in.ReadUnsigned(bits), bits);
    };
    copy(at);
    out.WriteFloat(value);
    in.ReadU32();
    copy(in.GetBitLength() - at - 32);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetByteLength());
}

// A value as the client's log line writes it.
std::string ValueText(float value)
{
    return std::to_string(value);
}

// A record as the world server frames it: its length, then its bytes.
testkit::LoopbackServer::Bytes Framed(const std::vector<uint8_t>& message)
{
    testkit::LoopbackServer::Bytes record = {uint8_t(message.size()), uint8_t(message.size() >> 8)};
    record.insert(record.end(), message.begin(), message.end());
    return record;
}

class NonFiniteFloatsInWorldGlTest : public endtoend::WorldServerTest {
protected:
    // Ahead of the program, which it outlives.
    testkit::OffscreenVideo offscreen;
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::SoldierRecord(kSoldierGuid, TrainingMapWriter::kStart);
        ASSERT_FALSE(entry.createRecords.empty());
        // The other soldiers' create records, one for each bad value in each float field, made before the
        // program runs (the manager that makes them is the process's while it lives).
        testkit::DefinitionsFixture definitions(endtoend::SoldierDefinitions());
        testkit::TestObjectManager manager(definitions.Database());
        for (size_t field = 0; field < kAvatarFields.size(); ++field) {
            for (float bad : kBadValues) {
                const auto guid = uint16_t(kFirstOtherGuid + avatarRecords.size());
                auto* soldier = static_cast<Avatar*>(manager.Create("soldier", guid));
                ASSERT_NE(soldier, nullptr);
                soldier->SetPosition(TrainingMapWriter::kStart + Vector3d{8.0f, 0.0f, 0.0f});
                soldier->SetGriefPoints(kGriefMarker);
                const std::vector<uint8_t> bytes = testkit::ObjectCreateBytes(*soldier, true);
                const int64_t grief = FindFloat(bytes, kGriefMarker);
                ASSERT_GE(grief, 0);
                avatarRecords.push_back(
                    Framed(WithFloatAt(bytes, uint32_t(grief + 32 * int64_t(field)), bad)));
                avatarCases.push_back(kAvatarFields[field] + " is " + ValueText(bad));
            }
        }
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
        client.headless = false;
    }

    // The grass-green pixels of the lower half of the picture: the ground the map draws.
    static int GroundPixels(const testkit::ProgramScreen& picture)
    {
        int ground = 0;
        for (uint32_t y = picture.height / 2; y < picture.height; ++y)
            for (uint32_t x = 0; x < picture.width; ++x) {
                const uint32_t p = picture.At(x, y);
                const int red = int((p >> 16) & 0xFF), green = int((p >> 8) & 0xFF), blue = int(p & 0xFF);
                if (green > red + 30 && green > blue + 30)
                    ++ground;
            }
        return ground;
    }

    int Count(const std::string& log, const std::string& text) const
    {
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    Entry entry;
    std::vector<testkit::LoopbackServer::Bytes> avatarRecords;
    std::vector<std::string> avatarCases;
};

TEST_F(NonFiniteFloatsInWorldGlTest, EveryBadFloatIsLoggedOnceAndReachesNothingAndTheMapStillDraws)
{
    // Every message case and every create record, sent one a frame.
    std::vector<std::function<bool()>> sends;
    std::vector<std::string> expectedLines;
    for (const FloatMessage& message : FloatMessages())
        for (size_t field = 0; field < message.fields.size(); ++field)
            for (float bad : kBadValues) {
                sends.push_back([this, &message, field, bad] {
                    std::unique_ptr<GameMessage> built = message.make(Pick{field, bad});
                    return client.world.SendRecords({built.get()});
                });
                expectedLines.push_back(std::string("Dropped a ") + message.type + " message: its field " +
                                        message.fields[field] + " is " + ValueText(bad) +
                                        ", not a finite number");
            }
    for (size_t i = 0; i < avatarRecords.size(); ++i) {
        sends.push_back([this, i] { return client.world.SendPayload(avatarRecords[i]); });
        expectedLines.push_back("Read as 0 in a PPT_OBJECTCREATEDETAILED message: its field " +
                                avatarCases[i] + ", not a finite number");
    }

    testkit::ProgramScreen before;
    testkit::ProgramScreen after;
    size_t sent = 0;
    int settle = 0;
    float timeOfDay = 0.0f;
    float dayStep = -1.0f;
    bool timeKept = true;
    bool griefFinite = true;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the map is drawn and read back", "every bad value is sent", "the map is drawn again and read back"},
        [&](testkit::StepTrace& steps) {
            Engine3d* engine = Engine3d::Get();
            if (engine == nullptr || ++settle < kSettleFrames)
                return;
            if (steps.Next() == 4) {
                if (steps.Check(before.Read()))
                    timeOfDay = engine->GetTimeOfDay();
                return;
            }
            if (steps.Next() == 5) {
                // The engine's clock of the day goes on by the frame, never to a value that is no number.
                // The engine's clock of the day goes on by the same step each frame: no message set its time
                // or its rate, let alone to a value that is no number.
                const float now = engine->GetTimeOfDay();
                const float step = std::fmod(now - timeOfDay + 86400.0f, 86400.0f);
                timeKept =
                    timeKept && std::isfinite(now) && (dayStep < 0.0f || std::fabs(step - dayStep) < 1.0f);
                if (dayStep < 0.0f)
                    dayStep = step;
                timeOfDay = now;
                if (sent < sends.size() && sends[sent]())
                    ++sent;
                GameObjectManager* objects = GameObjectManager::Instance();
                for (size_t i = 0; objects != nullptr && i < avatarRecords.size(); ++i)
                    if (GameObject* other = objects->GetObject(uint16_t(kFirstOtherGuid + i)))
                        griefFinite =
                            griefFinite && std::isfinite(static_cast<Avatar*>(other)->GetGriefPoints());
                // The last create record has made its soldier.
                if (steps.Check(sent == sends.size() && objects != nullptr &&
                                objects->GetObject(uint16_t(kFirstOtherGuid + avatarRecords.size() - 1)) !=
                                    nullptr))
                    settle = 0;
                return;
            }
            steps.Check(after.Read());
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; sent " << sent << " of " << sends.size();
    if (const char* keep = std::getenv("VL_KEEP_FRAME"))
        after.Keep(keep);

    const std::string log = client.Log("client_error.log");
    for (const std::string& line : expectedLines)
        EXPECT_EQ(Count(log, line), 1) << line;
    EXPECT_EQ(Count(log, "not a finite number"), int(expectedLines.size()));
    EXPECT_TRUE(timeKept);
    EXPECT_TRUE(griefFinite);
    const int ground = GroundPixels(before);
    EXPECT_GT(ground, int(before.width * before.height / 10)) << "the ground is in view";
    EXPECT_GT(GroundPixels(after), ground * 9 / 10) << "and still drawn";
}

class TimeOfDaySpeedInWorldGlTest : public endtoend::WorldServerTest {
protected:
    // The longest frame the program steps its world by, so the speeds' steps are the largest they can be; the
    // frames each speed is kept: at 1e37 a clock run on without end overflows after some 340 of them.
    static constexpr uint32_t kLongFrameMs = 100;
    static constexpr int kFramesPerSpeed = 400;
    static constexpr float kHugeSpeeds[] = {1e30f, 1e37f, 3.4e38f};

    // Ahead of the program, which it outlives.
    testkit::OffscreenVideo offscreen;
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = endtoend::SoldierRecord(kSoldierGuid, TrainingMapWriter::kStart);
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, endtoend::SoldierDefinitions());
        client.headless = false;
    }

    // The grass-green pixels of the lower half of the picture: the ground the map draws.
    static int Ground(const testkit::ProgramScreen& picture)
    {
        int ground = 0;
        for (uint32_t y = picture.height / 2; y < picture.height; ++y)
            for (uint32_t x = 0; x < picture.width; ++x) {
                const uint32_t p = picture.At(x, y);
                const int red = int((p >> 16) & 0xFF), green = int((p >> 8) & 0xFF), blue = int(p & 0xFF);
                if (green > red + 30 && green > blue + 30)
                    ++ground;
            }
        return ground;
    }
    static int Occurrences(const std::string& log, const std::string& text)
    {
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
    // The speed as the refusal's line names it.
    static std::string AtSpeed(float speed)
    {
        char text[32];
        std::snprintf(text, sizeof text, "at the speed %g", double(speed));
        return text;
    }

    Entry entry;
};

TEST_F(TimeOfDaySpeedInWorldGlTest, AHugeSpeedLeavesTheGroundDrawnAndNamesWhatWasRefused)
{
    std::vector<std::string> steps{"the ground is drawn at noon and read back"};
    for (float speed : kHugeSpeeds)
        steps.push_back("the ground is read back after " + std::to_string(kFramesPerSpeed) + " frames " +
                        AtSpeed(speed));
    testkit::ProgramScreen noon;
    std::vector<testkit::ProgramScreen> after(std::size(kHugeSpeeds));
    std::vector<float> timesOfDay;
    int frames = 0;
    const testkit::StepTrace trace = RunInWorld(
        entry, steps,
        [&](testkit::StepTrace& trail) {
            Engine3d* engine = Engine3d::Get();
            if (engine == nullptr || ++frames < kSettleFrames)
                return;
            // Noon at the usual speed first, then each speed from noon.
            const int row = trail.Next() - 5;
            if (frames == kSettleFrames) {
                TimeOfDayMessage time(43200.0f, row < 0 ? 1.0f : kHugeSpeeds[row]);
                client.world.SendRecords({&time});
                return;
            }
            if (row < 0) {
                if (frames > kSettleFrames + 5 && trail.Check(noon.Read()))
                    frames = 0;
            } else if (frames >= kSettleFrames + kFramesPerSpeed && trail.Check(after[size_t(row)].Read())) {
                timesOfDay.push_back(engine->GetTimeOfDay());
                frames = 0;
            }
        },
        kMaxFrames * 4, kLongFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();

    const int ground = Ground(noon);
    EXPECT_GT(ground, int(noon.width * noon.height / 10)) << "the ground is in view";
    const std::string log = client.Log("client_error.log");
    for (size_t i = 0; i < std::size(kHugeSpeeds); ++i) {
        SCOPED_TRACE(AtSpeed(kHugeSpeeds[i]));
        EXPECT_GT(Ground(after[i]), ground * 9 / 10) << "the ground is still drawn";
        EXPECT_TRUE(std::isfinite(timesOfDay[i]) && timesOfDay[i] >= 0.0f && timesOfDay[i] < 86400.0f)
            << timesOfDay[i];
        EXPECT_EQ(Occurrences(log, AtSpeed(kHugeSpeeds[i])), 1) << log;
    }
    EXPECT_EQ(Occurrences(log, "Refused a step of"), int(std::size(kHugeSpeeds))) << log;
}

} // namespace
