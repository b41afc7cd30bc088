// The training grounds as a player meets them on a desktop: the program as "./run -off" starts it, with its
// window on an X server of the test's own (Xvfb), the shipped data and settings, and nothing but the server's
// keyboard and pointer. The front end leads to the fourth lesson; C crouches the soldier and C again stands
// him up, Space jumps him on the ground; he walks to the rifle and picks it up with E, draws it and fires a
// round from his hands, walks to the buggy, gets in with E and drives it with W into the lake, where it
// floats; he gets out, walks to the aircraft, gets in, takes off with Space, lands with Left Ctrl and gets
// out. Out of each vehicle his eye stands beside it, the HUD is drawn over the world and the mouse turns his
// view. He walks to the equipment terminal before the building, whose use prompt the crosshair brings up; E
// opens its pane beside his inventory, with the list of the weapons it sells, and its Cancel button closes
// it. Last he walks to the building's doorway, whose door opens as he nears, and through it into the room.
// Each step's picture is read back from the program's GL device and compared with the one before, where the
// thing shown is.
//
// The progress file says the first three lessons are done, as a player who has played them has it: the
// fourth lesson is open only then, and the other Xvfb test plays the first three.
#include "game_engine/effects/Effect.h"
#include "game_engine/render/PointTrail.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Door.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/InteractionCodes.h"
#include "game_objects/model/Vehicle.h"
#include "game_objects/model/VehicleMountZone.h"
#include "testkit/vlclient/SoldierAim.h"
#include "testkit/vlclient/XvfbPlayerTest.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIText.h"
#include "ui/core/UIWidget.h"
#include "ui/widgets/UIListbox.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientProjectile.h"
#include "vlclient/scripting/MissionScript.h"
#include "vlclient/scripting/ScriptEvent.h"
#include "vlclient/shell/CameraManager.h"
#include "vlclient/shell/VorlaneUI.h"
#include "vlclient/vehicles/ClientBarrier.h"
#include "vlclient/vehicles/ClientBuilding.h"
#include "vlengine/TrainingGroundsWriter.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Grounds = TrainingGroundsWriter;
using testkit::SoldierAim;

constexpr uint32_t kFrameMs = 50;
constexpr int kMaxFrames = 12000;
// The frames a step of the lesson may take: a minute and a half of the game's time.
constexpr int kStepFrames = 1800;
// The fourth lesson's rifle, buggy and aircraft, by the numbers its script gives them.
constexpr uint16_t kRifleGuid = 16400;
constexpr uint16_t kBuggyGuid = 16410;
constexpr uint16_t kAircraftGuid = 16412;
// The part of the screen the world fills above the HUD's bottom bar, and its middle, where the crosshair is.
const UIRect kWorldArea{0, 120, 1024, 600};
const UIRect kCentre{412, 284, 612, 484};
// The ground before the soldier, below the lesson's window (which fades in), where the guns and crates lie.
const UIRect kNearGround{0, 300, 1024, 600};
// The left of the HUD's lower band: the radar's and the chat's buttons, the armour and stamina figures.
const UIRect kLowerBand{0, 700, 300, 768};
// The HUD's message line, where the use prompts show.
const UIRect kMessageLine{212, 120, 812, 160};
// How far before the equipment terminal the soldier stands to use it: near the edge of its reach, 5 units.
constexpr float kTerminalStandOff = 4.2f;
// Where the drawn rifle is held in the first-person view, below and right of the crosshair; the line of fire
// from its muzzle to the crosshair; and the sky over the far left, which neither reaches.
const UIRect kHeld{560, 440, 1024, 660};
const UIRect kLineOfFire{505, 385, 600, 470};
const UIRect kFarSky{0, 220, 300, 370};
// How high the aircraft climbs before it is brought down again.
constexpr float kClimb = 6.0f;

const std::vector<std::string> kSteps = {
    "the front end leads with keys and the pointer to the fourth lesson, which waits for the rifle",
    "C crouches the soldier: his view sinks, his feet stay on the ground",
    "C again stands him up",
    "Space jumps him from standing on the ground, and he lands",
    "the soldier walks to the rifle and looks down at it",
    "E puts the rifle on the soldier and the lesson goes on",
    "the rifle's holster key draws it",
    "the left button fires a round from the soldier's hands",
    "the soldier walks to the buggy's flank",
    "E seats him at the buggy's controls",
    "W drives the buggy into the lake, where it floats",
    "E gets him out of the buggy",
    "beside the buggy on the water his eye is outside it, the HUD's lower band drawn, and the mouse turns "
    "him",
    "the soldier walks to the aircraft's flank",
    "E seats him at the aircraft's controls",
    "Space lifts the aircraft off and climbs it",
    "Left Ctrl brings it down onto the ground",
    "E gets him out of the aircraft",
    "beside the aircraft his eye is outside it, the HUD's lower band drawn, and the mouse turns him",
    "the soldier walks to the terminal, whose use prompt the crosshair brings up",
    "E opens the terminal's pane with its list of weapons",
    "the pane's Cancel button closes it",
    "the soldier walks to the building's doorway and its door opens",
    "he walks through the doorway into the room",
};

