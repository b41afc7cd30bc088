// The game controller's detection over frames, with scripted line-of-sight rays: friendly and enemy levels,
// the one ray a frame shared by the enemy soldiers within 200 m, the ranges objects drop out at, the squad's
// spotting reports and the server's detection reports.
#include "GameControllerFixture.h"

#include "game_engine/spatial/RaytraceTask.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/CarriedItems.h"
#include "messages/CombatReportMessages.h"
#include "utils/SinCosTables.h"

#include <algorithm>
#include <functional>

namespace gametest {
namespace {

// At this length six frames make a tenth of a second and thirty make half a second; the frame
// counts in the tests follow from it.
constexpr float kFrame = 1.0f / 60.0f;
constexpr uint32_t kDetectedMark = 0x8000;
// Being a candidate and being in sight are separate bits: a candidate whose ray hit something else
// keeps only the first. Leaving the range clears both.
constexpr uint32_t kSightCandidate = 0x10000;
constexpr uint32_t kInLineOfSight = 0x20000;

// Parts whose immediate ray is scripted: every ray is kept, and the answer names what it hit (0: nothing).
class RayParts final : public RecordingParts {
public:
    using RecordingParts::RecordingParts;
    // Stands in for the immediate ray: it keeps the request, asks the test's answer for a guid and
    // turns that into a result.
    RaytraceTask* Raytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid,
                           int32_t flags) override
    {
        // Kept before the answer is asked, so rays that hit nothing are counted too.
        rays.push_back({from, to, ignoreGuid, flags});
        // A test that sets no answer gets rays that hit nothing; calling the empty function would
        // throw.
        const int32_t guid = answer ? answer(to) : 0;
        if (guid == 0)
            return nullptr;
        // One task object serves every ray, so a returned hit holds only until the next call.
        hit.Begin(from, to, flags);
        hit.hitGuid = guid;
        return &hit;
    }
    struct Ray {
        Vector3d from, to;
        int32_t ignoreGuid, flags;
    };
    std::vector<Ray> rays;
    // It sees only the aim point, so a script can tell targets apart by position but not by guid.
    std::function<int32_t(const Vector3d& to)> answer;
    RaytraceTask hit;
};

// The player (1, empire 0, squad 5) controlled at the origin, looking along +x; the soldiers, vehicles and
// sensors of the tests have spheres of radius 1.
class GameDetectionTest : public GameControllerTest {
protected:
    // The parts get their comm before the game is built over them, and the player has position,
    // empire, health and squad before he becomes the controlled object.
    GameDetectionTest()
    {
        BuildSinCosTables();
        definitions.Define("trooper").Set("type", "avatar").Set("radius", "1");
        definitions.Define("jeep").Set("type", "vehicle").Set("radius", "1");
        definitions.Define("sensor").Set("type", "motion_alarm_sensor_dest").Set("radius", "1");
        definitions.Define("targeting");
        comm.Init(false);
        myParts.comm = &comm;
        game = std::make_unique<VorlaneGame>(myParts);
        player = static_cast<Avatar*>(Create("trooper", 1, {}, 0));
        player->mHealth = 100.0f;
        player->SetSquadId(5);
        game->SetPlayerObject(1);
    }
    // Position and empire are set right after creation, before the next detection frame can look
    // at the object.
    GameObject* Create(const char* className, uint16_t guid, const Vector3d& at, int32_t empire)
    {
        GameObject* object = myParts.objects->Create(className, guid);
        object->SetPosition(at);
        object->mEmpire = empire;
        return object;
    }
    ClientGameObject* Client(uint16_t guid) { return myParts.objects->ClientOf(guid); }
    // Drives the detection step alone, not a whole game frame. The object manager's clean-up is
    // not run here, so tests of deletion call it themselves.
    void Frames(int count, float seconds = kFrame)
    {
        for (int i = 0; i < count; ++i)
            game->UpdateDetection(seconds);
    }
    // Goes through the client object, so the guid must still belong to a living object; Detected
    // only looks the guid up and may be asked after a deletion.
    float Level(uint16_t guid) { return Client(guid)->GetDetectionLevel(); }
    bool Detected(uint16_t guid) { return game->GetDetectedObjects().count(guid) != 0; }
    // Looks for a record that has both this object and event 22. The pointer is only compared, so
    // the question may be asked about an object already deleted.
    bool Observed(GameObject* object)
    {
        const auto& records = game->mObservationRecords;
        return std::any_of(records.begin(), records.end(),
                           [object](const auto& r) { return r.object == object && r.eventId == 22; });
    }
    // The guids of the spotting reports sent, one list per report.
    std::vector<std::vector<uint16_t>> Reports()
    {
        std::vector<std::vector<uint16_t>> reports;
        // The comm keeps everything the game sends. Empty messages are passed over first, so that
        // reading the type byte is valid, then other types, then whatever fails to unpack.
        for (const std::vector<uint8_t>& bytes : comm.messages) {
            ObjectDetectedMessage report;
            if (bytes.empty() || bytes[0] != 94 ||
                !report.UnpackFrom(bytes.data(), static_cast<int>(bytes.size())))
                continue;
            // Checked for every report: the detector is the player, guid 1, and the type is 0.
            EXPECT_EQ(report.GetDetectorGuid(), 1);
            EXPECT_EQ(report.GetDetectionType(), 0);
            std::vector<uint16_t> guids;
            for (size_t i = 0; i < report.GetDetectedCount(); ++i)
                guids.push_back(report.GetDetected(i));
            reports.push_back(guids);
        }
        return reports;
    }

