// The player's soldier uses things in the running program: at a vehicle's seat the use key (E) sends the
// mount request to the loopback world server, whose answer seats the soldier; the left hip holster's key
// (1) draws the pistol there and again puts it away, each reported to the world server; crouched, the knife
// holster's key (5) draws the knife.
#include "support/PlayerAtHandTest.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "messages/MessageTypes.h"
#include "messages/MountMessages.h"
#include "messages/ObjectLifecycleMessages.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/AdbWriter.h"
#include "testkit/StepTrace.h"
#include "testkit/vlclient/HeadlessClient.h"
#include "ui/core/UIText.h"
#include "ui/core/UITypeIds.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/vehicles/ClientVehicle.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Runs the client against a loopback world server and checks both what it sends and what it shows.
// Definitions() describes the object classes, SoldierRecords() builds a scene from them and packs
// it as create records, and the fixture hands both over before each test. A test then gives
// RunInWorld a list of steps and a callback run frame by frame: the callback asks the trace which
// step is next, presses keys or sends server messages, and checks the outcome. Locals captured by
// reference carry state from one frame to the next. Requests and reports are read back from the
// packets the server received.
const std::string kToken = "e2e-token-vehicle-use-0123456789a";
constexpr uint16_t kSoldierGuid = 300;
constexpr uint16_t kPistolGuid = 301;
constexpr uint16_t kKnifeGuid = 303;
constexpr uint16_t kJeepGuid = 400;
constexpr uint16_t kOtherGuid = 302;
// The scene is laid out from this point: the jeep starts 30 units along x and the other soldier
// 28, so he stands 2 units from the jeep. At 30 units the player begins outside the jeep's use
// radius of 10.
const Vector3d kSoldierAt{40.0f, 40.0f, 2.0f};
constexpr uint32_t kFrameMs = 50;
// With 50 ms frames this limits a run to 600 * 50 ms = 30 seconds of game time, so a step that
// never passes ends the run and shows up as an unfinished trace.
constexpr int kMaxFrames = 600;

// The same definitions serve the client and the objects packed in SoldierRecords(), so a class or
// property changed here changes on both sides. The jeep has two mount points, numbered from 1 here
// but from 0 in the mount messages: the driver is seat 0 and the rear is seat 1. Its one mount
// zone lists index 1, so the use key is expected to ask for the driver's seat, while the rear is
// filled by server messages. The trunk lies 50 units above the zone, well apart from it.
testkit::AdbWriter Definitions()
{
    testkit::AdbWriter adb;
    adb.Section("soldier").Line("add_resource soldier").Line("add_property soldier type avatar");
    adb.Section("pistol").Line("add_resource pistol").Line("add_property pistol type weapon");
    adb.Section("blade")
        .Line("add_resource blade")
        .Line("add_property blade type weapon")
        .Line("add_property blade is_a_knife true")
        .Line("add_property blade animationtype base");
    // A one-seat vehicle whose driver's mount zone lies at its centre.
    adb.Section("jeep")
        .Line("add_resource jeep")
        .Line("add_property jeep type vehicle")
        .Line("add_property jeep useradius 10")
        .Line("add_property jeep mountpoint1_name driver")
        .Line("add_property jeep mountpoint1_isdriver true")
        .Line("add_property jeep mountpoint1_viewpoint 0 1 1.5")
        .Line("add_property jeep chasecameraviewpoint 0 -3 2")
        .Line("add_property jeep mountpoint2_name rear")
        .Line("add_property jeep mountzone1_mountpointindexes 1")
        .Line("add_property jeep mountzone1_location 0 0 0")
        .Line("add_property jeep trunklocation 0 0 50");
    return adb;
}