float Apart(const Vector3d& a, const Vector3d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

class TrainingGroundsOnXvfbTest : public testkit::XvfbPlayerTest {
protected:
    TrainingGroundsOnXvfbTest() : XvfbPlayerTest(kSteps) {}

    void SetUp() override
    {
        XvfbPlayerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::ofstream progress(client.dir.File("training.bin"), std::ios::binary);
        progress.write("\x04\x00\x00\x00\x00", 5);
        ASSERT_TRUE(progress.good());
    }

    static GameObject* Object(uint16_t guid)
    {
        return GameObjectManager::Instance() != nullptr ? GameObjectManager::Instance()->GetObject(guid)
                                                        : nullptr;
    }
    // Walks the soldier toward a point with W, facing it; true once he stands within the distance of it,
    // with W let go.
    bool WalkTo(const Vector3d& at, float within)
    {
        const Avatar* player = Player();
        if (player == nullptr || !MouseToAiming())
            return false;
        if (Apart(player->mPosition, at) <= within) {
            input.HoldKey(XK_w, false);
            input.HoldKey(XK_Left, false);
            input.HoldKey(XK_Right, false);
            return true;
        }
        int32_t yaw = 0, pitch = 0;
        SoldierAim::Toward(*player, at, yaw, pitch);
        const bool facing = Steer(yaw, 0, 300, 600);
        const int32_t yawError = SoldierAim::Signed(yaw - SoldierAim::Yaw(*player));
        input.HoldKey(XK_w, facing || std::abs(yawError) < 1000);
        return false;
    }
    // Looks at a point; true once the crosshair is on it.
    bool LookAt(const Vector3d& at)
    {
        const Avatar* player = Player();
        if (player == nullptr || !MouseToAiming())
            return false;
        int32_t yaw = 0, pitch = 0;
        SoldierAim::Toward(*player, at, yaw, pitch);
        return Steer(yaw, pitch, 30, 30);
    }
    // The world place of the vehicle's driver's mount zone, from which he gets in: beside its left flank,
    // turned with its heading.
    static Vector3d MountPlace(const GameObject& object)
    {
        const auto& vehicle = static_cast<const Vehicle&>(object);
        float distance = 0.0f;
        const VehicleMountZone* zone = vehicle.FindNearestMountZone(vehicle.mPosition, false, distance);
        if (zone == nullptr)
            return vehicle.mPosition;
        const Vector3d at = zone->GetProperties()->location;
        const float heading = float(vehicle.mOrientation.z) * 6.2831853f / float(SoldierAim::kTurn);
        return vehicle.mPosition + Vector3d{at.x * std::cos(heading) - at.y * std::sin(heading),
                                            at.x * std::sin(heading) + at.y * std::cos(heading), 0.0f};
    }
    // Presses the use key while the condition has not come about, a second apart.
    bool UseUntil(bool done)
    {
        if (done)
            return true;
        PressEvery(XK_e, 20);
        return false;
    }

    bool Frame();
    void FrontEnd(const std::string& page);
    void Stance();
    void Rifle();
    void Buggy();
    void Aircraft();
    // Where his eye is once out of the vehicle, and how far the mouse turned him there.
    struct Outside {
        float eyeAcross = 0.0f, eyeAbove = 0.0f;
        int32_t yaw = 0, turned = 0;
        int moves = 0;
    };
    void Beside(const GameObject& vehicle, const std::string& name, Outside& seen);
    Outside besideBuggy, besideAircraft;
    void Terminal();
    void Building();

    // The names of the rows of a list box (an item's row is named after its class), each followed by a
    // space.
    static std::string RowNames(const char* path)
    {
        const auto* list = dynamic_cast<const UIListbox*>(testkit::HeadlessClient::Widget(path));
        const UIDataSource* rows = list != nullptr ? list->GetDataSource() : nullptr;
        std::string names;
        for (int row = 0; rows != nullptr && row < rows->GetChildCount(); ++row)
            if (const UIData* data = rows->GetDataAt(row))
                names += data->GetName() + " ";
        return names;
    }
    // How much brighter than the rest the HUD's texts of an area are in a picture: the texts are where the
    // reference shows them white, the rest where it is dark. The HUD is translucent, so the world behind it
    // tints both; a mesh drawn over the HUD leaves no texts, and the figure falls to about nothing.
    static int TextContrast(const testkit::ProgramScreen& shot, const testkit::ProgramScreen& reference,
                            const UIRect& area)
    {
        if (shot.pixels.empty() || reference.pixels.empty() || shot.width != reference.width)
            return -1;
        const auto channels = [](uint32_t p) {
            return std::array<int, 3>{int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)};
        };
        int64_t text = 0, rest = 0;
        int texts = 0, rests = 0;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x) {
                const auto in = channels(reference.At(uint32_t(x), uint32_t(y)));
                const auto out = channels(shot.At(uint32_t(x), uint32_t(y)));
                const int lum = (out[0] + out[1] + out[2]) / 3;
                if (*std::min_element(in.begin(), in.end()) > 200) {
                    text += lum;
                    ++texts;
                } else if (*std::min_element(in.begin(), in.end()) < 100 &&
                           *std::max_element(in.begin(), in.end()) < 180) {
                    rest += lum;
                    ++rests;
                }
            }
        return texts == 0 || rests == 0 ? -1 : int(text / texts - rest / rests);
    }
    static GameObject* OnlyOfType(GameObjectTypeId type)
    {
        std::vector<GameObject*> objects;
        if (GameObjectManager::Instance() != nullptr)
            GameObjectManager::Instance()->GetObjectsOfType(type, objects);
        return objects.size() == 1 ? objects.front() : nullptr;
    }

    // The launch point of the round and the oldest point of its tracer, once the renderer has fed it.
    void SeeTracer(GameObject& round)
    {
        auto* client = static_cast<ClientProjectile*>(round.mClientObject);
        const Effect* trail = client != nullptr ? Effect::Resolve(client->GetTrail()) : nullptr;
        if (trail == nullptr || !client->GetLaunchPoint(launchedFrom))
            return;
        for (const EffectLayerState& layer : trail->layers)
            if (layer.pointTrail != nullptr && layer.pointTrail->count > 1) {
                const TrailPoint& oldest = layer.pointTrail->PointAt(layer.pointTrail->count - 1);
                tracerFrom = {oldest.x, oldest.y, oldest.z};
                tracerDrawn = true;
            }
    }

    bool missionPicked = false;

    // What the steps saw.
    // The soldier's feet and eye offset standing, crouched and stood up again; the top of his jump.
    struct Pose {
        float feet = 0.0f, eye = 0.0f;
    };
    Pose standing, crouched, stoodUp;
    float jumpPeak = 0.0f;
    bool jumpPressed = false;
    Vector3d roundFrom, soldierAt;
    bool roundSeen = false;
    // Where the local round was launched, and the oldest point of its drawn tracer.
    Vector3d launchedFrom, tracerFrom;
    bool tracerDrawn = false;
    Vector3d buggyFrom, buggyInLake, aircraftFrom;
    std::string lakeText;
    bool lakeTextFits = false;
    float aircraftAloft = 0.0f, aircraftLanded = 0.0f;
    UIString terminalName;
    float openedFrom = 0.0f;
    int paneFrames = 0;
    int rowClicks = 0;
    int32_t terminalPrompt = 0;
    std::string listedWeapons, itemInfo, closedPrompt;
    UIRect paneArea;
    Vector3d barrierAt, inRoom;
    bool doorOpenInside = false;
    bool detoured = false, doorwayApproached = false;
    bool empireClicked = false;
};

