// The camera of the running program follows the player's soldier: in first person it looks along the
// soldier's view with his own body hidden, and while the soldier guides a shot it rides the shot, looking
// along its flight, detached, with the soldier's body drawn where he stands.
#include "support/WorldServerTest.h"

#include "game_engine/core/EulerAngles16.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/game_object_events.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/VorlaneUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Compares the camera's target position, angles and mode with the soldier and then with his
// missile, frame by frame in the running client. CreateRecords builds the armed soldier in a
// manager of its own and turns him into the records the world is entered with. In the run the
// callback first tilts his view and checks the first-person camera, then fires until he has a
// guided object and checks the camera against that object. The last values read are kept outside
// the callback, so a failed run can print them.
const std::string kToken = "e2e-token-soldier-camera-0123456";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kGuiderGuid = 310;
constexpr uint16_t kMissilesGuid = 311;
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 600;

// The soldier and a launcher whose missiles its shooter steers.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb;
    adb.Section("soldier").Line("add_resource soldier").Line("add_property soldier type avatar");
    endtoend::DefineLiteArmours(adb);
    adb.Section("missile")
        .Line("add_resource missile")
        .Line("add_property missile type projectile")
        .Line("add_property missile initial_velocity 10")
        .Line("add_property missile lifespan 20")
        .Line("add_property missile hasgravity false")
        .Line("add_property missile player_guided true");
    // The definitions are chained by name: the guider takes "missiles" as ammunition, and
    // "missiles" names "missile" as the projectile that flies.
    adb.Section("missiles")
        .Line("add_resource missiles")
        .Line("add_property missiles type ammunition")
        .Line("add_property missiles projectile missile");
    auto& guider = adb.Section("guider")
                       .Line("add_resource guider")
                       .Line("add_property guider type weapon")
                       .Line("add_property guider firemode0_ammo_types missiles")
                       .Line("add_property guider firemode0_refiretime 200");
    for (const std::string& line : endtoend::HandWeaponModel("guider"))
        guider.Line(line);
    return adb;
}

// Builds the soldier with the guider in his slot 0 and the missiles in the guider's slot 0, then
// writes one record for each. Any failure on the way returns an empty vector, which SetUp treats
// as fatal.
std::vector<uint8_t> CreateRecords()
{
    testkit::DefinitionsFixture definitions(Definitions());
    // The manager works on the database of the fixture above, so the fixture is declared first and
    // outlives it.
    testkit::TestObjectManager manager(definitions.Database());
    GameObject* soldier = manager.Create("soldier", kSoldierGuid);
    GameObject* guider = manager.Create("guider", kGuiderGuid);
    GameObject* missiles = manager.Create("missiles", kMissilesGuid);
    if (soldier == nullptr || guider == nullptr || missiles == nullptr)
        return {};
    soldier->SetPosition(kSoldierAt);
    static_cast<Avatar*>(soldier)->SetName(u"Able");
    // Dressed, he has the body whose hand holds the launcher the missiles leave.
    if (!endtoend::DressLightTrooper(*soldier))
        return {};
    missiles->SetQuantity(3);
    if (!soldier->AddChild(guider, 0) || !guider->AddChild(missiles, 0))
        return {};
    std::vector<uint8_t> records;
    // The holder comes before what he holds: soldier, guider, missiles.
    for (const GameObject* object : {soldier, guider, missiles})
        endtoend::AppendCreateRecord(records, *object);
    return records;
}

class SoldierCameraInWorldTest : public endtoend::WorldServerTest {
protected:
    void SetUp() override
    {
        entry.playerGuid = kSoldierGuid;
        entry.createRecords = CreateRecords();
        // Stops before the world is set up if an object could not be made, dressed or put in its
        // slot.
        ASSERT_FALSE(entry.createRecords.empty());
        SetUpWorld(kToken, Definitions());
    }
    static GameObject* Object(uint16_t guid)
    {
        GameObjectManager* objects = GameObjectManager::Instance();
        return objects != nullptr ? objects->GetObject(guid) : nullptr;
    }
    static CameraManager* Camera()
    {
        VorlaneUI* ui = VorlaneUI::Get();
        return ui != nullptr ? ui->GetCameraManager() : nullptr;
    }