    RayParts myParts{journal, definitions.Database(), clock};
    WatchedComm comm;
    Avatar* player = nullptr;
};

TEST_F(GameDetectionTest, FriendlyWithinSixtyMetresIsNeverHiddenAndSpottedJustAfterATenth)
{
    Create("trooper", 2, {30.0f, 0.0f, 0.0f}, 0);  // in the view ray
    Create("trooper", 3, {-30.0f, 0.0f, 0.0f}, 0); // behind
    // Stays 0 if the level never reaches 3, and then the lower bound below fails.
    int fullAt = 0;
    for (int frame = 1; frame <= 12; ++frame) {
        Frames(1);
        EXPECT_TRUE(Detected(2) && Detected(3)) << "frame " << frame;
        if (fullAt == 0 && Level(2) == 3.0f)
            fullAt = frame;
        // The soldier behind is in the detected set from the first frame, yet his level stays at
        // 0: the set and the level are separate results.
        EXPECT_EQ(Level(3), 0.0f);
    }
    EXPECT_GT(fullAt * kFrame, 0.1f);
    // The bounds are 0.1 s and about 0.133 s. Six frames only come to the threshold, so the
    // seventh, at about 0.117 s, is the one expected.
    EXPECT_LT(fullAt * kFrame, 0.1f + 2 * kFrame);
    EXPECT_FLOAT_EQ(Client(2)->GetDetectionThreshold(), 0.1f);
    EXPECT_NE(Client(3)->GetClientFlags() & kDetectedMark, 0u);
}

TEST_F(GameDetectionTest, FriendlyBeyondSixtyMetresShowsOnlyInTheViewRay)
{
    struct Case {
        Vector3d at;
        bool shown;
    };
    const Case cases[] = {
        {{100.0f, 0.0f, 0.0f}, true},                                  // in the view ray
        {{100.0f, 30.0f, 0.0f}, false},                                // beside it
        {{-100.0f, 0.0f, 0.0f}, false},                                // behind
        {{199.0f, 0.0f, 0.0f}, true},   {{201.0f, 0.0f, 0.0f}, false}, // beyond 200 m
    };
    // Each case takes a fresh guid, so no state kept under an earlier one can carry over.
    uint16_t guid = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        Create("jeep", guid, c.at, 0);
        Frames(3);
        EXPECT_EQ(Detected(guid), c.shown);
        // Holds for the shown jeeps as well: after three frames, 0.05 s, they are detected but
        // their level has not risen.
        EXPECT_EQ(Level(guid), 0.0f);
        myParts.objects->RemoveObject(myParts.objects->GetObject(guid), true);
        // Runs detection once without the removed jeep before the next case places its own.
        Frames(1);
        ++guid;
    }
}