bool TrainingGroundsOnXvfbTest::Frame()
{
    if (!FindWindow())
        return false;
    const int next = trace.Next();
    if (next == 1)
        FrontEnd(client.ActivePage());
    else if (next <= 4)
        Stance();
    else if (next <= 8)
        Rifle();
    else if (next <= 13)
        Buggy();
    else if (next <= 19)
        Aircraft();
    else if (next <= 22)
        Terminal();
    else if (next != 0)
        Building();
    // A step that has not come about in its time ends the run: the report names it.
    return trace.IsDone() || (trace.Next() > 1 && StepFrames() > kStepFrames);
}

void TrainingGroundsOnXvfbTest::FrontEnd(const std::string& page)
{
    // Space passes the splash's logos, Return the first-run hint and the empire page; the fourth lesson is
    // clicked on the mission page and started with Return.
    if (page == "SplashScreen") {
        PressEvery(XK_space, 10);
    } else if (Shown("Dialogs.DefaultOKDialog")) {
        PressEvery(XK_Return, 10);
    } else if (page == "selectempireoffline") {
        if (Waited(20)) {
            if (!empireClicked) {
                PointAt(RectOf("selectempireoffline.Logos.NC.Button"));
                input.Click();
                empireClicked = true;
            } else {
                input.PressKey(XK_Return);
            }
        }
    } else if (page == "selectmissionoffline") {
        if (Waited(20)) {
            if (!missionPicked) {
                PointAt(RectOf("selectmissionoffline.Mission3.Button"));
                input.Click();
                missionPicked = true;
            } else {
                input.PressKey(XK_Return);
            }
        }
    }
    Reach(Current() == "$get" && Player() != nullptr && Object(kRifleGuid) != nullptr);
}