// The soldier with the pistol in its left hip holster.
std::vector<uint8_t> SoldierRecords()
{
    // The objects live in a manager of their own, local to this function; what leaves it is their
    // packed bytes. A failure along the way returns an empty buffer, so a half-built scene is
    // never handed on.
    testkit::DefinitionsFixture definitions(Definitions());
    testkit::TestObjectManager manager(definitions.Database());
    GameObject* soldier = manager.Create("soldier", kSoldierGuid);
    GameObject* pistol = manager.Create("pistol", kPistolGuid);
    if (soldier == nullptr || pistol == nullptr)
        return {};
    GameObject* jeep = manager.Create("jeep", kJeepGuid);
    if (jeep == nullptr)
        return {};
    soldier->SetPosition(kSoldierAt);
    static_cast<Avatar*>(soldier)->SetName(u"Able");
    static_cast<Avatar*>(soldier)->SetArmorType(Avatar::kArmorLite, 0);
    jeep->SetPosition(kSoldierAt + Vector3d{30.0f, 0.0f, 0.0f});
    GameObject* knife = manager.Create("blade", kKnifeGuid);
    // The slot numbers matter to the tests: 1 is the left hip holster and 4 the knife holster, and
    // the same numbers come back in HeldReports() when the client draws from them.
    if (knife == nullptr || !soldier->AddChild(pistol, 1) || !soldier->AddChild(knife, 4))
        return {};
    // Another soldier stands by the jeep.
    GameObject* other = manager.Create("soldier", kOtherGuid);
    if (other == nullptr)
        return {};
    other->SetPosition(kSoldierAt + Vector3d{28.0f, 0.0f, 0.0f});
    static_cast<Avatar*>(other)->SetName(u"Baker");
    std::vector<uint8_t> records;
    // The records are appended one after another into a single buffer, the soldier ahead of the
    // pistol and knife he carries.
    endtoend::AppendCreateRecord(records, *soldier);
    endtoend::AppendCreateRecord(records, *pistol);
    endtoend::AppendCreateRecord(records, *knife);
    endtoend::AppendCreateRecord(records, *jeep);
    endtoend::AppendCreateRecord(records, *other);
    return records;
}

class VehicleUseInWorldTest : public endtoend::PlayerAtHandTest {
protected:
    void SetUp() override { SetUpPlayer(kToken, Definitions(), kSoldierGuid, SoldierRecords()); }

    // The mount requests the world server received: the soldier, the vehicle and the seat.
    struct MountRequest {
        uint16_t mounting = 0;
        uint16_t vehicle = 0;
        uint8_t seat = 0;
    };
    // Reads the received packets afresh on each call and keeps nothing in the fixture, so a
    // callback can poll it frame after frame. The requests stay in the order they arrived, which
    // lets a test answer the first one.
    std::vector<MountRequest> MountRequests() const
    {
        std::vector<MountRequest> requests;
        ForEachReceived<MountVehicleMessage>(PPT_MOUNTVEHICLE, [&](const MountVehicleMessage& message) {
            requests.push_back({message.GetMountingGuid(), message.GetVehicleGuid(), message.GetSeat()});
        });
        return requests;
    }
    // The soldiers whose dismount requests the world server heard, in order.
    std::vector<uint16_t> DismountRequests() const
    {
        std::vector<uint16_t> soldiers;
        ForEachReceived<DismountVehicleMessage>(
            PPT_DISMOUNTVEHICLE,
            [&](const DismountVehicleMessage& message) { soldiers.push_back(message.GetGuid()); });
        return soldiers;
    }
    // The held slots the client reported of the soldier, in order.
    std::vector<int32_t> HeldReports() const
    {
        std::vector<int32_t> slots;
        ForEachReceived<ObjectHeldMessage>(PPT_OBJECTHELD, [&](const ObjectHeldMessage& message) {
            if (message.GetGuid() == kSoldierGuid)
                slots.push_back(message.GetHeld());
        });
        return slots;
    }
};