TEST_F(GameDetectionTest, OneLineOfSightRayAFrameSharedInTurn)
{
    Create("trooper", 2, {50.0f, 0.0f, 0.0f}, 1);
    // Every ray reports soldier 2, whoever it was aimed at. That puts him in sight now and makes
    // the rays at the later soldiers count as blocked.
    myParts.answer = [](const Vector3d&) { return 2; };
    Frames(4);
    ASSERT_EQ(myParts.rays.size(), 4u) << "a single candidate gets a ray every frame";
    // This reference is good only until more frames run, since a new ray can move the vector's
    // storage.
    const RayParts::Ray& ray = myParts.rays[0];
    EXPECT_FLOAT_EQ(ray.to.x, 50.0f);
    EXPECT_FLOAT_EQ(ray.to.z, 1.6f);
    EXPECT_EQ(ray.ignoreGuid, 1);
    EXPECT_EQ(ray.flags, 15);
    EXPECT_NE(Client(2)->GetClientFlags() & kInLineOfSight, 0u);
    EXPECT_GT(Level(2), 0.0f);

    // They stand at y 30, 40 and 50, and soldier 2 at y 0, so the y of an aim point tells which
    // candidate the ray was for.
    for (uint16_t guid = 3; guid <= 5; ++guid)
        Create("trooper", guid, {50.0f, 10.0f * guid, 0.0f}, 1);
    Frames(1); // the new candidates join
    myParts.rays.clear();
    Frames(8);
    ASSERT_EQ(myParts.rays.size(), 8u);
    // The eight rays are read as frames 1 to 4 and 5 to 8. Four different y values in each group
    // mean that nobody was skipped or served twice.
    for (int window = 0; window < 2; ++window) {
        std::set<float> targets;
        for (int i = 0; i < 4; ++i)
            targets.insert(myParts.rays[window * 4 + i].to.y);
        EXPECT_EQ(targets.size(), 4u) << "each of four candidates once every fourth frame";
    }
    EXPECT_EQ(Client(3)->GetClientFlags() & kInLineOfSight, 0u) << "the ray hit another soldier";
}

TEST_F(GameDetectionTest, CloseSoldierOutOfViewDoesNotKeepTheRayFromOthers)
{
    Create("trooper", 2, {-10.0f, 0.0f, 0.0f}, 1); // within the identification range, behind
    Frames(1);
    EXPECT_TRUE(myParts.rays.empty()) << "no ray to a close soldier out of view";
    Create("trooper", 3, {50.0f, 0.0f, 0.0f}, 1);
    Frames(4);
    // The close soldier is passed over in its turns: the other gets a ray at least every second frame.
    ASSERT_GE(myParts.rays.size(), 2u);
    for (const RayParts::Ray& ray : myParts.rays)
        EXPECT_FLOAT_EQ(ray.to.x, 50.0f);
}

TEST_F(GameDetectionTest, CrouchingSoldierIsAimedLower)
{
    auto* crouching = static_cast<Avatar*>(Create("trooper", 2, {50.0f, 0.0f, 0.0f}, 1));
    crouching->SetCrouching();
    Frames(1);
    ASSERT_EQ(myParts.rays.size(), 1u);
    // The aim is 0.56 m below the 1.6 m used for a standing soldier.
    EXPECT_NEAR(myParts.rays[0].to.z, 1.04f, 1e-5f);
}

TEST_F(GameDetectionTest, LeavingTwoHundredMetresDropsTheCandidate)
{
    GameObject* enemy = Create("trooper", 2, {100.0f, 0.0f, 0.0f}, 1);
    myParts.answer = [](const Vector3d&) { return 2; };
    Frames(2);
    ASSERT_EQ(game->GetSightCandidates(), std::vector<ClientGameObject*>{Client(2)});
    EXPECT_TRUE(Observed(enemy));
    std::vector<ClientGameObject*> shown;
    game->GetShownObjects(shown);
    // The shown objects include sight candidates; the player himself is not among them.
    EXPECT_EQ(shown, std::vector<ClientGameObject*>{Client(2)});

    // One metre past the limit. A single frame must drop the candidate, both flags, the
    // observation record and the level together, with no gradual fading.
    enemy->SetPosition({201.0f, 0.0f, 0.0f});
    Frames(1);
    EXPECT_TRUE(game->GetSightCandidates().empty());
    EXPECT_EQ(Client(2)->GetClientFlags() & (kSightCandidate | kInLineOfSight), 0u);
    EXPECT_FALSE(Observed(enemy));
    EXPECT_EQ(Level(2), 0.0f);
}