void TrainingGroundsOnXvfbTest::Stance()
{
    Avatar* player = Player();
    const auto* own = player != nullptr ? dynamic_cast<const ClientAvatar*>(player->mClientObject) : nullptr;
    if (own == nullptr || !MouseToAiming())
        return;
    const Pose now{player->mPosition.z, own->GetCrouchEyeOffset()};
    switch (trace.Next()) {
    case 2:
        // At the rifle on the ground before him, still (level over flat ground only the near things move
        // with the eye); then C until he is down.
        if (const GameObject* rifle = Object(kRifleGuid); rifle == nullptr || !LookAt(rifle->mPosition))
            return;
        if (!HasShot("standing")) {
            if (Waited(10)) {
                standing = now;
                Snap("standing");
            }
            return;
        }
        if (!player->IsCrouching()) {
            PressEvery(XK_c, 20);
            return;
        }
        if (now.eye < -0.3f && Waited(10)) {
            crouched = now;
            Reach(Snap("crouched"));
        }
        return;
    case 3:
        if (player->IsCrouching()) {
            PressEvery(XK_c, 20);
            return;
        }
        if (now.eye == 0.0f && Waited(10)) {
            stoodUp = now;
            Reach(Snap("stood up"));
        }
        return;
    case 4:
        // Level again, at the open ground to the south, where the walk to the rifle sets out from.
        if (!jumpPressed) {
            if (LookAt(player->mPosition + Vector3d{0.0f, -40.0f, SoldierAim::kEyeHeight}) && Waited(5)) {
                input.PressKey(XK_space);
                jumpPressed = true;
            }
            return;
        }
        jumpPeak = std::max(jumpPeak, now.feet);
        Reach(StepFrames() > 20 && jumpPeak > stoodUp.feet + 0.3f && std::fabs(now.feet - stoodUp.feet) < 0.05f);
        return;
    }
}

void TrainingGroundsOnXvfbTest::Rifle()
{
    Avatar* player = Player();
    GameObject* rifle = Object(kRifleGuid);
    if (player == nullptr || rifle == nullptr)
        return;
    switch (trace.Next()) {
    case 5: {
        if (!WalkTo(rifle->mPosition, 1.4f) || !LookAt(rifle->mPosition))
            return;
        ClientGameObject* target = Game()->GetUseTarget();
        if (target != nullptr && target->GetGameObject() == rifle && Waited(5))
            Reach(Snap("rifle on the ground"));
        return;
    }
    case 6:
        if (!UseUntil(rifle->mParent == player))
            return;
        if (Current() != "$get" && Waited(10))
            Reach(Snap("rifle taken"));
        return;
    case 7: {
        // The key of the holster the rifle went into: 2 for the right hip's (the first), 1 for the left's,
        // 4 and 3 for the back's, as the lesson's text says.
        const ClientGameObject* controlled = Game()->GetControlledObject();
        if (controlled != nullptr && const_cast<ClientGameObject*>(controlled)->GetHeldWeapon() != nullptr) {
            if (Waited(20))
                Reach(Snap("rifle drawn"));
            return;
        }
        const unsigned long keys[5] = {XK_2, XK_1, XK_4, XK_3, XK_5};
        for (uint32_t slot = 0; slot < 5; ++slot)
            if (player->GetChildAt(slot) == rifle)
                PressEvery(keys[slot], 40);
        return;
    }
    case 8: {
        // Level, at the open ground to the south; the button held until a round is in flight, and its
        // picture read while it is near.
        if (!LookAt(player->mPosition + Vector3d{0.0f, -40.0f, 1.55f}))
            return;
        if (!HasShot("aimed")) {
            if (Waited(10))
                Snap("aimed");
            return;
        }
        std::vector<GameObject*> rounds;
        GameObjectManager::Instance()->GetObjectsOfType(kGameObjectTypeProjectile, rounds);
        input.HoldButton(1, rounds.empty() && !roundSeen);
        if (!rounds.empty() && !roundSeen) {
            roundSeen = true;
            roundFrom = rounds.front()->mPosition;
            soldierAt = player->mPosition;
            return;
        }
        // A frame on, the picture of the round in flight is on the screen.
        if (roundSeen && !rounds.empty() && Waited(2)) {
            SeeTracer(*rounds.front());
            input.HoldButton(1, false);
            Reach(Snap("round fired"));
        }
        return;
    }
    }
}