TEST_F(VehicleUseInWorldTest, TheUseKeyAtASeatSendsTheMountRequestAndTheServersAnswerSeatsTheSoldier)
{
    // Set in the frame that moves the jeep. If the jeep were missing in that frame the flag would
    // stay false, and the first step could not pass on the frame count alone.
    bool jeepSent = false;
    int32_t promptAtPress = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"a jeep stands before the soldier", "E pressed at the jeep's seat",
         "the world server hears the mount request", "the server's answer seats the soldier",
         "his mount sequence runs to its end: the jeep learns its driver is seated",
         "E pressed again in the seat", "the world server hears his dismount request"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            if (soldier == nullptr)
                return;
            // Frames count from the moment the client has the soldier, not from the start of the
            // run, so the waits below do not depend on how long entering the world takes.
            ++frame;
            // The steps listed above are numbered from 4, so 4 is the jeep's arrival and 10 the
            // dismount request. Inserting or removing a step means renumbering the comparisons
            // after it.
            if (t.Next() == 4) {
                // Once the soldier stands (a second in), the jeep is driven up before it.
                GameObject* jeep = Object(kJeepGuid);
                if (frame == 20 && jeep != nullptr) {
                    // From 1.5 units ahead the jeep is well within its use radius of 10.
                    PlaceAhead(*jeep, *soldier, 1.5f);
                    jeepSent = true;
                }
                // The jeep is moved at frame 20 and the step passes at frame 31 at the earliest,
                // which gives the client half a second to notice the seat before E is pressed.
                t.Check(jeepSent && frame > 30);
                return;
            }
            if (t.Next() == 5) {
                // Kept for the failure message alone: it tells whether the client offered a seat
                // when the key went down.
                if (VorlaneGame* game = VorlaneGame::Get())
                    promptAtPress = game->GetMountPromptCode();
                // A tap spans several frames, so Tap is called again in each frame until it
                // reports that the press is complete, and that result passes the step.
                t.Check(Tap(SDL_SCANCODE_E));
                return;
            }
            if (t.Next() == 6) {
                if (t.Check(!MountRequests().empty())) {
                    // The server's answer echoes the client's own request, guid for guid and seat
                    // for seat. A request for the wrong vehicle or seat would therefore fail in
                    // the next step or in the expectations at the end.
                    const MountRequest request = MountRequests().front();
                    MountVehicleMessage answer(request.mounting, request.vehicle, request.seat);
                    client.world.SendRecords({&answer});
                }
                return;
            }
            if (t.Next() == 7) {
                // The null test is needed: without it a soldier with no parent would match a jeep
                // that Object() could not find, and the step would pass with nobody seated.
                t.Check(soldier->mParent != nullptr && soldier->mParent == Object(kJeepGuid));
                return;
            }
            if (t.Next() == 8) {
                auto* avatar = dynamic_cast<ClientAvatar*>(soldier->mClientObject);
                auto* jeep = dynamic_cast<ClientVehicle*>(
                    soldier->mParent != nullptr ? soldier->mParent->mClientObject : nullptr);
                // Being attached to the jeep is not enough, since the mount sequence is still
                // running then. The step waits until the avatar records its seat, 1 here for the
                // seat the message calls 0, and the jeep has its ready flag.
                t.Check(avatar != nullptr && avatar->GetLastSeat() == 1 && jeep != nullptr &&
                        jeep->HasStateFlag(ClientVehicle::kStateAutoDriveReady));
                return;
            }
            // Seated, the vehicle key maps hold E: it asks to get out.
            if (t.Next() == 9) {
                t.Check(Tap(SDL_SCANCODE_E));
                return;
            }
            // The run ends at the request. The server sends no answer to it, so the soldier is
            // still in the seat when the callback finishes.
            t.Check(!DismountRequests().empty());
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; the mount prompt at the key: " << promptAtPress;
    const std::vector<MountRequest> requests = MountRequests();
    // Exactly one mount request: the second press of E, made in the seat, must ask to get out and
    // not ask for a seat again.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mounting, kSoldierGuid);
    EXPECT_EQ(requests[0].vehicle, kJeepGuid);
    EXPECT_EQ(requests[0].seat, 0) << "the driver's seat";
    EXPECT_EQ(DismountRequests(), std::vector<uint16_t>{kSoldierGuid});
}