    // Whether the soldier's own model is drawn (the view shows it only from a detached camera).
    static bool BodyDrawn(const GameObject& soldier)
    {
        // A soldier without a client object counts as not drawn.
        return soldier.mClientObject != nullptr &&
               (soldier.mClientObject->GetClientFlags() & ClientGameObject::kFlagDraw) != 0;
    }

    Entry entry;
    int frame = 0;
};

TEST_F(SoldierCameraInWorldTest, TheFirstPersonCameraLooksAlongTheViewAndAGuidedShotCarriesTheCamera)
{
    constexpr int32_t kLookDown = 600;
    EulerAngles16 looked;
    Vector3d shotAt;
    Vector3d cameraAt;
    EulerAngles16 cameraAngles;
    int32_t flightYaw = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the soldier looks down: the first-person camera looks down with him, his body hidden",
         "the soldier fires a guided missile: the camera rides the missile, looking along its flight, in its "
         "target view with the soldier's body drawn"},
        [&](testkit::StepTrace& t) {
            auto* soldier = static_cast<Avatar*>(Object(kSoldierGuid));
            CameraManager* camera = Camera();
            // The counter moves only when both soldier and camera exist, and the first nine such
            // frames are passed over before anything is checked.
            if (soldier == nullptr || camera == nullptr || ++frame < 10)
                return;
            // Read ahead of the steps on each frame, so both steps judge the camera as it stands
            // before the callback changes the view or fires.
            cameraAt = camera->GetTargetPosition();
            cameraAngles = camera->GetTargetAngles();
            if (t.Next() == 4) {
                // Setting the view ends this frame's work; the camera is compared in a later
                // frame, after it has had time to follow. If the view has changed from the wanted
                // pitch by then, it is set again.
                if (soldier->GetViewAngles().y != kLookDown) {
                    soldier->SetViewAngles(0, kLookDown, 0);
                    return;
                }
                looked = cameraAngles;
                // The camera's pitch must be the body's own pitch plus the 600 of the view, while
                // its yaw is the body's yaw alone, since the view was turned only in pitch.
                t.Check(camera->GetMode() == CameraManager::kFirstPerson && !BodyDrawn(*soldier) &&
                        cameraAngles.y == soldier->mOrientation.y + kLookDown &&
                        cameraAngles.z == soldier->mOrientation.z);
                return;
            }
            GameObject* missile = soldier->GetGuidedObject();
            if (missile == nullptr) {
                // Levels the view again before firing, so the shot is not fired with the downward
                // pitch of the step before.
                soldier->SetViewAngles(0, 0, 0);
                // Tries a shot on every twentieth frame, once a second at 50 ms a frame, until the
                // soldier has a guided object.
                if (frame % 20 == 0)
                    if (GameObject* guider = Object(kGuiderGuid))
                        guider->RaiseEvent(kEventWeaponShotFired);
                return;
            }
            shotAt = missile->mPosition;
            // Turns the flight direction into the camera's angle units, 16384 to a full turn:
            // 2607.5945 is 16384 / (2 * pi). The mask brings negative angles into 0 to 16383;
            // flight along -y gives -4096, which becomes 12288.
            flightYaw = static_cast<int32_t>(std::lround(std::atan2(missile->mVelocity.y, missile->mVelocity.x) *
                                                         2607.5945f)) &
                        0x3fff;
            const float dx = cameraAt.x - shotAt.x;
            const float dy = cameraAt.y - shotAt.y;
            const float dz = cameraAt.z - shotAt.z;
            // The camera must be within 0.01 of the missile (0.01 squared is 1e-4), and its yaw
            // may differ by one unit for rounding. The missile must also be more than 1 away from
            // where the soldier was placed, so a camera that stayed with him cannot pass.
            t.Check(dx * dx + dy * dy + dz * dz < 1e-4f && std::abs(cameraAngles.z - flightYaw) <= 1 &&
                    shotAt.DistanceSquared(kSoldierAt) > 1.0f && camera->GetMode() == CameraManager::kTarget &&
                    BodyDrawn(*soldier));
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    // If a step was not reached, the text gives the last camera and missile values read; a flight
    // yaw of -1 means no guided missile was ever seen.
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; looked " << looked.y << "; the camera at " << cameraAt.x
                                << " " << cameraAt.y << " " << cameraAt.z << " yaw " << cameraAngles.z
                                << ", the missile at " << shotAt.x << " " << shotAt.y << " " << shotAt.z
                                << " flying toward " << flightYaw;
}

} // namespace