void TrainingGroundsOnXvfbTest::Buggy()
{
    Avatar* player = Player();
    GameObject* buggy = Object(kBuggyGuid);
    if (player == nullptr || buggy == nullptr)
        return;
    switch (trace.Next()) {
    case 9:
        if (WalkTo(MountPlace(*buggy), 1.0f) && LookAt(buggy->mPosition + Vector3d{0, 0, 1.0f}) && Waited(5))
            Reach(Snap("at the buggy"));
        return;
    case 10:
        if (UseUntil(player->mParent == buggy) && Waited(20)) {
            buggyFrom = buggy->mPosition;
            Reach(Snap("in the buggy"));
        }
        return;
    case 11: {
        const bool inLake =
            buggy->mPosition.x > Grounds::kLakeLowX && buggy->mPosition.x < Grounds::kLakeHighX &&
            buggy->mPosition.y > Grounds::kLakeLowY + 8.0f && buggy->mPosition.y < Grounds::kLakeHighY;
        input.HoldKey(XK_w, !inLake);
        if (inLake && Waited(40)) {
            buggyInLake = buggy->mPosition;
            // The lesson's instruction for the lake and on, whole in its popup.
            if (auto* text =
                    dynamic_cast<UIText*>(testkit::HeadlessClient::Widget("hud.ExclamationHelp.Text"))) {
                lakeText = TextOf("hud.ExclamationHelp.Text");
                lakeTextFits = text->GetTextExtent().y <= text->GetHeight();
            }

            Reach(Snap("buggy in the lake"));
        }
        return;
    }
    case 12:
        if (UseUntil(player->mParent == nullptr) && Waited(20))
            Reach(Snap("out of the buggy"));
        return;
    case 13:
        Beside(*buggy, "buggy", besideBuggy);
        return;
    }
}

void TrainingGroundsOnXvfbTest::Beside(const GameObject& vehicle, const std::string& name, Outside& seen)
{
    CameraManager* camera = VorlaneUI::Get()->GetCameraManager();
    if (camera == nullptr || !MouseToAiming())
        return;
    Vector3d eye;
    EulerAngles16 angles;
    camera->GetCamera(eye, angles);
    const std::string still = "beside the " + name;
    if (!HasShot(still)) {
        // Settled, with the mouse his: where his eye is, across the vehicle's middle line (its hull reaches
        // a metre or so from it).
        if (!Waited(10))
            return;
        const float heading = float(vehicle.mOrientation.z) * 6.2831853f / float(SoldierAim::kTurn);
        const Vector3d d = eye - vehicle.mPosition;
        seen.eyeAcross = std::fabs(d.x * std::cos(heading) + d.y * std::sin(heading));
        seen.eyeAbove = eye.z - Player()->mPosition.z;
        seen.yaw = angles.z;
        seen.moves = 0;
        Snap(still);
    } else if (seen.moves < 10) {
        input.MoveBy(15, 0);
        ++seen.moves;
    } else if (Waited(10)) {
        seen.turned = SoldierAim::Signed(angles.z - seen.yaw);
        Reach(Snap(still + ", turned"));
    }
}