// A candidate whose object is deleted leaves the list at once, not at the next detection frame.
TEST_F(GameDetectionTest, ADeletedCandidateLeavesTheListAtOnce)
{
    GameObject* enemy = Create("trooper", 2, {100.0f, 0.0f, 0.0f}, 1);
    myParts.answer = [](const Vector3d&) { return 2; };
    Frames(2);
    ASSERT_EQ(game->GetSightCandidates().size(), 1u);
    myParts.objects->RemoveObject(enemy, true);
    // The qualified call runs the base class's clean-up only, not an override. No detection frame
    // follows, so the empty list must come from the deletion itself.
    myParts.objects->GameObjectManager::Update(); // the deletion is announced at the clean-up
    EXPECT_TRUE(game->GetSightCandidates().empty());
}

// A friendly soldier seen close by is detected; when he changes sides he becomes a sight candidate as well,
// and a deletion takes him out of both lists (clearing them later would touch the deleted object).
TEST_F(GameDetectionTest, ADeletedSoldierDetectedAndACandidateLeavesBothLists)
{
    GameObject* soldier = Create("trooper", 2, {30.0f, 0.0f, 0.0f}, 0);
    Frames(1);
    ASSERT_TRUE(Detected(2));
    // Changed directly on the object, after he was detected as a friend; the next frames find him
    // an enemy while he is still in the detected set.
    soldier->mEmpire = 1;
    myParts.answer = [](const Vector3d&) { return 2; };
    Frames(2);
    ASSERT_EQ(game->GetSightCandidates(), std::vector<ClientGameObject*>{Client(2)});
    ASSERT_TRUE(Detected(2));
    myParts.objects->RemoveObject(soldier, true);
    myParts.objects->GameObjectManager::Update();
    EXPECT_FALSE(Detected(2));
    EXPECT_TRUE(game->GetSightCandidates().empty());
    EXPECT_FALSE(Observed(soldier));
}

TEST_F(GameDetectionTest, EnemySensorBeyondTwoHundredMetresIsHidden)
{
    // No answer is scripted, so a ray would hit nothing; the sensor is detected in its first frame
    // all the same.
    GameObject* sensor = Create("sensor", 6, {50.0f, 0.0f, 0.0f}, 1);
    Frames(1);
    ASSERT_TRUE(Detected(6));
    EXPECT_NE(Client(6)->GetClientFlags() & kDetectedMark, 0u);
    EXPECT_TRUE(Observed(sensor));

    sensor->SetPosition({210.0f, 0.0f, 0.0f});
    Frames(1);
    EXPECT_FALSE(Detected(6));
    EXPECT_EQ(Client(6)->GetClientFlags() & kDetectedMark, 0u);
    EXPECT_FALSE(Observed(sensor));
}

TEST_F(GameDetectionTest, TargetingImplantWidensTheEnemyRange)
{
    Create("jeep", 7, {220.0f, 0.0f, 0.0f}, 1);
    // Half a second at 220 m, past the usual 200 m, leaves the jeep unseen with its level at 0.
    Frames(30);
    EXPECT_FALSE(Detected(7));
    EXPECT_EQ(Level(7), 0.0f);

    // The slot must exist before it takes an implant, which is then enabled and made active. Each
    // step is asserted, because the rest of the test means nothing without it.
    ASSERT_TRUE(player->SetImplantSlotCount(1));
    ASSERT_TRUE(player->SetImplant(0, 1));
    ASSERT_TRUE(player->SetImplantEnabled(0, true));
    ASSERT_TRUE(player->SetImplantActive(0, true));
    Frames(30);
    EXPECT_TRUE(Detected(7));
    // Before the threshold the level equals the seconds seen: 30 frames give 0.5.
    EXPECT_NEAR(Level(7), 0.5f, 1e-3f);
    // 0.25 + 1.75 x (48400 - 1600) / (62500 - 1600)
    EXPECT_NEAR(Client(7)->GetDetectionThreshold(), 1.5948f, 1e-3f);
    // With the 30 before, 96 frames make 1.6 s, just over the threshold of 1.5948 s; 95 would make
    // 1.583 s and fall short.
    Frames(66);
    EXPECT_EQ(Level(7), 3.0f);
}