TEST_F(VehicleUseInWorldTest, TheLeftHipHolsterKeyDrawsThePistolAndAgainPutsItAway)
{
    const testkit::StepTrace trace = RunInWorld(
        entry, {"1 pressed draws the pistol, reported to the world server", "1 again puts it away, reported"},
        [&](testkit::StepTrace& t) {
            GameObject* soldier = Object(kSoldierGuid);
            if (soldier == nullptr || ++frame < 20)
                return;
            // The number of reports drives the test: the first step waits for one, the second for
            // two. Their contents are compared after the run, so a wrong slot fails there with
            // both values shown.
            const size_t wanted = t.Next() == 4 ? 1u : 2u;
            if (HeldReports().size() < wanted) {
                // Pressed once per wait, until the report comes (the draw's hold ends first).
                if (keyFrames > 0 || frame % 40 == 0)
                    Tap(SDL_SCANCODE_1);
                return;
            }
            t.Check(true);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_EQ(HeldReports(), (std::vector<int32_t>{1, -1}));
}

TEST_F(VehicleUseInWorldTest, CrouchedTheKnifeHolsterKeyDrawsTheKnifeFromItsHolster)
{
    bool crouchedAtDraw = false;
    int32_t holster = -1;
    const testkit::StepTrace trace = RunInWorld(
        entry, {"C crouches the soldier", "5 draws the knife, reported to the world server"},
        [&](testkit::StepTrace& t) {
            // The cast runs before the null test, which is harmless because a null pointer stays
            // null through it.
            auto* soldier = static_cast<Avatar*>(Object(kSoldierGuid));
            if (soldier == nullptr || ++frame < 20)
                return;
            // The soldier may count as airborne over this map, and an airborne soldier does not crouch: each
            // frame stands him as a landing would.
            soldier->SetTimedFlag(false);
            if (t.Next() == 4) {
                // A new press of C starts once a second, and the frames between finish the tap and
                // give the soldier time to crouch.
                if (keyFrames > 0 || frame % 20 == 0)
                    Tap(SDL_SCANCODE_C);
                t.Check(soldier->IsCrouching());
                return;
            }
            const std::vector<int32_t> reports = HeldReports();
            // Looks for slot 4 anywhere in the reports, so a stray report before it does not stop
            // the step. The exact comparison with {4} after the run is what rules out such strays.
            if (std::find(reports.begin(), reports.end(), 4) == reports.end()) {
                if (keyFrames > 0 || frame % 40 == 0)
                    Tap(SDL_SCANCODE_5);
                return;
            }
            // Taken in the frame the report is first seen, so the expectation below is about the
            // posture during the draw and not about some later moment.
            crouchedAtDraw = soldier->IsCrouching();
            if (auto* avatar = dynamic_cast<ClientAvatar*>(soldier->mClientObject))
                holster = avatar->GetCurrentHolster();
            t.Check(soldier->GetHeldObject() == Object(kKnifeGuid));
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe();
    EXPECT_TRUE(crouchedAtDraw);
    EXPECT_EQ(holster, 4);
    EXPECT_EQ(HeldReports(), (std::vector<int32_t>{4}));
}

// The chat window's status area (where the game's own lines go), narrowed.
std::string ChatArea()
{
    VorlaneUI* ui = VorlaneUI::Get();
    auto* area = ui != nullptr ? static_cast<UIText*>(ui->FindObject("hud.Chat.OutputStatus", UITypeText)) : nullptr;
    std::string out;
    if (area != nullptr)
        for (char16_t unit : area->GetLocalText())
            out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

TEST_F(VehicleUseInWorldTest, SeatsTheServerFillsAreAnnouncedInTheChat)
{
    std::string chat;
    bool otherSeated = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the server seats the soldier at the jeep's wheel: the chat names it the driver",
         "the server seats another soldier at the back: the chat tells the driver"},
        [&](testkit::StepTrace& t) {
            if (++frame < 10)
                return;
            chat = ChatArea();
            if (t.Next() == 4) {
                // Sent in one frame only, whereas the check below it is repeated, so the chat line
                // may take as many frames as it needs.
                if (frame == 10) {
                    MountVehicleMessage seat(kSoldierGuid, kJeepGuid, 0);
                    client.world.SendRecords({&seat});
                }
                t.Check(chat.find("Able took the driver seat.") != std::string::npos);
                return;
            }
            if (!otherSeated) {
                MountVehicleMessage seat(kOtherGuid, kJeepGuid, 1);
                // A cargo mount from the server is only traced: the carrier's client mounts its cargo.
                MountVehicleCargoMessage cargo(kSoldierGuid, kJeepGuid, kOtherGuid, 2);
                // The flag takes the result of sending, so the two messages are tried again in the
                // next frame if they could not be sent, and are not sent again once they were.
                otherSeated = client.world.SendRecords({&seat, &cargo});
            }
            GameObject* other = Object(kOtherGuid);
            // Both halves are needed: the parent shows that the passenger really sits in the jeep,
            // the text that the driver was told of it.
            t.Check(other != nullptr && other->mParent == Object(kJeepGuid) &&
                    chat.find("Baker boarded your vehicle as passenger.") != std::string::npos);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; the chat: " << chat;
    // Each line once: the driver's own line is not repeated when the passenger boards.
    EXPECT_EQ(chat.find("Able took the driver seat."), chat.rfind("Able took the driver seat."));
    // Every seat the server handed out is traced for its developers.
    const std::string info = client.Log("client_info.log");
    // The numbers are the message's own fields: soldier 300, jeep 400, seat 0. The cargo line
    // likewise lists 300, 400, 302 and 2.
    EXPECT_NE(info.find("VorlaneGame::MountVehicle(300,400,0)"), std::string::npos) << info;
    EXPECT_NE(info.find("VorlaneGame::MountVehicle(302,400,1)"), std::string::npos) << info;
    EXPECT_NE(info.find("VorlaneGame::MountVehicleCargo(300,400,302,2)"), std::string::npos) << info;
}

TEST_F(VehicleUseInWorldTest, TheSeatTheServerGivesPlacesTheCameraAndPicksItsChaseMode)
{
    // The jeep's place in the create records, (70, 40, 2). It is neither moved nor turned in this
    // test, so the view points of its definition can be added to it directly.
    const Vector3d jeepAt = kSoldierAt + Vector3d{30.0f, 0.0f, 0.0f};
    auto near = [](const Vector3d& a, const Vector3d& b) {
        return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
    };
    // The head bob at rest lifts the eye by its full height while the option is on.
    UserOptions* options = UserOptions::Instance();
    // The bob of 0.01 is ten times the tolerance of near(), so leaving it out would fail the
    // comparison whenever the option is on.
    const float bob = options != nullptr && options->Current().headBob ? 0.01f : 0.0f;
    Vector3d eye;
    int32_t chaseMode = -1;
    bool seatedAtBack = false;
    bool dismounted = false;
    bool seatedAtWheel = false;
    const testkit::StepTrace trace = RunInWorld(
        entry,
        {"the server seats the soldier at the back: the camera sits at the jeep's chase point, chasing plainly",
         "the server moves him to the wheel: the camera sits at the driver's view point, chasing as the driver"},
        [&](testkit::StepTrace& t) {
            if (++frame < 10)
                return;
            VorlaneUI* ui = VorlaneUI::Get();
            CameraManager* camera = ui != nullptr ? ui->GetCameraManager() : nullptr;
            GameObject* soldier = Object(kSoldierGuid);
            GameObject* jeep = Object(kJeepGuid);
            if (camera == nullptr || soldier == nullptr || jeep == nullptr)
                return;
            // Read in each frame before the steps use them, and kept outside the callback so that
            // a failure can print the last camera place and mode.
            eye = camera->GetTargetPosition();
            chaseMode = camera->GetThirdPersonMode();
            if (t.Next() == 4) {
                if (!seatedAtBack) {
                    MountVehicleMessage seat(kSoldierGuid, kJeepGuid, 1);
                    seatedAtBack = client.world.SendRecords({&seat});
                }
                // The chase point 0 -3 2 puts the eye at (70, 37, 4), plus the bob. Place and mode
                // must both hold in the same frame.
                t.Check(soldier->mParent == jeep && near(eye, jeepAt + Vector3d{0.0f, -3.0f, 2.0f + bob}) &&
                        chaseMode == CameraManager::kChase);
                return;
            }
            // The soldier leaves the rear seat before he gets the wheel. The callback returns
            // right after sending, so the new seat is not sent in the same frame.
            if (!dismounted) {
                DismountVehicleMessage leave(kSoldierGuid, 0, 0);
                dismounted = client.world.SendRecords({&leave});
                return;
            }
            // Waits until the client has really detached him. The wheel is then given to a soldier
            // on foot, and not to one whose dismount is still on its way.
            if (!seatedAtWheel && soldier->mParent == nullptr) {
                MountVehicleMessage seat(kSoldierGuid, kJeepGuid, 0);
                seatedAtWheel = client.world.SendRecords({&seat});
            }
            // The driver's view point 0 1 1.5 puts the eye at (70, 41, 3.5), plus the bob. The
            // rear seat has the same parent, so it is the place and the mode that tell the two
            // seats apart.
            t.Check(seatedAtWheel && soldier->mParent == jeep && near(eye, jeepAt + Vector3d{0.0f, 1.0f, 1.5f + bob}) &&
                    chaseMode == CameraManager::kChaseDriver);
        },
        kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; the camera at " << eye.x << " " << eye.y << " " << eye.z
                                << ", chase mode " << chaseMode;
}

} // namespace