void TrainingGroundsOnXvfbTest::Aircraft()
{
    Avatar* player = Player();
    GameObject* aircraft = Object(kAircraftGuid);
    if (player == nullptr || aircraft == nullptr)
        return;
    switch (trace.Next()) {
    case 14: {
        // Round its tail to the flank its driver gets in from.
        const Vector3d mount = MountPlace(*aircraft);
        if (!detoured) {
            detoured = WalkTo(aircraft->mPosition + Vector3d{0.0f, -7.0f, 0.0f}, 1.5f);
            return;
        }
        if (WalkTo(mount, 1.0f) && LookAt(aircraft->mPosition + Vector3d{0, 0, 1.5f}) && Waited(5))
            Reach(Snap("at the aircraft"));
        return;
    }
    case 15:
        if (UseUntil(player->mParent == aircraft) && Waited(20)) {
            aircraftFrom = aircraft->mPosition;
            Reach(Snap("in the aircraft"));
        }
        return;
    case 16:
        input.HoldKey(XK_space, aircraft->mPosition.z < aircraftFrom.z + kClimb);
        if (aircraft->mPosition.z >= aircraftFrom.z + kClimb) {
            input.HoldKey(XK_space, false);
            aircraftAloft = aircraft->mPosition.z;
            Reach(Snap("aircraft aloft"));
        }
        return;
    case 17: {
        const float heightOff = aircraft->mPosition.z - aircraftFrom.z;
        input.HoldKey(XK_Control_L, heightOff > 0.3f);
        if (heightOff < 0.3f && Waited(40)) {
            input.HoldKey(XK_Control_L, false);
            aircraftLanded = aircraft->mPosition.z;
            Reach(Snap("aircraft landed"));
        }
        return;
    }
    case 18:
        if (UseUntil(player->mParent == nullptr) && Waited(20))
            Reach(Snap("out of the aircraft"));
        return;
    case 19:
        Beside(*aircraft, "aircraft", besideAircraft);
        return;
    }
}

void TrainingGroundsOnXvfbTest::Terminal()
{
    Avatar* player = Player();
    GameObject* terminal = OnlyOfType(kGameObjectTypeOrderTerminal);
    HUD* hud = Hud();
    if (player == nullptr || terminal == nullptr || hud == nullptr)
        return;
    switch (trace.Next()) {
    case 20: {
        // Before it, on the side facing the start, near the edge of its reach, looking at its screen.
        if (!WalkTo(terminal->mPosition + Vector3d{0.0f, -kTerminalStandOff, 0.0f}, 0.3f) ||
            !LookAt(terminal->mPosition + Vector3d{0.0f, 0.0f, 0.4f}))
            return;
        ClientGameObject* target = Game()->GetUseTarget();
        if (target == nullptr || target->GetGameObject() != terminal || !Waited(10))
            return;
        terminalName = hud->GetTargetName();
        terminalPrompt = Game()->GetInteractionPrompt();
        Reach(Snap("at the terminal"));
        return;
    }
    case 21:
        // Opened from where he stands, the pane stays open frame after frame.
        if (!Shown("hud.EquipmentTerminal")) {
            paneFrames = 0;
            PressEvery(XK_e, 20);
            return;
        }
        if (paneFrames++ == 0)
            openedFrom = (terminal->mPosition - player->mPosition).Length();
        if (paneFrames < 20)
            return;
        paneArea = RectOf("hud.EquipmentTerminal");
        listedWeapons = RowNames("hud.EquipmentTerminal.OrderPage.ListPage.OrderTerminalListbox");
        // A click down the list's rows, one every 20 frames, until one chooses an item and its description
        // shows.
        itemInfo = TextOf("hud.EquipmentTerminal.OrderPage.ItemInfoText");
        if (itemInfo.empty() && rowClicks < 12) {
            if (paneFrames % 20 == 0) {
                const UIRect list = RectOf("hud.EquipmentTerminal.OrderPage.ListPage.OrderTerminalListbox");
                PointAt(list.left + 30, list.top + 6 + 10 * rowClicks++);
                input.Click();
            }
            return;
        }
        Reach(Snap("terminal pane"));
        return;
    case 22:
        if (Shown("hud.EquipmentTerminal")) {
            if (Waited(20)) {
                PointAt(RectOf("hud.EquipmentTerminal.CancelButton"));
                input.Click();
            }
            return;
        }
        if (Waited(10)) {
            closedPrompt = TextOf("hud.Info");
            Reach(Snap("terminal closed"));
        }
        return;
    }
}