TEST_F(GameDetectionTest, SpottingReportsOncePerSecondInASquad)
{
    struct Case {
        const char* name;
        int32_t squad;
        float health;
        int32_t jeepEmpire;
        std::vector<std::vector<uint16_t>> reports;
    };
    // Only the first case meets every condition; each of the others breaks one: the squad, the
    // player's health or the jeep's empire.
    const Case cases[] = {
        {"in a squad", 5, 100.0f, 1, {{7}, {7}}},
        {"outside a squad", 0, 100.0f, 1, {}},
        {"dead", 5, 0.0f, 1, {}},
        {"no enemy", 5, 100.0f, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Create("jeep", 7, {30.0f, 0.0f, 0.0f}, c.jeepEmpire);
        Create("trooper", 8, {20.0f, 0.0f, 0.0f}, 0);  // a friendly soldier seen fully
        Create("sensor", 9, {-210.0f, 0.0f, 0.0f}, 1); // a hidden enemy
        player->SetSquadId(c.squad);
        player->mHealth = c.health;
        // Drops what the previous case sent, so the reports read below belong to this case.
        comm.messages.clear();
        Frames(9, 0.1f);
        EXPECT_TRUE(Reports().empty()) << "none before a second";
        // Brings the total to 2.1 s, so reports fall due after one and two seconds; the extra
        // tenth keeps float rounding from deciding the count.
        Frames(12, 0.1f);
        EXPECT_EQ(Reports(), c.reports);
        // The friendly soldier is fully seen, so his absence from the reports is due to his side
        // and not to a low level.
        EXPECT_EQ(Level(8), 3.0f);
        for (uint16_t guid : {7, 8, 9})
            myParts.objects->RemoveObject(myParts.objects->GetObject(guid), true);
        // A frame of no length lets detection run after the removals without adding any time.
        Frames(1, 0.0f);
    }
}

TEST_F(GameDetectionTest, ServerReportsMarkAndAutoTarget)
{
    GameObject* soldier = Create("trooper", 2, {10.0f, 0.0f, 0.0f}, 1);
    GameObject* vehicle = Create("jeep", 7, {20.0f, 0.0f, 0.0f}, 1);

    ObjectDetectedMessage byAvatar(*player, *player, 0);
    byAvatar.AddDetected(*soldier);
    byAvatar.AddDetected(*player); // any listed object
    DeliverMessage(byAvatar);
    EXPECT_TRUE(soldier->IsDetected());

    // Aimed at guid 2 first, so that finding 1 afterwards proves the report moved the target.
    vehicle->StartAutoTargeting(2);
    ObjectDetectedMessage aimed(*vehicle, *vehicle, 1);
    aimed.AddDetected(*player);
    DeliverMessage(aimed);
    EXPECT_EQ(vehicle->GetAutoTargetGuid(), 1);

    ObjectDetectedMessage empty(*vehicle, *vehicle, 1);
    DeliverMessage(empty);
    EXPECT_FALSE(vehicle->IsAutoTargeting()) << "an empty list clears the auto-target";

    // The empty list has just cleared the target, so it is set again; the same message is then
    // delivered, and only the destroyed flag differs.
    vehicle->StartAutoTargeting(2);
    vehicle->mFlags |= GameObject::kFlagDestroyed;
    DeliverMessage(empty);
    EXPECT_TRUE(vehicle->IsAutoTargeting()) << "a destroyed detector is ignored";

    // A motion sensor raises its alarm on what it saw, for the class's 750 ms in whole seconds.
    auto* sensor = static_cast<MotionAlarmSensor*>(Create("sensor", 9, {5.0f, 0.0f, 0.0f}, 1));
    GameObject* scout = Create("trooper", 11, {6.0f, 0.0f, 0.0f}, 0);
    // Rules out that the scout was marked earlier, so the mark at the end comes from the alarm.
    ASSERT_FALSE(scout->IsDetected());
    ObjectDetectedMessage alarm(*sensor, *sensor, 0);
    alarm.AddDetected(*scout);
    DeliverMessage(alarm);
    EXPECT_EQ(sensor->GetDetectedTargetGuid(), 11);
    // The 750 ms come out as 1 second; cutting off the fraction would give 0.
    EXPECT_EQ(sensor->GetDetectionTime(), 1u);
    EXPECT_TRUE(scout->IsDetected());
}

} // namespace
} // namespace gametest