void TrainingGroundsOnXvfbTest::Building()
{
    Avatar* player = Player();
    GameObject* building = OnlyOfType(kGameObjectTypeBuilding);
    auto* door = static_cast<Door*>(OnlyOfType(kGameObjectTypeDoor));
    if (player == nullptr || building == nullptr || door == nullptr)
        return;
    // The doorway's middle, and the room's middle beyond it.
    const Vector3d doorway = building->mPosition;
    const Vector3d room = building->mPosition + Vector3d{0.0f, Grounds::kRoomDepth / 2, 0.0f};
    switch (trace.Next()) {
    case 23:
        // Round the terminal, then straight at the doorway from before it.
        if (!doorwayApproached) {
            doorwayApproached = WalkTo(doorway + Vector3d{0.0f, -4.0f, 0.0f}, 0.6f);
            return;
        }
        if (!WalkTo(doorway + Vector3d{0.0f, -2.0f, 0.0f}, 0.6f) ||
            !LookAt(room + Vector3d{0.0f, 0.0f, SoldierAim::kEyeHeight}))
            return;
        if (door->IsOpen() && Waited(20)) {
            if (const auto* own = dynamic_cast<const ClientBuilding*>(building->mClientObject);
                own != nullptr && own->GetBarriers().size() == 1)
                barrierAt = own->GetBarriers().front()->GetGameObject()->mPosition;
            Reach(Snap("door open"));
        }
        return;
    case 24:
        if (!WalkTo(room, 0.8f) || !Waited(20))
            return;
        inRoom = player->mPosition;
        doorOpenInside = door->IsOpen();
        Reach(Snap("in the room"));
        return;
    }
}

TEST_F(TrainingGroundsOnXvfbTest, APlayerTriesEveryThingOfTheGroundsWithKeysAndMouse)
{
    const int code = client.Run(
        "", [this] { return Frame(); }, kMaxFrames, kFrameMs);
    RecordProperty("reached", trace.Describe());
    RecordProperty("frames", StepFramesTaken());
    if (const char* keep = std::getenv("VL_KEEP_FRAME"))
        for (const auto& [name, shot] : shots)
            shot.Keep(std::string(keep) + "-" + name + ".ppm");

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(trace.IsDone()) << trace.Describe() << "; at " << Current() << "; frames of the steps "
                                << StepFramesTaken();

    const int world = Area(kWorldArea);
    // C crouched him, his view a good third of a metre down and his feet where they stood, and C again stood him up,
    // his view where it stood; then Space jumped him a good half metre and he landed.
    EXPECT_LT(crouched.eye, -0.3f);
    EXPECT_NEAR(crouched.feet, standing.feet, 0.05f) << "the crouched soldier's feet left the ground";
    EXPECT_EQ(stoodUp.eye, 0.0f);
    EXPECT_NEAR(stoodUp.feet, standing.feet, 0.05f);
    EXPECT_GT(jumpPeak - stoodUp.feet, 0.5f);
    const int sank = Differing(shots["standing"], shots["crouched"], kNearGround);
    EXPECT_GT(sank, 50);
    EXPECT_LT(Differing(shots["standing"], shots["stood up"], kNearGround), sank / 4);
    // The rifle under the crosshair is gone from the ground once taken.
    EXPECT_GT(Differing(shots["rifle on the ground"], shots["rifle taken"], kCentre), Area(kCentre) / 50);
    // The drawn rifle is seen in his hands, below and right of the crosshair.
    EXPECT_GT(Differing(shots["rifle taken"], shots["rifle drawn"], kHeld), Area(kHeld) / 10);
    // The round's tracer is seen on the line from the muzzle to the crosshair, and nothing else in the view
    // changed.
    EXPECT_GT(Differing(shots["aimed"], shots["round fired"], kLineOfFire), 40);
    EXPECT_LT(Differing(shots["aimed"], shots["round fired"], kFarSky), 10);
    // The round leaves the rifle in the soldier's hands, below his eye: first seen within a frame's flight
    // (100 units a second) of them.
    EXPECT_LT(Apart(roundFrom, soldierAt), 1.5f + 100.0f * float(kFrameMs) / 1000.0f);
    EXPECT_GT(roundFrom.z, soldierAt.z + 0.5f);
    EXPECT_LT(roundFrom.z, soldierAt.z + SoldierAim::kEyeHeight + 0.3f);
    // Its tracer, as drawn, begins where it left the muzzle, not a frame's flight out.
    EXPECT_TRUE(tracerDrawn);
    EXPECT_LT(Apart(tracerFrom, launchedFrom), 0.01f)
        << "tracer from " << tracerFrom.x << " " << tracerFrom.y << " " << tracerFrom.z << ", launched from "
        << launchedFrom.x << " " << launchedFrom.y << " " << launchedFrom.z;
    // In the lake the lesson's popup shows its instruction whole, to its last words.
    EXPECT_NE(lakeText.find("walk in through the building's door."), std::string::npos) << lakeText;
    EXPECT_TRUE(lakeTextFits);
    // The buggy ran from its place into the lake, and the view from its seat with it.
    EXPECT_GT(buggyInLake.y - buggyFrom.y, 20.0f);
    EXPECT_GT(Differing(shots["in the buggy"], shots["buggy in the lake"], kWorldArea), world / 10);
    // The aircraft rose and came down again where it rose, and the view from its seat with it.
    EXPECT_GE(aircraftAloft - aircraftFrom.z, kClimb);
    EXPECT_NEAR(aircraftLanded, aircraftFrom.z, 0.5f);
    EXPECT_GT(Differing(shots["in the aircraft"], shots["aircraft aloft"], kWorldArea), world / 10);
    EXPECT_GT(Differing(shots["aircraft aloft"], shots["aircraft landed"], kWorldArea), world / 10);
    // Out of either, his eye stands beside the vehicle at his own height, not in its seat or hull; the HUD's
    // lower band is drawn as it was before he got in, and the mouse to the right turned him right, and the
    // view with him.
    for (const auto& [name, seen] :
         {std::pair{"buggy", besideBuggy}, std::pair{"aircraft", besideAircraft}}) {
        SCOPED_TRACE(name);
        EXPECT_GT(seen.eyeAcross, 1.3f) << "his eye is in the hull";
        EXPECT_NEAR(seen.eyeAbove, SoldierAim::kEyeHeight, 0.2f);
        EXPECT_LT(seen.turned, -100);
        const auto& beside = shots[std::string("beside the ") + name];
        EXPECT_GT(TextContrast(beside, shots["standing"], kLowerBand), 50)
            << "the HUD's lower band is covered";
        EXPECT_GT(Differing(beside, shots[std::string("beside the ") + name + ", turned"], kWorldArea),
                  world / 50);
    }
    // The terminal stands drawn under the crosshair, and its prompt names it as what E uses.
    EXPECT_NE(terminalName.find(u"Equipment terminal"), UIString::npos);
    EXPECT_EQ(terminalPrompt, kInteractionOrderTerminal);
    EXPECT_GT(shots["at the terminal"].Matching(kCentre, Grounds::kTerminalColour, 40), Area(kCentre) / 2);
    // With the pane closed and the lesson's help gone with it, the use prompt shows on the message line,
    // white over the sky.
    EXPECT_EQ(closedPrompt, "Press E to use the terminal");
    EXPECT_GT(shots["terminal closed"].Matching(kMessageLine, 0xFFFFFFFF, 40), 20);
    // Used from near the edge of its reach, its pane opened and stayed open.
    EXPECT_GT(openedFrom, kTerminalStandOff - 0.4f);
    // Its pane covers the view where it opened, and lists the rifle it sells; it is gone once closed.
    EXPECT_GT(Area(paneArea), 0);
    EXPECT_GT(Differing(shots["at the terminal"], shots["terminal pane"], paneArea), Area(paneArea) / 4);
    EXPECT_NE(listedWeapons.find("training_rifle "), std::string::npos) << listedWeapons;
    // The item chosen is described in words, not by the key of its description.
    EXPECT_NE(itemInfo, "");
    EXPECT_EQ(itemInfo.find('@'), std::string::npos) << itemInfo;
    EXPECT_GT(Differing(shots["terminal pane"], shots["terminal closed"], paneArea), Area(paneArea) / 4);
    // The barrier stands where the building's class puts it, from the building's corner.
    EXPECT_NEAR(barrierAt.x, Grounds::kBuildingAt.x + 8.0f, 0.1f);
    EXPECT_NEAR(barrierAt.y, Grounds::kBuildingAt.y - 4.0f, 0.1f);
    // The door before him opened: through the doorway he sees the room's back wall, not the door.
    EXPECT_LT(shots["door open"].Matching(kCentre, Grounds::kDoorColour, 24), Area(kCentre) / 20);
    EXPECT_GT(shots["door open"].Matching(kCentre, Grounds::kWallColour, 40), Area(kCentre) / 2);
    // He stands in the room, the door open behind him, and sees its back wall before him.
    EXPECT_GT(inRoom.y, Grounds::kBuildingAt.y + 1.0f);
    EXPECT_LT(inRoom.y, Grounds::kBuildingAt.y + Grounds::kRoomDepth);
    EXPECT_LT(std::abs(inRoom.x - Grounds::kBuildingAt.x), 4.0f);
    EXPECT_TRUE(doorOpenInside);
    EXPECT_GT(shots["in the room"].Matching(kCentre, Grounds::kWallColour, 40), Area(kCentre) / 2);
    // Nothing on the way logged an error.
    EXPECT_EQ(client.Log("client_error.log"), "");
}

} // namespace
